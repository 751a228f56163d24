// The rename that never replaces, on every volume a desktop meets. The kernel's no-replace
// flag where the volume has it; a hard link where links work and keep the file's identity
// (NFS, 9p, some FUSE); and where neither is there (exFAT and FAT through FUSE, sshfs and
// unionfs whose links carry numbers of their own), a reservation: the new name is created
// exclusively, so nobody else can take it, and the file is then renamed over that empty
// file of ours. A check of the name followed by a plain rename would let a file created
// in between be replaced; the reservation leaves no such gap to anyone who creates files
// as programs do (exclusively, or by opening a name for writing: that writes into our
// reservation, which is then seen to be no longer empty and left to them).

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/posix/at_calls.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform::posix {

namespace {

// ---- the seam ----

int SysRename2(AtName from, AtName to, std::string_view seam) {
    RIVENOR_INJECT(FsCall::Rename, seam);
    return renameat2(from.dir, from.name, to.dir, to.name, RENAME_NOREPLACE);
}

int SysLink(AtName from, AtName to, std::string_view seam) {
    RIVENOR_INJECT(FsCall::Link, seam);
    return linkat(from.dir, from.name, to.dir, to.name, 0);
}

int SysUnlinkAt(AtName path, std::string_view seam) {
    RIVENOR_INJECT(FsCall::Unlink, seam);
    return unlinkat(path.dir, path.name, 0);
}

// Mode 0: a program that is not root cannot open the reservation for writing meanwhile.
int SysReserve(AtName to, std::string_view seam) {
    RIVENOR_INJECT(FsCall::Reserve, seam);
    return openat(to.dir, to.name,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
}

// Renames over the reservation open as `reserved` (or, with -1, over the entry that a
// change of case leaves the same). A reservation someone has written into is theirs now.
int SysRenameOver(AtName from, AtName to, int reserved, std::string_view seam) {
    RIVENOR_INJECT(FsCall::RenameOver, seam);
    struct stat now;
    if (reserved >= 0 && (fstat(reserved, &now) != 0 || now.st_size != 0)) {
        errno = EEXIST;
        return -1;
    }
    return renameat(from.dir, from.name, to.dir, to.name);
}

// ---- helpers ----

FsResult LastError() { return FsResult::Failure(errno); }

bool FlagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The volume makes no hard links at all (exFAT, FAT: EPERM), as opposed to this one file
// having too many.
bool LinksRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CaseVariants(const char* a, const char* b) {
    const std::string_view left = a;
    const std::string_view right = b;
    return left != right && EqualsIgnoringCase(FromNative(left), FromNative(right));
}

// Removes the name `to` only while it is still the empty reservation `reserved`.
void DropReservation(AtName to, const struct stat& reserved, std::string_view seam,
                     RenameWay& way) {
    struct stat now;
    if (fstatat(to.dir, to.name, &now, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone already
    if (!S_ISREG(now.st_mode) || now.st_size != 0 || !SameEntry(now, reserved)) return;  // theirs
    if (SysUnlinkAt(to, seam) != 0) way.leftBehind.emplace_back(to.name);
}

FsResult OverReservation(AtName from, AtName to, std::string_view seamFrom, std::string_view seamTo,
                         RenameWay& way) {
    const int fd = SysReserve(to, seamFrom);
    if (fd < 0) return LastError();  // EEXIST: the name is taken
    struct stat reserved;
    if (fstat(fd, &reserved) != 0) {
        const FsResult failed = LastError();
        close(fd);
        if (SysUnlinkAt(to, seamTo) != 0) way.leftBehind.emplace_back(to.name);
        return failed;
    }
    if (SysRenameOver(from, to, fd, seamFrom) != 0) {
        const FsResult failed = LastError();
        DropReservation(to, reserved, seamTo, way);
        close(fd);
        return failed;
    }
    close(fd);
    // The old name must be gone. Where it is not, the volume did nothing (two names of one
    // file) or someone made a new file there meanwhile; only in the first case is the new
    // name still our empty reservation.
    struct stat old;
    if (fstatat(from.dir, from.name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        struct stat now;
        if (fstatat(to.dir, to.name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(now, reserved)) {
            DropReservation(to, reserved, seamTo, way);
            return FsResult::Failure(EAGAIN);
        }
    }
    return FsResult::Success();
}

enum class Linked { Done, Failed, TryReservation };

// Links `from` under the new name (which a link can never replace), makes sure the new
// name is the very file meant, and only then drops the old name.
Linked ByLink(AtName from, AtName to, const struct stat& before, std::string_view seamFrom,
              std::string_view seamTo, RenameWay& way, FsResult& result) {
    if (SysLink(from, to, seamFrom) != 0) {
        if (LinksRefused(errno)) way.kind = RenameWay::Kind::Reservation;
        if (LinksRefused(errno) || errno == EMLINK) return Linked::TryReservation;
        result = LastError();
        return Linked::Failed;
    }
    struct stat linked;
    if (fstatat(to.dir, to.name, &linked, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(linked, before)) {
        // The volume numbers a link apart from its file (sshfs, unionfs), or someone swapped
        // the names: the new name is our doing either way and goes again. Links cannot be
        // checked here, so the reservation takes over.
        if (SysUnlinkAt(to, seamTo) != 0) {
            result = LastError();
            way.leftBehind.emplace_back(to.name);
            return Linked::Failed;
        }
        way.kind = RenameWay::Kind::Reservation;
        return Linked::TryReservation;
    }
    if (SysUnlinkAt(from, seamFrom) != 0) {
        result = LastError();
        if (unlinkat(to.dir, to.name, 0) != 0) way.leftBehind.emplace_back(to.name);
        return Linked::Failed;
    }
    result = FsResult::Success();
    return Linked::Done;
}

// Where names differing only in case are one entry, a change of case cannot replace
// another file: the entry the new spelling finds is the file's own.
FsResult CaseOnly(AtName from, AtName to, std::string_view seamFrom) {
    return SysRenameOver(from, to, -1, seamFrom) == 0 ? FsResult::Success() : LastError();
}

}  // namespace

FsResult RenameNoReplaceAt(AtName from, AtName to, std::string_view seamFrom,
                           std::string_view seamTo, RenameWay& way) {
    const bool caseOnly = way.foldsCase && CaseVariants(from.name, to.name);
    if (way.kind == RenameWay::Kind::Flag) {
        if (SysRename2(from, to, seamFrom) == 0) return FsResult::Success();
        if (caseOnly && errno == EEXIST) return CaseOnly(from, to, seamFrom);
        if (!FlagRefused(errno)) return LastError();
        way.kind = RenameWay::Kind::Link;
    }
    if (caseOnly) return CaseOnly(from, to, seamFrom);
    if (way.kind == RenameWay::Kind::Link) {
        struct stat before;
        if (fstatat(from.dir, from.name, &before, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
        // Only a regular file is linked; anything else goes over a reservation.
        if (S_ISREG(before.st_mode)) {
            FsResult result;
            if (ByLink(from, to, before, seamFrom, seamTo, way, result) != Linked::TryReservation) {
                return result;
            }
        }
    }
    return OverReservation(from, to, seamFrom, seamTo, way);
}

}  // namespace rivenor::platform::posix
