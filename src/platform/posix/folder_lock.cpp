// flock on a read descriptor of the folder: advisory, honoured by every process that asks
// for it, whoever owns it, and let go by the system when the holder dies.

#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/posix/long_path.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

FolderLock::Outcome FolderLock::Acquire(const std::u16string& folder,
                                        std::chrono::milliseconds wait) {
    Release();
    const std::string native = posix::NativePath(folder);
    // O_PATH descriptors take no flock: the folder is opened for reading.
    const int fd = posix::OpenLong(AT_FDCWD, native.empty() ? "/" : native, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return Outcome::Unavailable;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            return Outcome::Held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // A volume that takes no locks (some network shares): nothing to wait for.
            close(fd);
            return Outcome::Unavailable;
        }
        if (std::chrono::steady_clock::now() >= until) {
            close(fd);
            return Outcome::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FolderLock::Release() {
    if (handle_ == kNone) return;
    close(static_cast<int>(handle_));  // lets the lock go
    handle_ = kNone;
}

}  // namespace rivenor::platform
