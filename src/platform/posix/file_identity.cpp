#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/posix/at_calls.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

FsResult GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
    return posix::FileIdentityAt({AT_FDCWD, posix::NativePath(path).c_str()}, identity);
}

FsResult posix::FileIdentityAt(AtName entry, FileIdentity& identity) {
    struct stat status;
    if (fstatat(entry.dir, entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return FsResult::Failure(errno);
    }
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return FsResult::Success();
}

FsResult GetFolderIdentity(const std::u16string& folder, FolderIdentity& identity) {
    struct statx status;
    if (statx(AT_FDCWD, posix::NativePath(folder).c_str(), AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0) {
        return FsResult::Failure(errno);
    }
    if (!S_ISDIR(status.stx_mode)) return FsResult::Failure(ENOTDIR);
    identity.device =
        static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor));
    identity.file = status.stx_ino;
    identity.created = (status.stx_mask & STATX_BTIME) == 0
                           ? 0
                           : static_cast<std::int64_t>(status.stx_btime.tv_sec) * 1000000000 +
                                 static_cast<std::int64_t>(status.stx_btime.tv_nsec);
    return FsResult::Success();
}

std::u16string FolderNameKey(std::u16string_view name) { return std::u16string(name); }

std::u16string_view FolderNameKey(std::u16string_view name, std::u16string&) { return name; }

}  // namespace rivenor::platform
