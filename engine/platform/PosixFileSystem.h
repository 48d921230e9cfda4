// The real disk through POSIX calls: every write, fsync and close is checked, partial writes and
// interrupted calls are retried, and copies go through a synced temporary file.
#pragma once

#include <mutex>
#include <unordered_map>

#include "engine/platform/FileSystem.h"

namespace eng {

class PosixFileSystem final : public FileSystem {
public:
    bool exists(const std::string& path) override;
    bool isFolder(const std::string& path) override;
    FileResult readFile(const std::string& path, std::string& out, uint64_t maxBytes = kNoLimit) override;
    FileResult openForWrite(const std::string& path, Handle& out) override;
    FileResult createNew(const std::string& path, Handle& out) override;
    FileResult write(Handle h, std::string_view data) override;
    FileResult sync(Handle h) override;
    FileResult close(Handle h) override;
    FileResult rename(const std::string& from, const std::string& to) override;
    FileResult remove(const std::string& path) override;
    FileResult syncFolder(const std::string& folder) override;
    FileResult createFolders(const std::string& folder) override;
    FileResult copyFile(const std::string& from, const std::string& to) override;

private:
    // Opens path for writing with O_CREAT and the extra flags, remembering its path.
    FileResult openWith(const std::string& path, int flags, Handle& out);
    std::string pathOf(Handle h);  // for messages
    std::mutex mutex_;
    std::unordered_map<Handle, std::string> paths_;
};

}  // namespace eng
