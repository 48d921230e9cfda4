// File operations of the data folder behind one interface, so that saving can be tested against
// failing disks. Every operation reports failure with a message ("write /d/save.json.tmp: No space
// left on device"); none throws. Implementations: PosixFileSystem (the real disk),
// MemoryFileSystem (in memory, models what survives a power cut) and FaultyFileSystem (fails the
// Nth operation of another one).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace eng {

struct FileResult {
    bool ok = true;
    std::string error;  // empty when ok

    static FileResult success() { return {}; }
    static FileResult failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

class FileSystem {
public:
    using Handle = int;
    static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

    virtual ~FileSystem() = default;

    // Anything at path, a dangling link included: a path that exists but cannot be read is
    // unreadable, not absent.
    virtual bool exists(const std::string& path) = 0;
    // A folder at path (a link to one does not count).
    virtual bool isFolder(const std::string& path) = 0;
    // The whole content of a regular file; anything else (a pipe, a device, a folder) fails at once
    // without blocking. Fails without touching out beyond maxBytes.
    virtual FileResult readFile(const std::string& path, std::string& out, uint64_t maxBytes = kNoLimit) = 0;
    // Creates or truncates path for writing.
    virtual FileResult openForWrite(const std::string& path, Handle& out) = 0;
    // Creates path as a new file for writing; fails when anything is there, and never follows a link.
    virtual FileResult createNew(const std::string& path, Handle& out) = 0;
    // Writes all of data or fails.
    virtual FileResult write(Handle h, std::string_view data) = 0;
    // Makes the written content durable.
    virtual FileResult sync(Handle h) = 0;
    // Releases the handle in every case; the result says whether the content got out whole.
    virtual FileResult close(Handle h) = 0;
    // Atomically replaces `to` by `from`.
    virtual FileResult rename(const std::string& from, const std::string& to) = 0;
    virtual FileResult remove(const std::string& path) = 0;
    // Makes the folder's entries (creations, renames, removals) durable.
    virtual FileResult syncFolder(const std::string& folder) = 0;
    // mkdir -p.
    virtual FileResult createFolders(const std::string& folder) = 0;
    // Replaces `to` with a copy of `from`; `to` is never left half-written.
    virtual FileResult copyFile(const std::string& from, const std::string& to);

    // Writes data to path + ".tmp", syncs and closes it (all checked), renames it over path and
    // syncs the folder: after a crash at any point path holds either its old or its new content.
    FileResult writeFileAtomic(const std::string& path, std::string_view data);
    // Creates the temporary file for path: a stale file or link under the temporary name is removed
    // first (never written through); a folder in the way is reported once and another name is used.
    FileResult createTempFor(const std::string& path, std::string& tmp, Handle& out);

    // The process's real disk.
    static FileSystem& real();

    static std::string folderOf(const std::string& path);
    static std::string join(const std::string& folder, std::string_view name);
    static std::string tempPathFor(const std::string& path) { return path + ".tmp"; }
};

}  // namespace eng
