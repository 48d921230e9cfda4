// In-memory file system with a power-cut model, for tests of crash safety.
#include "engine/platform/MemoryFileSystem.h"

namespace eng {

bool MemoryFileSystem::exists(const std::string& path) { return entries_.count(path) > 0; }

// Folders are not stored; one exists while some file lies below it. The first key not less than
// "/d/" settles it: "/d/a" makes "/d" a folder, "/dx" does not. Removing the last file removes the
// folder too.
bool MemoryFileSystem::isFolder(const std::string& path) {
    auto it = entries_.lower_bound(path + "/");
    return it != entries_.end() && it->first.compare(0, path.size() + 1, path + "/") == 0;
}

FileResult MemoryFileSystem::readFile(const std::string& path, std::string& out, uint64_t maxBytes) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return FileResult::failure("open " + path + ": No such file or directory");
    if (it->second->data.size() > maxBytes)
        return FileResult::failure("read " + path + ": file too large (" +
                                   std::to_string(it->second->data.size()) + " bytes, limit " +
                                   std::to_string(maxBytes) + ")");
    out = it->second->data;
    return {};
}

FileResult MemoryFileSystem::openForWrite(const std::string& path, Handle& out) {
    auto it = entries_.find(path);
    NodePtr node;
    if (it == entries_.end()) {
        node = std::make_shared<Node>();
        entries_[path] = node;
    } else {
        // The node is reused and only its written content is cleared. Its durable content stays,
        // so a power cut before the next sync brings the old text back.
        node = it->second;
        node->data.clear();
    }
    // Numbers are not reused, so a closed handle stays invalid instead of reaching a later file.
    out = nextHandle_++;
    handles_[out] = node;
    return {};
}

FileResult MemoryFileSystem::createNew(const std::string& path, Handle& out) {
    if (entries_.count(path) > 0) return FileResult::failure("open " + path + ": File exists");
    return openForWrite(path, out);
}

FileResult MemoryFileSystem::write(Handle h, std::string_view data) {
    auto it = handles_.find(h);
    if (it == handles_.end()) return FileResult::failure("write: Bad file descriptor");
    it->second->data.append(data);
    return {};
}

FileResult MemoryFileSystem::sync(Handle h) {
    auto it = handles_.find(h);
    if (it == handles_.end()) return FileResult::failure("fsync: Bad file descriptor");
    // Covers the content only. A new file's name is still lost in a power cut until syncFolder
    // runs on its folder.
    it->second->durable = it->second->data;
    return {};
}

FileResult MemoryFileSystem::close(Handle h) {
    if (handles_.erase(h) == 0) return FileResult::failure("close: Bad file descriptor");
    return {};
}

FileResult MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    auto it = entries_.find(from);
    if (it == entries_.end())
        return FileResult::failure("rename " + from + " -> " + to + ": No such file or directory");
    NodePtr node = it->second;
    // Erased before the new name is set, so that renaming a file to itself keeps it. A replaced
    // node lives on while durableEntries_ or an open handle refers to it.
    entries_.erase(it);
    entries_[to] = node;
    return {};
}

FileResult MemoryFileSystem::remove(const std::string& path) {
    if (entries_.erase(path) == 0)
        return FileResult::failure("delete " + path + ": No such file or directory");
    return {};
}

// Drops the folder's durable names, then records the current ones, which is how removals and
// renames become durable as well as creations. Names are compared as folderOf gives them, so "/d/"
// would match nothing where "/d" does.
FileResult MemoryFileSystem::syncFolder(const std::string& folder) {
    for (auto it = durableEntries_.begin(); it != durableEntries_.end();) {
        if (folderOf(it->first) == folder)
            it = durableEntries_.erase(it);
        else
            ++it;
    }
    for (auto& [path, node] : entries_)
        if (folderOf(path) == folder) durableEntries_[path] = node;
    return {};
}

// Nothing to create, since folders follow from the file paths.
FileResult MemoryFileSystem::createFolders(const std::string&) { return {}; }

void MemoryFileSystem::putDurable(const std::string& path, const std::string& content) {
    // A fresh node, so handles open on the replaced file keep writing to the old one.
    auto node = std::make_shared<Node>();
    node->data = node->durable = content;
    entries_[path] = node;
    durableEntries_[path] = node;
}

std::optional<std::string> MemoryFileSystem::content(const std::string& path) const {
    auto it = entries_.find(path);
    if (it == entries_.end()) return std::nullopt;
    return it->second->data;
}

std::vector<std::string> MemoryFileSystem::paths() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.first);
    return out;
}

// Names go back to the last syncFolder and content to the last sync, independently. A file whose
// folder was synced but whose content never was comes back empty, which is what a save that skips
// sync would leave behind.
void MemoryFileSystem::powerCut() {
    handles_.clear();
    entries_ = durableEntries_;
    for (auto& [path, node] : entries_) node->data = node->durable;
}

}  // namespace eng
