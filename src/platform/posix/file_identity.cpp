/*
 * Tells whether a file or folder is still the one seen before, and whether a folder ignores case
 * in names. Identities come from one status call each, reached through LongAt so that long paths
 * work too, and carry times as nanoseconds since 1970 in one integer. Whether the numbers can be
 * relied on is judged apart, from the kind of volume. The case question is settled by looking
 * listed names up under another spelling, with the volume's kind as the fallback; its answer has
 * the form the last FolderNameKey takes as foldsCase.
 */
#include "platform/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/posix/at_calls.h"
#include "platform/posix/long_path.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

FsResult GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
    const posix::LongAt at(posix::NativePath(path));
    if (!at.ok()) return FsResult::Failure(at.error());
    return posix::FileIdentityAt(at.at(), identity);
}

// A symbolic link is described itself, not its target, so replacing a link changes the identity
// even when both links lead to the same file. On failure identity is left as it was.
FsResult posix::FileIdentityAt(AtName entry, FileIdentity& identity) {
    struct stat status;
    if (fstatat(entry.dir, entry.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return FsResult::Failure(errno);
    }
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.file = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    // Seconds and nanoseconds are joined into one number: 5 s and 20 ns give 5000000020.
    identity.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return FsResult::Success();
}

// True once the write is more than three seconds old by the system clock. Written at 10 s and
// asked at 13 s it is still false, as it is for a time in the future, where the difference is
// negative. A clock that cannot be read counts as not settled.
bool LastWriteSettled(std::int64_t modified) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const std::int64_t nanoseconds =
        static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nanoseconds - modified > 3 * std::int64_t{1000000000};
}

bool IdentityIsReliable(const std::u16string& folder) {
    const std::string native = folder.empty() ? std::string(".") : posix::NativePath(folder);
    struct statfs volume;
    std::string kind;
    // A failed look-up leaves kind empty, just as a volume type not listed here does.
    if (posix::StatFsLong(native, volume) == 0) {
        switch (static_cast<unsigned long>(volume.f_type)) {
            case 0x4d44:
                kind = "vfat";
                break;
            case 0x2011BAB0:
                kind = "exfat";
                break;
            case 0x65735546:
                kind = "fuse";
                break;
            default:
                break;
        }
    }
    if (ReadHooksInstalled()) AlterFileSystemName(native, kind);
    return FileSystemKeepsNumbers(kind);
}

FsResult GetFolderIdentity(const std::u16string& folder, FolderIdentity& identity) {
    struct statx status;
    const std::string native = posix::NativePath(folder);
    // The unique mount number (Linux 6.8) is never given again; the older one is reused.
    constexpr unsigned kUniqueMountId = 0x4000;  // STATX_MNT_ID_UNIQUE
    const posix::LongAt at(native);
    if (!at.ok()) return FsResult::Failure(at.error());
    // No AT_SYMLINK_NOFOLLOW here, unlike for files: a link to a folder yields the identity of the
    // folder it leads to. Kernels that do not know the unique mount bit leave it out of stx_mask
    // instead of failing.
    if (statx(at.at().dir, at.at().name, AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MNT_ID | kUniqueMountId, &status) != 0) {
        return FsResult::Failure(errno);
    }
    if (!S_ISDIR(status.stx_mode)) return FsResult::Failure(ENOTDIR);
    // statx gives the device in two halves; makedev packs them into the form st_dev has.
    identity.device =
        static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor));
    identity.file = status.stx_ino;
    // 0 stands for a creation time the file system does not report, so two zeros do not show that
    // the folders are the same.
    identity.created = (status.stx_mask & STATX_BTIME) == 0
                           ? 0
                           : static_cast<std::int64_t>(status.stx_btime.tv_sec) * 1000000000 +
                                 static_cast<std::int64_t>(status.stx_btime.tv_nsec);
    struct statfs volume;
    // Filled in for FUSE volumes only and 0 elsewhere. Either bit in stx_mask means stx_mnt_id was
    // set.
    identity.mount = (status.stx_mask & (STATX_MNT_ID | kUniqueMountId)) != 0 &&
                             posix::StatFsLong(native, volume) == 0 &&
                             volume.f_type == 0x65735546  // FUSE
                         ? status.stx_mnt_id
                         : 0;
    return FsResult::Success();
}

// The name is its own key, so names that differ only in case stay apart.
std::u16string FolderNameKey(std::u16string_view name) { return std::u16string(name); }

// The result views the caller's name and must not outlive it; the scratch string stays untouched.
std::u16string_view FolderNameKey(std::u16string_view name, std::u16string&) { return name; }

// The result views either name or scratch, so it holds only while both live and until scratch is
// next changed. Folding goes one UTF-16 unit at a time, which keeps the length.
std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch,
                                  bool foldsCase) {
    if (!foldsCase) return name;
    scratch.assign(name);
    for (char16_t& c : scratch) c = FoldCase(c);
    return scratch;
}

namespace {

constexpr long kFuseMagic = 0x65735546;

// Volumes whose kind compares names ignoring case: FAT, exFAT, SMB.
bool FoldingKind(const std::string& folder) {
    struct statfs volume;
    if (posix::StatFsLong(folder, volume) != 0) return false;
    // The cast matters where f_type is a signed 32-bit word: 0xFF534D42 would be negative there
    // and match no case.
    switch (static_cast<unsigned long>(volume.f_type)) {
        case 0x4d44:      // FAT
        case 0x2011BAB0:  // exFAT
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
            return true;
        default:
            return false;
    }
}

// `name` with its first ASCII letter in the other case; empty without one.
std::u16string OtherSpelling(std::u16string_view name) {
    std::u16string other(name);
    for (char16_t& c : other) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            // Bit 0x20 is all that separates the two cases of an ASCII letter: 0x61 becomes 0x41,
            // so "7zip" turns into "7Zip".
            c = static_cast<char16_t>(c ^ 0x20);
            return other;
        }
    }
    return {};
}

// Folds and Exact end the search; Unsure lets the next listed name be tried.
enum class Probe { Folds, Exact, Unsure };

// Looks `name` up under its other spelling. FUSE may number the two spellings of one file
// apart, so the entry found is compared by kind, size and last write (and by number where
// the volume is no FUSE one): a file that someone made under that spelling meanwhile
// leaves the answer open.
Probe ProbeName(int dir, std::u16string_view name, const std::u16string& other, bool fuse) {
    struct stat own, found;
    if (fstatat(dir, posix::NativePath(name).c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
        // The listed name may have gone since the listing, and then its other spelling proves
        // nothing.
        return Probe::Unsure;
    }
    if (fstatat(dir, posix::NativePath(other).c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only ENOENT shows that the other spelling names nothing; an error such as EACCES says
        // nothing about case.
        return errno == ENOENT ? Probe::Exact : Probe::Unsure;
    }
    const bool same = (own.st_mode & S_IFMT) == (found.st_mode & S_IFMT) &&
                      own.st_size == found.st_size && own.st_mtim.tv_sec == found.st_mtim.tv_sec &&
                      own.st_mtim.tv_nsec == found.st_mtim.tv_nsec &&
                      (fuse || (own.st_dev == found.st_dev && own.st_ino == found.st_ino));
    return same ? Probe::Folds : Probe::Unsure;
}

}  // namespace

bool FolderFoldsCase(const std::u16string& folder, const std::vector<std::u16string>& listed) {
    const std::string native = folder.empty() ? std::string(".") : posix::NativePath(folder);
    // O_PATH needs no read permission on the folder, and the descriptor keeps all probes in the
    // same folder even if its path is renamed meanwhile.
    const int dir = posix::OpenLong(AT_FDCWD, native, O_PATH | O_DIRECTORY);
    if (dir < 0) return FoldingKind(native);
    struct statfs volume;
    const bool fuse = fstatfs(dir, &volume) == 0 && volume.f_type == kFuseMagic;
    // One look-up mostly settles it; a few more where names are being made meanwhile.
    int tries = 0;
    Probe answer = Probe::Unsure;
    for (std::size_t i = 0; i < listed.size() && tries < 4 && answer == Probe::Unsure; ++i) {
        const std::u16string other = OtherSpelling(listed[i]);
        // Names without an ASCII letter have no other spelling to try. Where both spellings are
        // listed, the look-up would find the second entry rather than show how the folder compares
        // names.
        if (other.empty() || std::find(listed.begin(), listed.end(), other) != listed.end())
            continue;
        // Only names really looked up count towards the four, so a long run of names like "123"
        // does not use up the tries.
        ++tries;
        answer = ProbeName(dir, listed[i], other, fuse);
    }
    close(dir);
    // An empty listing, or one with no usable name, also ends here as Unsure and is judged by the
    // volume's kind.
    return answer == Probe::Unsure ? FoldingKind(native) : answer == Probe::Folds;
}

}  // namespace rivenor::platform
