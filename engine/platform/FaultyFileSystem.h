// Wraps another file system and fails chosen operations, to test what saving does on a bad disk:
//   FaultyFileSystem fs(inner);  fs.failAt(3);     // the 3rd operation fails, later ones work
//   fs.failFrom(3);                                 // the 3rd and every later one fail (a crash)
// Operations are counted from 1 in call order; exists() and isFolder() are not counted (they cannot fail).
#pragma once

#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace eng {

class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // 0 turns the fault off.
    void failAt(int n, std::string message = "Input/output error");
    void failFrom(int n, std::string message = "Input/output error");
    void clearFaults() { failAt_ = failFrom_ = 0; }
    int operationCount() const { return count_; }
    // "open /d/save.json.tmp", "write ...", in call order, the failed ones marked "!".
    const std::vector<std::string>& operations() const { return ops_; }
    void resetCount() {
        count_ = 0;
        ops_.clear();
    }

    bool exists(const std::string& path) override { return inner_.exists(path); }
    bool isFolder(const std::string& path) override { return inner_.isFolder(path); }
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
    // Counts one operation; a failure result when it is to fail.
    bool shouldFail(const std::string& what);
    FileResult injected(const std::string& what) const { return FileResult::failure(what + ": " + message_); }

    FileSystem& inner_;
    int count_ = 0;
    int failAt_ = 0;
    int failFrom_ = 0;
    std::string message_ = "Input/output error";
    std::vector<std::string> ops_;
};

}  // namespace eng
