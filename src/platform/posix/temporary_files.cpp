#include "platform/posix/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/fault_injection.h"
#include "platform/posix/native_path.h"
#include "platform/temporary_names.h"

namespace rivenor::platform::posix {

namespace {

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view NameOf(std::string_view path) { return path.substr(FolderOf(path).size()); }

// Whether the process may still be writing: only "no such process" says it is gone (a
// process of another user answers EPERM and counts as running).
bool ProcessRuns(std::uint64_t process) {
    if (process == 0 || process > static_cast<std::uint64_t>(INT_MAX)) return true;
    return kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

// Removes `name` of `dir` if it is a regular file that nobody holds locked, and still the
// same file when it goes.
void RemoveIfUnlocked(int dir, const char* name, const std::string& seamPath) {
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened;
    struct stat named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino && InjectedFault(FsCall::Unlink, seamPath) == 0) {
        unlinkat(dir, name, 0);
    }
    close(fd);
}

}  // namespace

int CreateLockedTemporary(const std::string& target, std::string& temporary) {
    temporary =
        std::string(FolderOf(target)) +
        TemporaryNamePrefix<char>(NameOf(target), static_cast<std::uint64_t>(getpid()), NAME_MAX) +
        std::string(kTemporaryUniqueLength, 'X');
    RIVENOR_INJECT(FsCall::CreateFile, temporary);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // The process id in the name keeps the file from a clean-up until the lock holds. A
    // volume without locks gets none, and then its temporaries are never cleaned up.
    flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

void RemoveLeftTemporaries(const std::string& target) {
    const std::string folder(FolderOf(target));
    const std::string_view name = NameOf(target);
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    DIR* listing = fdopendir(dir);
    if (listing == nullptr) {
        close(dir);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.front() != '.') continue;
        const std::optional<std::uint64_t> owner = TemporaryOwner(entryName, name, NAME_MAX);
        if (!owner || ProcessRuns(*owner)) continue;
        RemoveIfUnlocked(dirfd(listing), entry->d_name, folder + std::string(entryName));
    }
    closedir(listing);
}

}  // namespace rivenor::platform::posix
