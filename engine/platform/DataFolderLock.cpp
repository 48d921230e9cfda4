// The data folder's lock file and its flock.
#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/FileSystem.h"

namespace eng {

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const std::string& folder, std::string& error) {
    const std::string path = FileSystem::join(folder, kFileName);
    int fd;
    do {
        // The file serves only as something to lock; nothing is written to it. O_CLOEXEC keeps a
        // program started by the game from inheriting the descriptor and holding the lock on, and
        // O_NOFOLLOW refuses a link under the lock's name.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Kept before close, which may overwrite errno.
        int e = errno;
        ::close(fd);
        error = e == EWOULDBLOCK ? "the data folder " + folder + " is in use by another game"
                                 : "cannot lock " + path + ": " + std::strerror(e);
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

// Closing the descriptor releases the lock. The file stays in the folder, and its mere presence
// does not mean that the folder is in use.
DataFolderLock::~DataFolderLock() { ::close(fd_); }

}  // namespace eng
