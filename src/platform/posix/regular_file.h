#pragma once
// Opening the files the program writes: regular files only, reached without following a
// symbolic link (it could lead out of the folder the user chose), and never blocking on a
// FIFO or device that stands under the name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/long_path.h"

namespace rivenor::platform::posix {

// open(path, flags, mode) for a regular file, of a path of any length: anything else is closed
// again and fails with EINVAL. The descriptor blocks as usual once it is known to be a file.
inline int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
    const int fd = OpenLong(AT_FDCWD, path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace rivenor::platform::posix
