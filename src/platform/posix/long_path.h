#pragma once
// Paths of PATH_MAX bytes or more, which no single system call takes: such a path is cut
// at separators into parts short enough, and each part is opened relative to the folder
// that the part before it led to. Shorter paths take one call, as before.

#include <sys/statfs.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/posix/at_calls.h"

namespace rivenor::platform::posix {

// openat(dir, path, flags, mode) for a path of any length; the folders on the way are
// opened as O_PATH and closed again. -1 with errno set on failure.
int OpenLong(int dir, std::string_view path, int flags, mode_t mode = 0);

// The same through openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS for every part, so
// that a long path below `dir` follows no link and never leaves `dir` either. -1 with
// ENOSYS where the kernel has no openat2.
int OpenLongBeneath(int dir, std::string_view path, int flags);

// A full path as a name relative to a folder descriptor: the path itself with AT_FDCWD
// when it is short enough, otherwise its last step relative to the folder before it,
// opened here and closed with this object. Trailing separators stay with the name.
class LongAt {
public:
    explicit LongAt(std::string_view path);
    ~LongAt();
    LongAt(const LongAt&) = delete;
    LongAt& operator=(const LongAt&) = delete;

    // False when the folder before the last step could not be opened (errno tells why).
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    AtName at() const { return {dir_, name_.c_str()}; }

private:
    int dir_;
    int owned_ = -1;
    int error_ = 0;
    std::string name_;
};

// statfs for a path of any length.
int StatFsLong(std::string_view path, struct statfs& volume);

}  // namespace rivenor::platform::posix
