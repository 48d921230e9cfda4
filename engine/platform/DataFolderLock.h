// An exclusive hold on a data folder for the life of the object, so that two games never write the
// same save at once: an advisory lock (flock) on the folder's "taxi.lock", released by the system
// when the process ends in any way.
//   std::string why;
//   auto lock = DataFolderLock::acquire(folder, why);   // null: another game holds it (why says so)
#pragma once

#include <memory>
#include <string>

namespace eng {

class DataFolderLock {
public:
    // Null when the folder is in use or the lock file cannot be made; error says which.
    static std::unique_ptr<DataFolderLock> acquire(const std::string& folder, std::string& error);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static constexpr const char* kFileName = "taxi.lock";

private:
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace eng
