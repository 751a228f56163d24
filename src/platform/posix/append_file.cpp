/*
 * Appends bytes to a file through one descriptor held from Open to Close. Open keeps the path
 * beside it because Append and Sync hand it to the fault seam with each system call. Without an
 * open file those two fail with EBADF, while Close succeeds, so Open and the destructor call it
 * unconditionally.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/posix/native_path.h"
#include "platform/posix/regular_file.h"

namespace rivenor::platform {

namespace {

int SysOpenAppend(const std::string& path, bool truncate) {
    RIVENOR_INJECT(FsCall::CreateFile, path);
    // The mode 0600 counts only when this call creates the file; an existing one keeps its
    // permissions.
    return posix::OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND | (truncate ? O_TRUNC : 0),
                                  0600);
}

ssize_t SysWrite(int fd, const char* data, std::size_t size, const std::string& path) {
    RIVENOR_INJECT(FsCall::Write, path);
    return write(fd, data, size);
}

int SysSync(int fd, const std::string& path) {
    RIVENOR_INJECT(FsCall::Sync, path);
    return fdatasync(fd);
}

}  // namespace

AppendFile::~AppendFile() {
    // Nobody is left to hear of a failed close; a writer that cares closes first.
    (void)Close();
}

FsResult AppendFile::Open(const std::u16string& path, bool truncate) {
    // The file held before is done with; its writer had the chance to close it.
    (void)Close();
    seamPath_ = posix::NativePath(path);
    const int fd = SysOpenAppend(seamPath_, truncate);
    if (fd < 0) return FsResult::Failure(errno);
    handle_ = fd;
    return FsResult::Success();
}

FsResult AppendFile::Append(std::string_view bytes) {
    if (!IsOpen()) return FsResult::Failure(EBADF);
    // A write may take fewer bytes than offered: after 4096 of 10000, the loop offers the
    // remaining 5904. On failure the bytes already written stay in the file, so repeating the
    // whole call would duplicate them.
    while (!bytes.empty()) {
        const ssize_t written =
            SysWrite(static_cast<int>(handle_), bytes.data(), bytes.size(), seamPath_);
        if (written < 0) {
            if (errno == EINTR) continue;
            return FsResult::Failure(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return FsResult::Success();
}

FsResult AppendFile::Sync() {
    if (!IsOpen()) return FsResult::Failure(EBADF);
    return SysSync(static_cast<int>(handle_), seamPath_) == 0 ? FsResult::Success()
                                                              : FsResult::Failure(errno);
}

FsResult AppendFile::Close() {
    if (!IsOpen()) return FsResult::Success();
    const int fd = static_cast<int>(handle_);
    // Cleared before close, so that even after a failure no later call uses a descriptor number
    // the system may have reused.
    handle_ = kClosed;
    return close(fd) == 0 ? FsResult::Success() : FsResult::Failure(errno);
}

}  // namespace rivenor::platform
