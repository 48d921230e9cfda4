// The composite operations every file system shares: atomic whole-file writes and copies.
#include "engine/platform/FileSystem.h"

#include "engine/platform/PosixFileSystem.h"

namespace eng {

FileResult FileSystem::writeFileAtomic(const std::string& path, std::string_view data) {
    const std::string tmp = tempPathFor(path);
    Handle h = -1;
    FileResult r = openForWrite(tmp, h);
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
