// Folders of a walk opened relative to the walk's first folder with openat2, which
// refuses any link on the way (RESOLVE_NO_SYMLINKS) and anything outside the first
// folder (RESOLVE_BENEATH), and read with getdents64 into one buffer. Kernels without
// openat2 get a full-path open that refuses a link as the last step only. Paths past
// PATH_MAX are opened in parts (long_path.h).

#include "platform/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "platform/posix/entry_attributes.h"
#include "platform/posix/long_path.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RIVENOR_THREAD_SANITIZER 1
#endif
#endif
#ifndef RIVENOR_THREAD_SANITIZER
#define RIVENOR_THREAD_SANITIZER 0
#endif

namespace rivenor::platform {

namespace {

// Learned at the first refusal, so that an old kernel is asked once per process.
std::atomic<bool> openat2Missing{false};

// The head of a getdents64 record; the name follows it, NUL-terminated.
struct LinuxDirent64 {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
};
constexpr std::size_t kDirentNameOffset = 19;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int OpenBelow(int rootFd, const std::string& rootPath, NativeView relative) {
    std::string name(relative);
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (name.empty()) return openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A path past PATH_MAX is opened part by part, each part relative to the last.
    if (!openat2Missing.load(std::memory_order_relaxed)) {
        const int fd = posix::OpenLongBeneath(rootFd, name, O_RDONLY | O_DIRECTORY);
        if (fd >= 0 || errno != ENOSYS) return fd;
        openat2Missing.store(true, std::memory_order_relaxed);
    }
    // A trailing "/" would make the open go through a link despite O_NOFOLLOW.
    const std::string full = rootPath + name;
    return posix::OpenLong(AT_FDCWD, full, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
}

}  // namespace

bool ListingsNeedSorting() { return true; }

void PretendOpenat2MissingForTesting(bool missing) {
    openat2Missing.store(missing, std::memory_order_relaxed);
}

WalkRoot::~WalkRoot() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

FsResult WalkRoot::Open(const std::u16string& folder) {
    path_ = ToNative(folder);
    if (path_.empty()) path_ = "/";
    if (const int injected = InjectedFault(FsCall::OpenDir, path_)) {
        return FsResult::Failure(injected);
    }
    const int fd = posix::OpenLong(AT_FDCWD, path_, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return FsResult::Failure(errno);
    handle_ = fd;
    return FsResult::Success();
}

bool WalkRoot::Identity(FileIdentity& identity) const {
    struct stat st {};
    if (handle_ < 0 || fstat(static_cast<int>(handle_), &st) != 0) return false;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

FsResult ReadFolder(const WalkRoot& root, NativeView relative, FolderListing& listing) {
    listing.clear();
    if (root.handle_ < 0) return FsResult::Failure(EBADF);
    // The root itself went through the seam when it was opened.
    if (!relative.empty() && FaultHookInstalled()) {
        const std::string full = root.path_ + std::string(relative);
        if (const int injected = InjectedFault(FsCall::OpenDir, full)) {
            return FsResult::Failure(injected);
        }
    }
    const int fd = OpenBelow(static_cast<int>(root.handle_), root.path_, relative);
    if (fd < 0) return FsResult::Failure(errno);
    alignas(LinuxDirent64) char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            const char* name = buffer + at + kDirentNameOffset;
            at += entry->reclen;
            if (IsDotOrDotDot(name)) continue;
            listing.Add(NativeView(name, std::strlen(name)),
                        posix::EntryAttributes(fd, name, entry->type));
        }
    }
    close(fd);
    return error != 0 ? FsResult::Failure(error) : FsResult::Success();
}

void PrepareWalkThread(const WalkRoot& root) {
#if defined(__SANITIZE_THREAD__) || RIVENOR_THREAD_SANITIZER
    // ThreadSanitizer follows descriptors by number for the whole process; with a table
    // per thread it takes two threads' own descriptors of one number for a race.
    (void)root;
    return;
#else
    // Fails only for lack of memory; the thread then shares the table, which is slower
    // but as correct.
    if (unshare(CLONE_FILES) != 0) return;
    // The table is a copy of the whole process's: the thread keeps only the standard
    // streams and the first folder, so that a file the program closes meanwhile is not
    // held open here until the walk ends.
    const auto keep = static_cast<unsigned>(root.handle_);
    if (root.handle_ < 0) {
        (void)close_range(3, ~0U, 0);
        return;
    }
    if (keep > 3) (void)close_range(3, keep - 1, 0);
    (void)close_range(keep + 1, ~0U, 0);
#endif
}

}  // namespace rivenor::platform
