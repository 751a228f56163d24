#pragma once
// How the file system tells files and names apart: an identity that a rename keeps (to
// find a renamed file again and to notice that it was changed since), and the form under
// which one folder compares names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_result.h"

namespace rivenor::platform {

struct FileIdentity {
    std::uint64_t device = 0;  // st_dev; the volume serial number on Windows
    std::uint64_t file = 0;    // st_ino; the file index on Windows
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // last write: ns since 1970 (POSIX), 100 ns since 1601 (Windows)

    // The same file, whatever happened to its contents.
    bool SameFile(const FileIdentity& other) const {
        return device == other.device && file == other.file;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the entry at `path` itself: a symbolic link is not followed.
FsResult GetFileIdentity(const std::u16string& path, FileIdentity& identity);
// Whether a last write of `modified` (FileIdentity's clock) lies far enough back that a
// write made now would show another value on any volume, however coarse its clock (the
// FAT family's counts in steps of 2 s). Not for a time in the future.
bool LastWriteSettled(std::int64_t modified);

// Whether the file numbers of `folder`'s volume last: a rename keeps a file's number, and
// so a renamed file is found again by it. Not on the FAT family (a longer name can move
// the file's entry, and the number with it) nor through FUSE (numbers may be given anew
// while mounted, and are with every mount). There, and for a file whose number is 0 (some
// SMB servers give every file that one), a file is known again by its name, size and last
// write instead. A volume that cannot be asked counts as keeping its numbers.
bool IdentityIsReliable(const std::u16string& folder);
// The same decision by the name of the volume's file system, as the platform reads it
// ("FAT32", "exFAT", "fuse"; empty when unknown). Names are compared ignoring case.
bool FileSystemKeepsNumbers(std::string_view fileSystem);
// What tells one folder from every other while it exists, however it is reached: its
// device and file number, and its creation time where the file system keeps one (a
// POSIX folder made after another was removed may be given the same number).
struct FolderIdentity {
    std::uint64_t device = 0;  // as FileIdentity
    std::uint64_t file = 0;
    std::int64_t created = 0;  // ns since 1970 (POSIX); 0: unknown, and always on Windows
    // Where the volume numbers its files anew with every mount (FUSE), the mount's own
    // number, which a remount changes; 0 where numbers last.
    std::uint64_t mount = 0;

    bool SameNumber(const FolderIdentity& other) const {
        return device == other.device && file == other.file;
    }
    // Whether both creation times are known, so that SameNumber and equal times tell one
    // folder for certain.
    bool BothCreated(const FolderIdentity& other) const {
        return created != 0 && other.created != 0;
    }
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder that `folder` leads to, links followed, so that what is kept
// per folder is found by any path to it.
FsResult GetFolderIdentity(const std::u16string& folder, FolderIdentity& identity);

// Two names of one folder stand for the same entry exactly when their keys are equal: the
// name itself on POSIX, its case-folded form on Windows.
std::u16string FolderNameKey(std::u16string_view name);
// The same without a new string, for lookups by the thousand: `name` itself where the
// platform compares names as they are, or else made in `scratch`, whose storage is reused.
std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch);

// Whether `folder` takes names differing only in case for one entry, as its volume does
// (exFAT, FAT, SMB shares, case-folding folders of ext4; always on Windows). Decided once
// per run, by looking up another spelling of a name in `listed` (the folder's entries)
// that is not listed itself; where no listed name has a letter, by the kind of volume.
bool FolderFoldsCase(const std::u16string& folder, const std::vector<std::u16string>& listed);
// The key of `name` in a folder that folds case (`foldsCase`) or compares names as they
// are. Windows folds case in every folder.
std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch,
                                  bool foldsCase);

}  // namespace rivenor::platform
