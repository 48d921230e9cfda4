// The data folder: SDL's per-user folder or the one chosen at start-up.
#include "engine/platform/DataFolder.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace eng {
namespace {

// Built on the first call, so it is ready however early another file asks. Empty means that
// nothing has been chosen yet.
std::string& chosen() {
    static std::string p;
    return p;
}

bool& readOnlyFlag() {
    static bool readOnly = false;
    return readOnly;
}

// Stops at one character: "/data//" becomes "/data", but "/" stays the root instead of turning
// into an empty name.
std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::string DataFolder::userDefault() {
    char* p = SDL_GetPrefPath("taxi", "taxi");
    if (!p) return {};
    std::string s = withoutTrailingSlash(p);
    // SDL allocates the path and leaves freeing it to the caller; s already holds its own copy.
    SDL_free(p);
    return s;
}

const std::string& DataFolder::path() {
    if (chosen().empty()) {
        std::string d = userDefault();
        if (d.empty()) {
            log::warning(std::string("DataFolder: No per-user folder (") + SDL_GetError() +
                         "), using the current folder.");
            // Stored below like a real choice, so the warning is not repeated and SDL is not asked
            // again until reset().
            d.assign(1, '.');
        }
        chosen() = d;
    }
    return chosen();
}

bool DataFolder::set(const std::string& folder) {
    if (folder.empty()) {
        log::error("DataFolder: Empty folder name.");
        return false;
    }
    std::string f = withoutTrailingSlash(folder);
    FileResult r = FileSystem::real().createFolders(f);
    if (!r) {
        log::error("DataFolder: Cannot use " + f + ": " + r.error);
        return false;
    }
    // Assigned only once the folder exists. A reference obtained from path() earlier refers to
    // this same string and sees the change.
    chosen() = f;
    return true;
}

std::string DataFolder::file(std::string_view name) { return FileSystem::join(path(), name); }

void DataFolder::setReadOnly(bool readOnly) { readOnlyFlag() = readOnly; }

bool DataFolder::readOnly() { return readOnlyFlag(); }

void DataFolder::reset() {
    chosen().clear();
    readOnlyFlag() = false;
}

}  // namespace eng
