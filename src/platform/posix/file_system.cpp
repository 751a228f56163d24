// POSIX file system operations: hidden = the name begins with ".", system = neither a
// regular file nor a directory, renames never replace (rename_no_replace.cpp).

#include "platform/file_system.h"

#include <dirent.h>
#ifdef __linux__
#include <linux/fs.h>
#endif
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/code_page.h"
#include "platform/fault_injection.h"
#include "platform/posix/at_calls.h"
#include "platform/posix/entry_attributes.h"
#include "platform/posix/long_path.h"
#include "platform/posix/native_path.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/temporary_files.h"

namespace rivenor::platform {

using posix::FromNative;
using posix::NativePath;

namespace {

// ---- the seam: every system call that can fail on purpose goes through here ----

DIR* SysOpenDir(const std::string& path, LinkedFolder linked) {
    if (const int injected = InjectedFault(FsCall::OpenDir, path)) {
        errno = injected;
        return nullptr;
    }
    if (linked == LinkedFolder::Follow && path.size() < PATH_MAX) return opendir(path.c_str());
    // A trailing "/" would make the open go through a link despite O_NOFOLLOW.
    std::string_view name = path;
    while (linked == LinkedFolder::Refuse && name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    const int fd = posix::OpenLong(
        AT_FDCWD, name, O_RDONLY | O_DIRECTORY | (linked == LinkedFolder::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) return nullptr;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return dir;
}

int SysUnlink(const std::string& path) {
    RIVENOR_INJECT(FsCall::Unlink, path);
    const posix::LongAt at(path);
    if (!at.ok()) {
        errno = at.error();
        return -1;
    }
    return unlinkat(at.at().dir, at.at().name, 0);
}

// Creates or empties a regular file. A symbolic link is not followed (it could lead out
// of the folder the user chose) and a FIFO or device is refused instead of blocking.
int SysCreate(const std::string& path, bool exclusive) {
    RIVENOR_INJECT(FsCall::CreateFile, path);
    const int fd =
        posix::OpenRegularFile(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : 0), 0666);
    if (fd < 0) return -1;
    // Emptied only once known to be a file.
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Opens a regular file for reading. A FIFO would block the open (and its reader) until
// someone writes, and a device such as /dev/zero never ends: both are refused.
int SysOpenRead(const std::string& path) {
    RIVENOR_INJECT(FsCall::OpenRead, path);
    const int fd = posix::OpenLong(AT_FDCWD, path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (fcntl(fd, F_SETFL, 0) != 0) {
        error = errno;
    }
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

ssize_t SysWrite(int fd, const char* data, std::size_t size, const std::string& path) {
    RIVENOR_INJECT(FsCall::Write, path);
    return write(fd, data, size);
}

int SysSync(int fd, const std::string& path) {
    RIVENOR_INJECT(FsCall::Sync, path);
    return fsync(fd);
}

int SysReplace(const std::string& from, const std::string& to) {
    RIVENOR_INJECT(FsCall::Replace, to);
    return rename(from.c_str(), to.c_str());
}

// ---- helpers ----

FsResult LastError() { return FsResult::Failure(errno); }

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

std::string_view BaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FsResult WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written = SysWrite(fd, bytes.data(), bytes.size(), path);
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return FsResult::Success();
}

// Texts from this size on are copied into the file through a mapping, where the file
// system can reserve their space first.
constexpr std::size_t kMappedFromBytes = std::size_t{1} << 20;

// Makes the pieces in the new, empty file `fd` through a shared mapping, the threads
// taking runs of whole pieces of about equal bytes: the file's pages are then taken on
// every thread at once, where write() takes them one call at a time under the file's
// lock. Done only once the space is reserved, so that no store into the mapping can fail
// for want of it. False, with nothing written, where the file system cannot do that (the
// caller then writes the pieces).
bool MakeMapped(int fd, std::span<const std::size_t> sizes, const PieceMaker& make,
                std::size_t total, unsigned threads) {
    if (fallocate(fd, 0, 0, static_cast<off_t>(total)) != 0) return false;
    void* mapped = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        (void)ftruncate(fd, 0);
        return false;
    }
    char* const file = static_cast<char*>(mapped);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto makeRun = [&](std::size_t firstPiece, std::size_t endPiece, std::size_t from) {
        std::size_t at = from;
        for (std::size_t i = firstPiece; i < endPiece; ++i) at += sizes[i];
        // The run's pages taken in one call rather than a fault each, which costs more in a VM.
        // Kernels before 5.14 refuse it, and the stores then fault the pages in.
        const std::size_t start = from / page * page;
        if (at > start) (void)madvise(file + start, at - start, MADV_POPULATE_WRITE);
        at = from;
        for (std::size_t i = firstPiece; i < endPiece; ++i) {
            if (sizes[i] != 0) make(i, file + at);
            at += sizes[i];
        }
        // The run's pages leave the mapping here, on this thread; they stay in the file.
        const std::size_t first = (from + page - 1) / page * page;
        const std::size_t last = at == total ? total : at / page * page;
        if (last > first) (void)madvise(file + first, last - first, MADV_DONTNEED);
    };
    constexpr unsigned kMostThreads = 4;
    const std::size_t count =
        std::clamp<std::size_t>(std::min(threads, kMostThreads), 1, total / kMappedFromBytes + 1);
    const std::size_t share = (total + count - 1) / count;
    std::vector<std::thread> helpers;
    std::size_t piece = 0;
    std::size_t at = 0;
    for (std::size_t run = 0; run < count && piece < sizes.size(); ++run) {
        const std::size_t firstPiece = piece;
        const std::size_t from = at;
        while (piece < sizes.size() && (at < (run + 1) * share || run + 1 == count)) {
            at += sizes[piece++];
        }
        if (piece == sizes.size() || run + 1 == count) {
            makeRun(firstPiece, piece, from);
        } else {
            helpers.emplace_back(makeRun, firstPiece, piece, from);
        }
    }
    for (std::thread& helper : helpers) helper.join();
    munmap(mapped, total);
    return true;
}

// Makes the pieces into one buffer of bounded size and writes it each time it fills.
FsResult WriteMade(int fd, std::span<const std::size_t> sizes, const PieceMaker& make,
                   const std::string& path) {
    std::string buffer;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!buffer.empty() && buffer.size() + sizes[i] > kMappedFromBytes) {
            if (const FsResult written = WriteAll(fd, buffer, path); !written) return written;
            buffer.clear();
        }
        const std::size_t at = buffer.size();
        buffer.resize(at + sizes[i]);
        if (sizes[i] != 0) make(i, buffer.data() + at);
    }
    return WriteAll(fd, buffer, path);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// "*" and "*.*" match every name; "*.ext" matches names ending with "." + ext, ignoring
// case. Anything else is matched literally, ignoring case.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    if (pattern == u"*" || pattern == u"*.*") return true;
    if (pattern.size() >= 2 && pattern.substr(0, 2) == u"*.") {
        return name.size() > pattern.size() - 1 && EndsWithIgnoringCase(name, pattern.substr(1));
    }
    return EqualsIgnoringCase(name, pattern);
}

}  // namespace

namespace posix {

std::uint32_t EntryAttributes(int dirFd, const char* name, unsigned char type) {
    std::uint32_t attributes = IsHiddenName(name) ? kAttributeHidden : 0;
    if (type == DT_LNK) {
        attributes |= kAttributeReparsePoint;
        struct stat target;
        type = fstatat(dirFd, name, &target, 0) != 0 ? DT_UNKNOWN
               : S_ISDIR(target.st_mode)             ? DT_DIR
               : S_ISREG(target.st_mode)             ? DT_REG
                                                     : DT_UNKNOWN;
        if (type == DT_UNKNOWN) return attributes | kAttributeSystem;
    } else if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) return EntryAttributes(dirFd, name, DT_LNK);
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
    }
    if (type == DT_DIR) return attributes | kAttributeDirectory;
    if (type != DT_REG) return attributes | kAttributeSystem;
    return attributes != 0 ? attributes : kAttributeNormal;
}

}  // namespace posix

char16_t PathSeparator() { return u'/'; }
std::u16string_view PathSeparatorString() { return u"/"; }

bool NameIsValidHere(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

bool RenameHides(std::u16string_view oldName, std::u16string_view newName) {
    return newName.starts_with(u'.') && !oldName.starts_with(u'.');
}

namespace {

FsResult ReadFolder(const std::u16string& folder, LinkedFolder linked,
                    const NumberedEntryCallback& onEntry) {
    const std::string native = NativePath(folder);
    DirHandle dir(SysOpenDir(native.empty() ? "/" : native, linked));
    if (!dir) return LastError();
    const int fd = dirfd(dir.get());
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsDotOrDotDot(entry->d_name)) {
            onEntry(FromNative(entry->d_name),
                    posix::EntryAttributes(fd, entry->d_name, entry->d_type),
                    static_cast<std::uint64_t>(entry->d_ino));
        }
        errno = 0;
    }
    return errno != 0 ? LastError() : FsResult::Success();
}

}  // namespace

FsResult EnumerateFolder(const std::u16string& folder, const EntryCallback& onEntry,
                         LinkedFolder linked) {
    return ReadFolder(folder, linked,
                      [&](std::u16string_view name, std::uint32_t attributes, std::uint64_t) {
                          onEntry(name, attributes);
                      });
}

FsResult EnumerateFolderNumbered(const std::u16string& folder,
                                 const NumberedEntryCallback& onEntry) {
    return ReadFolder(folder, LinkedFolder::Follow, onEntry);
}

FsResult ListNormalFiles(const std::u16string& folder, std::u16string_view pattern,
                         std::vector<std::u16string>& names) {
    return EnumerateFolder(folder, [&](std::u16string_view name, std::uint32_t attributes) {
        constexpr std::uint32_t excluded =
            kAttributeHidden | kAttributeSystem | kAttributeDirectory;
        if ((attributes & excluded) == 0 && MatchesPattern(name, pattern)) {
            names.emplace_back(name);
        }
    });
}

FsResult RenameNoReplace(const std::u16string& from, const std::u16string& to) {
    const std::string nativeFrom = NativePath(from);
    const std::string nativeTo = NativePath(to);
    posix::RenameWay way;  // one call learns nothing for the next
    return posix::RenameNoReplaceAt({AT_FDCWD, nativeFrom.c_str()}, {AT_FDCWD, nativeTo.c_str()},
                                    nativeFrom, nativeTo, way);
}

std::size_t MaxNameLength(const std::u16string& folder) {
    constexpr std::size_t kCommonLimit = 255;
    errno = 0;
    const long limit = ::pathconf(NativePath(folder).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kCommonLimit;
}

std::size_t NameLength(std::u16string_view name) {
    // UTF-8 bytes; an escaped undecodable byte is one byte again on disk.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                   name[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

namespace {

// stat or lstat of a path of any length.
bool StatOf(const std::string& native, struct stat& st, int flags) {
    const posix::LongAt at(native);
    return at.ok() && fstatat(at.at().dir, at.at().name, &st, flags) == 0;
}

}  // namespace

bool NormalFileExists(const std::u16string& path) {
    const std::string native = NativePath(path);
    struct stat st;
    return !IsHiddenName(BaseName(native)) && StatOf(native, st, 0) && S_ISREG(st.st_mode);
}

bool PathExists(const std::u16string& path) {
    struct stat st;
    return StatOf(NativePath(path), st, AT_SYMLINK_NOFOLLOW);
}

bool IsFolder(const std::u16string& path) {
    struct stat st;
    return StatOf(NativePath(path), st, 0) && S_ISDIR(st.st_mode);
}

FsResult DeleteFile(const std::u16string& path) {
    return SysUnlink(NativePath(path)) == 0 ? FsResult::Success() : LastError();
}

FsResult ProbeFolderChanges(const std::u16string& folder) {
    const std::string native = NativePath(folder);
    // The kernel answers for the caller's rights, a read-only mount (EROFS) and an
    // immutable folder (EPERM, even for root).
    return access(native.empty() ? "/" : native.c_str(), W_OK | X_OK) == 0 ? FsResult::Success()
                                                                           : LastError();
}

namespace {

std::u16string ParentFolder(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? u"./" : path.substr(0, slash + 1);
}

}  // namespace

FsResult ProbeDelete(const std::u16string& path) {
    const std::string native = NativePath(path);
    if (const int injected = InjectedFault(FsCall::Unlink, native)) {
        return FsResult::Failure(injected);
    }
    const std::u16string folder = ParentFolder(path);
    if (const FsResult changes = ProbeFolderChanges(folder); !changes.ok()) return changes;
    struct stat file {
    }, parent{};
    if (lstat(native.c_str(), &file) != 0) return LastError();
    // A sticky folder (/tmp) lets only the owners of the file or the folder delete it.
    const uid_t me = geteuid();
    if (stat(NativePath(folder).c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) != 0 &&
        me != 0 && me != file.st_uid && me != parent.st_uid) {
        return FsResult::Failure(EPERM);
    }
#ifdef __linux__
    // An immutable or append-only file cannot be deleted, whoever asks.
    if (S_ISREG(file.st_mode)) {
        const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            int flags = 0;
            const bool read = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
            close(fd);
            if (read && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
                return FsResult::Failure(EPERM);
            }
        }
    }
#endif
    return FsResult::Success();
}

FsResult ProbeCreate(const std::u16string& path) {
    if (const int injected = InjectedFault(FsCall::CreateFile, NativePath(path))) {
        return FsResult::Failure(injected);
    }
    return ProbeFolderChanges(ParentFolder(path));
}

FsResult ReadWholeFile(const std::u16string& path, std::string& bytes) {
    const std::string native = NativePath(path);
    const int fd = SysOpenRead(native);
    if (fd < 0) return LastError();
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const FsResult result = got < 0 ? LastError() : FsResult::Success();
            close(fd);
            return result;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

namespace {

// Writes a new file beside `path` through `write` and moves it over `path` once it is
// whole (only to a free name unless `replace`); on failure `path` is unchanged and the
// new file is gone.
FsResult ReplaceWith(const std::u16string& path,
                     const std::function<FsResult(int fd, const std::string& temporary)>& write,
                     bool replace = true) {
    const std::string native = NativePath(path);
    const std::size_t slash = native.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
    // What killed writes of this file left is removed first: it may be as large as the
    // new file, on a disk that has no room for both.
    posix::RemoveLeftTemporaries(native);
    std::string temporary;
    const int fd = posix::CreateLockedTemporary(native, temporary);
    if (fd < 0) return LastError();

    struct stat old;
    const bool replacing = replace && stat(native.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t umaskNow = umask(0);
    umask(umaskNow);
    fchmod(fd, replacing ? old.st_mode & 07777 : 0666 & ~umaskNow);
    FsResult result = write(fd, temporary);
    // The flush to disk guards the old contents: without it a crash soon after the move
    // could leave an empty file where the old one was. A new file has nothing to lose.
    if (result && replacing && SysSync(fd, temporary) != 0) result = LastError();
    if (close(fd) != 0 && result) result = LastError();
    if (result && replace && SysReplace(temporary, native) != 0) result = LastError();
    if (result && !replace) {
        posix::RenameWay way;
        result = posix::RenameNoReplaceAt({AT_FDCWD, temporary.c_str()}, {AT_FDCWD, native.c_str()},
                                          temporary, native, way);
        if (result.error == EEXIST) result = FsResult::Failure(kFileAlreadyExists);
    }
    if (!result) {
        unlink(temporary.c_str());
        return result;
    }
    // Make the new name itself durable; a failure here loses nothing.
    if (!replacing) return FsResult::Success();
    if (const int dirFd =
            open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return FsResult::Success();
}

// The pieces written to a temporary file, then moved to `path` (over it if `replace`).
FsResult WritePieces(const std::u16string& path, std::span<const std::size_t> sizes,
                     const PieceMaker& make, bool replace, unsigned threads) {
    return ReplaceWith(
        path,
        [&](int fd, const std::string& temporary) {
            std::size_t total = 0;
            for (const std::size_t size : sizes) total += size;
            if (total < kMappedFromBytes) return WriteMade(fd, sizes, make, temporary);
            if (const int injected = InjectedFault(FsCall::Write, temporary); injected != 0) {
                return FsResult::Failure(injected);
            }
            if (!MakeMapped(fd, sizes, make, total, threads)) {
                return WriteMade(fd, sizes, make, temporary);
            }
            return FsResult::Success();
        },
        replace);
}

}  // namespace

FsResult ReplaceFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                             const PieceMaker& make, unsigned threads) {
    return WritePieces(path, sizes, make, true, threads);
}

FsResult CreateFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                            const PieceMaker& make, unsigned threads) {
    return WritePieces(path, sizes, make, false, threads);
}

TextFileWriter::~TextFileWriter() {
    // Nobody is left to hear of a failed close; a writer that cares closes first.
    (void)Close();
}

FsResult TextFileWriter::Create(const std::u16string& path, Mode mode) {
    // The file held before is done with; its writer had the chance to close it.
    (void)Close();
    nativePath_ = NativePath(path);
    const int fd = SysCreate(nativePath_, mode == Mode::New);
    if (fd < 0) return LastError();
    handle_ = fd;
    return FsResult::Success();
}

FsResult TextFileWriter::WriteLine(std::u16string_view line) {
    if (!IsOpen()) return FsResult::Failure(EBADF);
    std::string bytes = ToSystemCodePage(line);
    bytes += "\r\n";
    return WriteAll(static_cast<int>(handle_), bytes, nativePath_);
}

FsResult TextFileWriter::Close() {
    if (!IsOpen()) return FsResult::Success();
    const int fd = static_cast<int>(handle_);
    handle_ = kClosed;
    return close(fd) == 0 ? FsResult::Success() : LastError();
}

}  // namespace rivenor::platform
