#include "platform/file_times.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/fault_injection.h"
#include "platform/posix/long_path.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

namespace {

std::optional<bool> forcedLinkTimesSafe;

FileTime FromStatx(const struct statx_timestamp& t) {
    return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

struct timespec ToTimespec(const std::optional<FileTime>& time) {
    struct timespec ts {};
    if (!time) {
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    const std::int64_t sinceEpoch = time->ticks - kUnixEpochTicks;
    std::int64_t seconds = sinceEpoch / kTicksPerSecond;
    std::int64_t rest = sinceEpoch % kTicksPerSecond;
    if (rest < 0) {  // floor, so that times before 1970 keep a positive fraction
        rest += kTicksPerSecond;
        --seconds;
    }
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The range a Windows calendar record can hold, so both platforms accept the same input.
bool IsValidCalendarTime(const LocalDateTime& t) {
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// The object's times and volume, never through a link. `fresh` asks the file system
// itself rather than what the kernel holds (a FUSE volume may store something else).
bool TimesAt(int dirFd, const char* name, struct statx& st, bool fresh) {
    const int sync = fresh ? AT_STATX_FORCE_SYNC : AT_STATX_SYNC_AS_STAT;
    return statx(dirFd, name, AT_SYMLINK_NOFOLLOW | sync, STATX_ATIME | STATX_MTIME, &st) == 0;
}

std::uint64_t VolumeOf(const struct statx& st) {
    return static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
}

struct timespec FromStatxTime(const struct statx_timestamp& t) {
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(t.tv_sec);
    ts.tv_nsec = static_cast<long>(t.tv_nsec);
    return ts;
}

// Compares the last-write time that the volume kept with the one given; a volume that
// made something else of it gets the object's old times back.
TimesSetOutcome ReadBack(int dirFd, const char* name, const FileTimeChange& change,
                         const struct statx& before) {
    TimesSetOutcome outcome;
    struct statx after {};
    if (!TimesAt(dirFd, name, after, true)) return outcome;
    const FileTime stored = FromStatx(after.stx_mtime);
    if (!change.lastWrite || TimeStoredAsGiven(*change.lastWrite, stored)) {
        outcome.readBack = TimesReadBack::Stored;
        return outcome;
    }
    outcome.readBack = TimesReadBack::NotStored;
    outcome.storedAs = stored;
    const struct timespec old[2] = {FromStatxTime(before.stx_atime),
                                    FromStatxTime(before.stx_mtime)};
    outcome.restored = utimensat(dirFd, name, old, AT_SYMLINK_NOFOLLOW) == 0;
    return outcome;
}

void IdentityAndTimesOf(const struct statx& st, FileIdentity& identity, FileTimes& times) {
    identity.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    identity.file = st.stx_ino;
    identity.size = st.stx_size;
    identity.modified = static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(st.stx_mtime.tv_nsec);
    times.creation.reset();
    if (st.stx_mask & STATX_BTIME) times.creation = FromStatx(st.stx_btime);
    times.lastAccess = FromStatx(st.stx_atime);
    times.lastWrite = FromStatx(st.stx_mtime);
}

}  // namespace

bool LinkTimesSafe(const std::u16string& folder) {
    if (forcedLinkTimesSafe) return *forcedLinkTimesSafe;
    constexpr long kFuseMagic = 0x65735546;
    struct statfs volume;
    const std::string native = folder.empty() ? std::string(".") : posix::NativePath(folder);
    // Where the volume cannot be asked, the link is not risked either.
    return posix::StatFsLong(native, volume) == 0 && volume.f_type != kFuseMagic;
}

void ForceLinkTimesSafeForTesting(std::optional<bool> safe) { forcedLinkTimesSafe = safe; }

bool CanSetCreationTime() { return false; }

FileTimesHandle::~FileTimesHandle() { Close(); }

FsResult FileTimesHandle::Open(const std::u16string& path, TimesAccess access,
                               std::uint32_t openFlags) {
    Close();
    std::string native = posix::NativePath(path);
    // "link/" would name what the link leads to; the link itself is the object.
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // Like an open without backup semantics, a folder cannot be opened then. With the
    // flag anything can be opened, and a missing object fails at the read or the change
    // that follows: one path lookup per object instead of two in a batch.
    if ((openFlags & kOpenFolderFlag) == 0) {
        struct statx st {};
        const posix::LongAt at(native);
        if (!at.ok()) return FsResult::Failure(at.error());
        if (statx(at.at().dir, at.at().name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) {
            return FsResult::Failure(errno);
        }
        if (S_ISDIR(st.stx_mode)) return FsResult::Failure(EISDIR);
    }
    nativePath_ = std::move(native);
    access_ = access;
    open_ = true;
    return FsResult::Success();
}

FsResult FileTimesHandle::Get(FileTimes& times) const {
    if (!open_) return FsResult::Failure(EBADF);
    if (const int fault = InjectedFault(FsCall::GetTimes, nativePath_)) {
        return FsResult::Failure(fault);
    }
    struct statx st {};
    const posix::LongAt at(nativePath_);
    if (!at.ok()) return FsResult::Failure(at.error());
    if (statx(at.at().dir, at.at().name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_ATIME | STATX_MTIME | STATX_BTIME, &st) != 0) {
        return FsResult::Failure(errno);
    }
    times.creation.reset();
    if (st.stx_mask & STATX_BTIME) times.creation = FromStatx(st.stx_btime);
    times.lastAccess = FromStatx(st.stx_atime);
    times.lastWrite = FromStatx(st.stx_mtime);
    return FsResult::Success();
}

FsResult ReadIdentityAndTimes(const std::u16string& path, std::uint32_t openFlags,
                              FileIdentity& identity, FileTimes& times) {
    std::string native = posix::NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (const int fault = InjectedFault(FsCall::GetTimes, native)) return FsResult::Failure(fault);
    struct statx st {};
    const posix::LongAt at(native);
    if (!at.ok()) return FsResult::Failure(at.error());
    if (statx(at.at().dir, at.at().name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
              STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        return FsResult::Failure(errno);
    }
    if ((openFlags & kOpenFolderFlag) == 0 && S_ISDIR(st.stx_mode))
        return FsResult::Failure(EISDIR);
    IdentityAndTimesOf(st, identity, times);
    return FsResult::Success();
}

IdentityTimesReader::~IdentityTimesReader() {
    if (folderHandle_ >= 0) close(static_cast<int>(folderHandle_));
}

FsResult IdentityTimesReader::Read(NativeView path, bool isFolder, std::uint32_t openFlags,
                                   FileIdentity& identity, FileTimes& times) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    // The root's own entries, and names a folder handle cannot reach, go the long way.
    if (slash == std::string_view::npos || slash == 0) {
        std::u16string whole = posix::FromNative(path);
        if (isFolder) whole += u'/';
        return ReadIdentityAndTimes(whole, openFlags, identity, times);
    }
    if (const int fault = InjectedFault(FsCall::GetTimes, path)) return FsResult::Failure(fault);
    const std::string_view folder = path.substr(0, slash);
    if (folderHandle_ < 0 || folder != folder_) {
        if (folderHandle_ >= 0) close(static_cast<int>(folderHandle_));
        folder_.assign(folder);
        folderHandle_ = posix::OpenLong(AT_FDCWD, folder_, O_PATH | O_DIRECTORY);
        if (folderHandle_ < 0) {
            const int error = errno;
            folder_.clear();
            return FsResult::Failure(error);
        }
    }
    name_.assign(path.substr(slash + 1));
    struct statx st {};
    if (statx(static_cast<int>(folderHandle_), name_.c_str(),
              AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
              &st) != 0) {
        return FsResult::Failure(errno);
    }
    if ((openFlags & kOpenFolderFlag) == 0 && S_ISDIR(st.stx_mode))
        return FsResult::Failure(EISDIR);
    IdentityAndTimesOf(st, identity, times);
    return FsResult::Success();
}

FsResult FileTimesHandle::Set(const FileTimeChange& change) {
    if (!open_ || access_ != TimesAccess::ReadWrite) return FsResult::Failure(EBADF);
    if (change.creation && !CanSetCreationTime()) return FsResult::Failure(ENOTSUP);
    if (const int fault = InjectedFault(FsCall::SetTimes, nativePath_)) {
        return FsResult::Failure(fault);
    }
    if (!change.lastAccess && !change.lastWrite) return FsResult::Success();
    const struct timespec times[2] = {ToTimespec(change.lastAccess), ToTimespec(change.lastWrite)};
    // Never through a symbolic link: a link met in a walk may point out of the tree.
    const posix::LongAt at(nativePath_);
    if (!at.ok()) return FsResult::Failure(at.error());
    if (utimensat(at.at().dir, at.at().name, times, AT_SYMLINK_NOFOLLOW) != 0) {
        return FsResult::Failure(errno);
    }
    return FsResult::Success();
}

FileTimesWriter::FileTimesWriter(const std::u16string& root, VolumeChecks* shared,
                                 const std::optional<FileIdentity>& walked)
    : root_(posix::NativePath(root)), checks_(shared != nullptr ? shared : &ownChecks_) {
    if (root_.empty() || root_.back() != '/') root_ += '/';
    rootHandle_ = posix::OpenLong(AT_FDCWD, root_, O_PATH | O_DIRECTORY);
    struct stat st {};
    if (walked && (rootHandle_ < 0 || fstat(static_cast<int>(rootHandle_), &st) != 0 ||
                   static_cast<std::uint64_t>(st.st_dev) != walked->device ||
                   static_cast<std::uint64_t>(st.st_ino) != walked->file)) {
        rootMoved_ = true;
    }
}

FileTimesWriter::~FileTimesWriter() {
    if (folderHandle_ >= 0) close(static_cast<int>(folderHandle_));
    if (rootHandle_ >= 0) close(static_cast<int>(rootHandle_));
}

namespace {

std::atomic<bool> openat2Missing{false};

// `folder` (a path below `root`, which ends with "/") opened from `rootFd` with no link
// followed on the way; without openat2, by its full path as before.
int OpenFolderBelow(int rootFd, const std::string& root, const std::string& folder) {
    std::string_view relative = std::string_view(folder).substr(root.size() - 1);
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    if (relative.empty()) return openat(rootFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!openat2Missing.load(std::memory_order_relaxed)) {
        const int fd = posix::OpenLongBeneath(rootFd, relative, O_PATH | O_DIRECTORY);
        if (fd >= 0 || errno != ENOSYS) return fd;
        openat2Missing.store(true, std::memory_order_relaxed);
    }
    return posix::OpenLong(AT_FDCWD, folder, O_PATH | O_DIRECTORY);
}

}  // namespace

TimesSetOutcome FileTimesWriter::Set(const std::u16string& path, std::uint32_t openFlags,
                                     const FileTimeChange& change) {
    native_ = posix::NativePath(path);
    return SetNative(&path, openFlags, change);
}

TimesSetOutcome FileTimesWriter::Set(NativeView path, bool isFolder, std::uint32_t openFlags,
                                     const FileTimeChange& change) {
    native_.assign(path);
    if (isFolder && (native_.empty() || native_.back() != '/')) native_ += '/';
    return SetNative(nullptr, openFlags, change);
}

// `native_` holds the object; `path` is its UTF-16 form where the caller has it.
TimesSetOutcome FileTimesWriter::SetNative(const std::u16string* path, std::uint32_t openFlags,
                                           const FileTimeChange& change) {
    std::string& native = native_;
    // A batch names folders with a trailing separator: such an object may be a mount point.
    const bool isFolder = native.size() > 1 && native.back() == '/';
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    const std::size_t slash = native.rfind('/');
    int dirFd = AT_FDCWD;
    const char* name = native.c_str();
    std::optional<posix::LongAt> longAt;
    bool seamAsked = false;
    if ((openFlags & kOpenFolderFlag) == 0 || slash == std::string::npos || slash == 0 ||
        (change.creation && !CanSetCreationTime())) {
        FileTimesHandle handle;
        const std::u16string whole = path ? *path : posix::FromNative(native);
        if (FsResult opened = handle.Open(whole, TimesAccess::ReadWrite, openFlags); !opened) {
            return {opened};
        }
        // What this platform cannot set is refused there; nothing is read back then.
        if (change.creation && !CanSetCreationTime()) return {handle.Set(change)};
        // A path too long for one call is named from the folder before its last step.
        if (native.size() >= PATH_MAX) {
            longAt.emplace(native);
            if (!longAt->ok()) return {FsResult::Failure(longAt->error())};
            dirFd = longAt->at().dir;
            name = longAt->at().name;
        }
    } else {
        // Before the folder is looked up, so that what a test does here meets the lookup.
        if (const int fault = InjectedFault(FsCall::SetTimes, native))
            return {FsResult::Failure(fault)};
        seamAsked = true;
        const std::string_view folder(native.data(), slash);
        const bool underRoot =
            native.size() > root_.size() && std::string_view(native).starts_with(root_);
        // The chosen folder leads elsewhere now (a link retargeted, a folder replaced):
        // nothing below it is the object the walk found.
        if (underRoot && rootMoved_) return {FsResult::Failure(ESTALE)};
        const bool below = rootHandle_ >= 0 && underRoot;
        if (folderHandle_ < 0 || folder != folder_) {
            if (folderHandle_ >= 0) close(static_cast<int>(folderHandle_));
            folder_.assign(folder);
            folderHandle_ = below ? OpenFolderBelow(static_cast<int>(rootHandle_), root_, folder_)
                                  : posix::OpenLong(AT_FDCWD, folder_, O_PATH | O_DIRECTORY);
            folderVolume_.reset();
            struct stat st {};
            if (folderHandle_ >= 0 && fstat(static_cast<int>(folderHandle_), &st) == 0) {
                folderVolume_ = static_cast<std::uint64_t>(st.st_dev);
            }
        }
        if (folderHandle_ >= 0) {
            dirFd = static_cast<int>(folderHandle_);
            name = native.c_str() + slash + 1;
        } else if (below) {
            // A link on the way: a full path would go through it.
            const int error = errno;
            folder_.clear();
            return {FsResult::Failure(error)};
        }
    }
    if (!seamAsked) {
        if (const int fault = InjectedFault(FsCall::SetTimes, native))
            return {FsResult::Failure(fault)};
    }
    if (!change.lastAccess && !change.lastWrite) return {FsResult::Success()};

    // A file lies on the volume of its folder; anything else is asked.
    std::optional<std::uint64_t> volume;
    if (!isFolder && dirFd != AT_FDCWD) volume = folderVolume_;
    struct statx before {};
    bool haveBefore = false;
    if (!volume && TimesAt(dirFd, name, before, false)) {
        volume = VolumeOf(before);
        haveBefore = true;
    }
    const VolumeChecks::Turn turn = volume ? checks_->Claim(*volume) : VolumeChecks::Turn::Checked;
    if (turn == VolumeChecks::Turn::Refused) return {FsResult::Failure(kLeftAlone)};
    const bool check = turn == VolumeChecks::Turn::Check;
    if (check && !haveBefore) haveBefore = TimesAt(dirFd, name, before, false);

    const struct timespec times[2] = {ToTimespec(change.lastAccess), ToTimespec(change.lastWrite)};
    // Never through a symbolic link: a link met in a walk may point out of the tree.
    if (utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (check) checks_->Finish(*volume, VolumeChecks::Verdict::Unknown);
        return {FsResult::Failure(error)};
    }
    if (!check) return {FsResult::Success()};
    if (!haveBefore) {
        checks_->Finish(*volume, VolumeChecks::Verdict::Unknown);
        return {FsResult::Success()};
    }
    TimesSetOutcome outcome = ReadBack(dirFd, name, change, before);
    checks_->Finish(*volume, outcome.readBack == TimesReadBack::NotStored
                                 ? VolumeChecks::Verdict::NotStored
                                 : VolumeChecks::Verdict::Stored);
    return outcome;
}

std::optional<FileTime> LocalToFileTime(const LocalDateTime& local) {
    if (!IsValidCalendarTime(local)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // let the zone's rules for that date decide
    tm.tm_wday = -1;   // mktime sets it on success; -1 is also a valid time_t
    const time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<time_t>(-1) && tm.tm_wday == -1) return std::nullopt;
    return FileTimeFromUnix(seconds);
}

std::optional<LocalDateTime> FileTimeToLocal(FileTime time) {
    const struct timespec ts = ToTimespec(time);
    tzset();  // localtime_r need not notice a changed TZ by itself
    std::tm tm{};
    if (localtime_r(&ts.tv_sec, &tm) == nullptr) return std::nullopt;
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

}  // namespace rivenor::platform
