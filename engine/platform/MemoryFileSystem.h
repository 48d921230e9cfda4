// A file system in memory that keeps apart what has been written and what has been made durable,
// the way a disk does: file content survives a power cut only once synced, and a creation,
// rename or removal only once its folder is synced. powerCut() throws away everything else, so a
// test can stop a save after any operation and see what a player would find after a crash.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace eng {

class MemoryFileSystem final : public FileSystem {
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

    // --- test control ---
    // Creates or replaces a file, durable at once.
    void putDurable(const std::string& path, const std::string& content);
    std::optional<std::string> content(const std::string& path) const;
    std::vector<std::string> paths() const;
    int openHandles() const { return static_cast<int>(handles_.size()); }
    // Loses every change not made durable and every open handle.
    void powerCut();

private:
    struct Node {
        std::string data;
        std::string durable;
    };
    using NodePtr = std::shared_ptr<Node>;
    std::map<std::string, NodePtr> entries_;
    std::map<std::string, NodePtr> durableEntries_;
    std::map<Handle, NodePtr> handles_;
    Handle nextHandle_ = 3;
};

}  // namespace eng
