/*
 * Opens paths too long for one system call by walking them in parts, each starting from the folder
 * the part before it reached. Both public open functions share one loop and differ in the call
 * used per part; LongAt and StatFsLong build on the plain one. Folders opened on the way are
 * closed again, with errno kept across those closes.
 */
#include "platform/posix/long_path.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace rivenor::platform::posix {

namespace {

// The longest part handed to one call, its NUL not counted.
constexpr std::size_t kPartLimit = PATH_MAX - 1;

int OpenPart(int dir, const std::string& part, int flags, bool beneath, mode_t mode = 0) {
    if (!beneath) return openat(dir, part.c_str(), flags | O_CLOEXEC, mode);
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = mode;
    // RESOLVE_BENEATH counts from the folder this part starts in, so a later part beginning with
    // ".." fails with EXDEV even where the whole path would stay below the first folder.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    return static_cast<int>(syscall(SYS_openat2, dir, part.c_str(), &how, sizeof how));
}

int Open(int dir, std::string_view path, int flags, bool beneath, mode_t mode) {
    if (path.size() <= kPartLimit) return OpenPart(dir, std::string(path), flags, beneath, mode);
    int at = dir;
    int owned = -1;
    // With a limit of 4095 the search covers 4096 bytes, so a separator at index 4095 still yields
    // a full part of 4095 bytes.
    while (path.size() > kPartLimit) {
        // The longest leading part that ends at a separator.
        const std::size_t cut = path.substr(0, kPartLimit + 1).rfind('/');
        if (cut == std::string_view::npos) {
            if (owned >= 0) close(owned);
            errno = ENAMETOOLONG;
            return -1;
        }
        // A leading "/" is the root itself.
        const std::string part(path.substr(0, cut == 0 ? 1 : cut));
        path.remove_prefix(cut + 1);
        const int next = OpenPart(at, part, O_PATH | O_DIRECTORY, beneath);
        const int error = errno;
        if (owned >= 0) close(owned);
        if (next < 0) {
            errno = error;
            return -1;
        }
        at = owned = next;
    }
    // A path that ends at the last cut leaves nothing, and openat refuses an empty name with
    // ENOENT, so the folder itself is opened as ".".
    const int fd = path.empty() ? OpenPart(at, ".", flags, false, mode)
                                : OpenPart(at, std::string(path), flags, beneath, mode);
    const int error = errno;
    if (owned >= 0) close(owned);
    errno = error;
    return fd;
}

}  // namespace

int OpenLong(int dir, std::string_view path, int flags, mode_t mode) {
    return Open(dir, path, flags, false, mode);
}

int OpenLongBeneath(int dir, std::string_view path, int flags) {
    return Open(dir, path, flags, true, 0);
}

LongAt::LongAt(std::string_view path) : dir_(AT_FDCWD), name_(path) {
    if (path.size() <= kPartLimit) return;
    std::string_view folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos) {
        error_ = ENAMETOOLONG;
        return;
    }
    // For a path ending in "/a/b//" the name is "b//" and the folder ends in "/a".
    name_.assign(path.substr(slash + 1));
    owned_ = OpenLong(AT_FDCWD, path.substr(0, slash == 0 ? 1 : slash), O_PATH | O_DIRECTORY);
    // dir_ stays AT_FDCWD here although name_ is already shortened, so at() means something only
    // after ok() returned true.
    if (owned_ < 0) {
        error_ = errno;
        return;
    }
    dir_ = owned_;
}

LongAt::~LongAt() {
    if (owned_ >= 0) close(owned_);
}

int StatFsLong(std::string_view path, struct statfs& volume) {
    if (path.size() <= kPartLimit) return statfs(std::string(path).c_str(), &volume);
    // statfs has no form relative to a folder, so a long path is opened first and asked through
    // its descriptor.
    const int fd = OpenLong(AT_FDCWD, path, O_PATH);
    if (fd < 0) return -1;
    const int result = fstatfs(fd, &volume);
    const int error = errno;
    close(fd);
    errno = error;
    return result;
}

}  // namespace rivenor::platform::posix
