// The composite operations every file system shares: atomic whole-file writes and copies.
#include "engine/platform/FileSystem.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/platform/PosixFileSystem.h"

namespace eng {
namespace {

// Enough spare names that a few planted folders cannot stop saving.
constexpr int kSpareTempNames = 8;

void reportFolderInTheWay(const std::string& tmp) {
    static std::set<std::string> reported;
    if (reported.insert(tmp).second)
        log::warning("FileSystem: A folder is in the way of the temporary file " + tmp +
                     "; using another name.");
}

}  // namespace

FileResult FileSystem::createTempFor(const std::string& path, std::string& tmp, Handle& out) {
    tmp = tempPathFor(path);
    for (int spare = 1; isFolder(tmp); ++spare) {
        if (spare == 1) reportFolderInTheWay(tmp);
        if (spare > kSpareTempNames) break;  // createNew below reports the last one
        tmp = tempPathFor(path) + "." + std::to_string(spare);
    }
    // A leftover of an interrupted write, or a link planted to redirect the write elsewhere.
    if (exists(tmp) && !isFolder(tmp)) {
        FileResult r = remove(tmp);
        if (!r) return r;
    }
    return createNew(tmp, out);
}

FileResult FileSystem::writeFileAtomic(const std::string& path, std::string_view data) {
    std::string tmp;
    Handle h = -1;
    FileResult r = createTempFor(path, tmp, h);
    if (!r) return r;
    r = write(h, data);
    if (r) r = sync(h);
    FileResult closed = close(h);
    if (r && !closed) r = closed;
    if (r) r = rename(tmp, path);
    if (!r) {
        if (exists(tmp)) remove(tmp);  // best effort; a stale temp file is harmless
        return r;
    }
    return syncFolder(folderOf(path));
}

FileResult FileSystem::copyFile(const std::string& from, const std::string& to) {
    std::string content;
    FileResult r = readFile(from, content);
    if (!r) return r;
    return writeFileAtomic(to, content);
}

FileSystem& FileSystem::real() {
    static PosixFileSystem fs;
    return fs;
}

std::string FileSystem::folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileSystem::join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace eng
