// POSIX implementation of the file system interface.
#include "engine/platform/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

// Takes the error number as a value, so callers can save errno before a close that might change
// it.
FileResult fail(const char* op, const std::string& path, int err) {
    return FileResult::failure(std::string(op) + " " + path + ": " + std::strerror(err));
}

// write may accept only part of the data: if 60 of 100 bytes are taken, the loop goes on with the
// remaining 40. After an error, part of the data may already be in the file.
FileResult writeAll(int fd, std::string_view data, const std::string& path) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write", path, errno);
        }
        // No progress and no error would loop forever, so it is reported as a full disk.
        if (n == 0) return fail("write", path, ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

FileResult syncFd(int fd, const std::string& path) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Some special files and file systems cannot sync; there is nothing more to make durable.
        if (errno == EINVAL || errno == EROFS) return {};
        return fail("fsync", path, errno);
    }
    return {};
}

// Opens path for reading when it is a regular file (following links); a pipe, device or folder
// fails at once: opening without blocking keeps a planted FIFO from hanging the game.
FileResult openRegular(const std::string& path, int& fd, struct stat& st) {
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", path, errno);
    // Checks the opened descriptor, not the path, so the file examined is the one that will be
    // read even if the name is replaced meanwhile. On success the caller owns fd; on failure it is
    // already closed.
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return fail("stat", path, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return fail("read", path, EISDIR);
        return FileResult::failure("read " + path + ": not a regular file");
    }
    return {};
}

}  // namespace

// The path is kept for error messages only. An unknown handle, say 7, is shown as "<handle 7>".
std::string PosixFileSystem::pathOf(Handle h) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = paths_.find(h);
    return it == paths_.end() ? std::string("<handle " + std::to_string(h) + ">") : it->second;
}

bool PosixFileSystem::exists(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, so a dangling one counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::isFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileResult PosixFileSystem::readFile(const std::string& path, std::string& out, uint64_t maxBytes) {
    int fd = -1;
    struct stat st {};
    FileResult opened = openRegular(path, fd, st);
    if (!opened) return opened;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return FileResult::failure("read " + path + ": file too large (" + std::to_string(st.st_size) +
                                   " bytes, limit " + std::to_string(maxBytes) + ")");
    }
    std::string content;
    // Reserved only after the limit check, so an oversized file does not cause a large allocation.
    content.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // Reads until the end of the file, not up to st_size, which is only the size at the time of
    // opening.
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return fail("read", path, e);
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return FileResult::failure("read " + path + ": file too large (limit " +
                                       std::to_string(maxBytes) + " bytes)");
        }
        content.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    // Set only after a complete read, so any failure leaves the caller's string untouched.
    out = std::move(content);
    return {};
}

// Shared by openForWrite and createNew, which differ only in flags. New files are readable and
// writable by their owner alone, and the path is remembered until close for use in messages.
FileResult PosixFileSystem::openWith(const std::string& path, int flags, Handle& out) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", path, errno);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_[fd] = path;
    }
    out = fd;
    return {};
}

FileResult PosixFileSystem::openForWrite(const std::string& path, Handle& out) {
    return openWith(path, O_TRUNC, out);
}

FileResult PosixFileSystem::createNew(const std::string& path, Handle& out) {
    // O_EXCL makes the open fail when anything already has the name, so an existing file is never
    // truncated here.
    return openWith(path, O_EXCL | O_NOFOLLOW, out);
}

FileResult PosixFileSystem::write(Handle h, std::string_view data) {
    if (h < 0) return FileResult::failure("write: invalid handle");
    return writeAll(h, data, pathOf(h));
}

FileResult PosixFileSystem::sync(Handle h) {
    if (h < 0) return FileResult::failure("fsync: invalid handle");
    return syncFd(h, pathOf(h));
}

// The path is forgotten before the descriptor is closed. Once closed, its number can be given to a
// file opened on another thread, and erasing afterwards could drop that file's entry. An
// interrupted close counts as success.
FileResult PosixFileSystem::close(Handle h) {
    if (h < 0) return FileResult::failure("close: invalid handle");
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = paths_.find(h);
        if (it != paths_.end()) {
            path = std::move(it->second);
            paths_.erase(it);
        }
    }
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(h) != 0 && errno != EINTR) return fail("close", path, errno);
    return {};
}

FileResult PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // Replaces an existing target in one step, but only within one file system, which is why
    // temporary files sit beside their targets.
    if (::rename(from.c_str(), to.c_str()) != 0) return fail("rename", from + " -> " + to, errno);
    return {};
}

FileResult PosixFileSystem::remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return fail("delete", path, errno);
    return {};
}

FileResult PosixFileSystem::syncFolder(const std::string& folder) {
    int fd;
    do {
        // fsync needs a descriptor, and a folder can only be opened for reading. O_DIRECTORY
        // rejects anything else under that name.
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", folder, errno);
    FileResult r = syncFd(fd, folder);
    ::close(fd);
    return r;
}

// Creates each prefix in turn: "/a/b" gives an empty part, which is skipped, then "/a", then
// "/a/b". Folders made before a failure are left in place.
FileResult PosixFileSystem::createFolders(const std::string& folder) {
    if (folder.empty()) return {};
    std::string part;
    size_t i = 0;
    while (i <= folder.size()) {
        size_t slash = folder.find('/', i);
        if (slash == std::string::npos) slash = folder.size();
        part = folder.substr(0, slash);
        i = slash + 1;
        if (part.empty()) continue;
        // EEXIST also comes back when a plain file has the name; the check after the loop catches
        // that for the last part.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail("mkdir", part, errno);
    }
    struct stat st {};
    // stat follows links, so a link to a folder is accepted here, unlike in isFolder.
    if (::stat(folder.c_str(), &st) != 0) return fail("mkdir", folder, errno);
    if (!S_ISDIR(st.st_mode)) return fail("mkdir", folder, ENOTDIR);
    return {};
}

// Does the same steps as the base version but streams 64 KiB at a time, so the file's size does
// not matter for memory. The source is opened first: when it is missing or not a regular file, no
// temporary file is made.
FileResult PosixFileSystem::copyFile(const std::string& from, const std::string& to) {
    int in = -1;
    struct stat st {};
    FileResult opened = openRegular(from, in, st);
    if (!opened) return opened;
    std::string tmp;
    Handle out = -1;
    FileResult r = createTempFor(to, tmp, out);
    if (!r) {
        ::close(in);
        return r;
    }
    char buf[65536];
    while (r) {
        ssize_t n = ::read(in, buf, sizeof(buf));
        if (n < 0) {
            if (errno == EINTR) continue;
            r = fail("read", from, errno);
            break;
        }
        if (n == 0) break;
        r = writeAll(out, std::string_view(buf, static_cast<size_t>(n)), tmp);
    }
    ::close(in);
    // The content must be durable before the rename; otherwise a crash could leave the target's
    // name on incomplete data.
    if (r) r = sync(out);
    // Closed even after an error, to release the handle. The earlier error is the one reported,
    // and a close failure counts only when all went well before it.
    FileResult closed = close(out);
    if (r && !closed) r = closed;
    if (r) r = rename(tmp, to);
    if (!r) {
        ::unlink(tmp.c_str());
        return r;
    }
    // By now the target already has the new content. A failure here means only that the rename may
    // not survive a power cut.
    return syncFolder(folderOf(to));
}

}  // namespace eng
