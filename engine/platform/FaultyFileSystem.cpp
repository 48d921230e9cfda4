// Fault injection over another file system.
#include "engine/platform/FaultyFileSystem.h"

namespace eng {

// Replaces a fault set by failFrom, so one kind is active at a time. n is compared with the
// running count, not counted from this call: after five operations failAt(3) does not fire until
// resetCount() starts the count again.
void FaultyFileSystem::failAt(int n, std::string message) {
    failAt_ = n;
    failFrom_ = 0;
    message_ = std::move(message);
}

void FaultyFileSystem::failFrom(int n, std::string message) {
    failFrom_ = n;
    failAt_ = 0;
    message_ = std::move(message);
}

// Called once at the start of each counted operation. With failFrom(3), operations 1 and 2 pass
// and 3, 4 and so on fail, each failure logged with a leading "!".
bool FaultyFileSystem::shouldFail(const std::string& what) {
    ++count_;
    bool fail = (failAt_ > 0 && count_ == failAt_) || (failFrom_ > 0 && count_ >= failFrom_);
    ops_.push_back(fail ? "!" + what : what);
    return fail;
}

FileResult FaultyFileSystem::readFile(const std::string& path, std::string& out, uint64_t maxBytes) {
    // An injected failure returns before the inner file system is called, so out and the stored
    // files stay as they were.
    if (shouldFail("read " + path)) return injected("read " + path);
    return inner_.readFile(path, out, maxBytes);
}

FileResult FaultyFileSystem::openForWrite(const std::string& path, Handle& out) {
    if (shouldFail("open " + path)) return injected("open " + path);
    return inner_.openForWrite(path, out);
}

FileResult FaultyFileSystem::createNew(const std::string& path, Handle& out) {
    // Logged as "open", just like openForWrite, so the operation list does not tell the two apart.
    if (shouldFail("open " + path)) return injected("open " + path);
    return inner_.createNew(path, out);
}

FileResult FaultyFileSystem::write(Handle h, std::string_view data) {
    if (shouldFail("write")) return injected("write");
    return inner_.write(h, data);
}

FileResult FaultyFileSystem::sync(Handle h) {
    if (shouldFail("fsync")) return injected("fsync");
    return inner_.sync(h);
}

FileResult FaultyFileSystem::close(Handle h) {
    if (shouldFail("close")) {
        // A failed close still releases the handle.
        inner_.close(h);
        return injected("close");
    }
    return inner_.close(h);
}

FileResult FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    if (shouldFail("rename " + from + " -> " + to)) return injected("rename " + from + " -> " + to);
    return inner_.rename(from, to);
}

FileResult FaultyFileSystem::remove(const std::string& path) {
    if (shouldFail("delete " + path)) return injected("delete " + path);
    return inner_.remove(path);
}

FileResult FaultyFileSystem::syncFolder(const std::string& folder) {
    if (shouldFail("fsync " + folder)) return injected("fsync " + folder);
    return inner_.syncFolder(folder);
}

FileResult FaultyFileSystem::createFolders(const std::string& folder) {
    if (shouldFail("mkdir " + folder)) return injected("mkdir " + folder);
    return inner_.createFolders(folder);
}

// The inner file system's own copyFile is bypassed. The base version calls back into this object's
// overrides, so a copy with no stale temporary file counts seven operations: read, open, write,
// fsync, close, rename and the folder's fsync.
FileResult FaultyFileSystem::copyFile(const std::string& from, const std::string& to) {
    // Split into its steps (read, then an atomic write) so that each can fail on its own.
    return FileSystem::copyFile(from, to);
}

}  // namespace eng
