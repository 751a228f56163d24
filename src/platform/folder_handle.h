#pragma once
// One folder, opened once, whose entries are then renamed and looked at by name alone.
// A run over thousands of files then costs one lookup of a single name per call instead
// of a walk along the whole path (POSIX: calls relative to the folder's descriptor).
// Each call does what the full-path call of file_system.h / file_identity.h does on
// folder + name, and goes through the same fault seam with that full path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/fs_result.h"

namespace rivenor::platform {

// Names turned once into the form the system takes, for the calls of a batch: a loop of
// calls then reads one compact buffer and nothing else.
class NativeNames {
public:
    void Clear();
    // Appends `name`; it is then number Count() - 1.
    void Add(std::u16string_view name);
    std::size_t Count() const { return starts_.size(); }

private:
    friend class FolderHandle;
    std::string bytes_;     // POSIX: each name's bytes, then a NUL
    std::u16string units_;  // Windows: each name's units, then a NUL
    std::vector<std::size_t> starts_;
};

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // `folder` with or without its trailing separator. Should the folder not open, the
    // calls below still work, through full paths (and fail as those would).
    FsResult Open(const std::u16string& folder);
    void Close();
    bool IsOpen() const { return handle_ != kClosed; }

    // RenameNoReplace(folder + name, folder + newName).
    FsResult RenameNoReplace(std::u16string_view name, std::u16string_view newName);
    // GetFileIdentity(folder + name): the entry itself, a link is not followed.
    FsResult Identity(std::u16string_view name, FileIdentity& identity);

    // The same with names of `names`, by number.
    FsResult RenameNoReplace(const NativeNames& names, std::size_t name, std::size_t newName);
    FsResult Identity(const NativeNames& names, std::size_t name, FileIdentity& identity);

    // Names differing only in case are one entry in this folder (FolderFoldsCase): a
    // rename that changes only the case then finds its own file under the new name.
    void SetFoldsCase(bool foldsCase) { foldsCase_ = foldsCase; }
    // Names that a rename's fallback made and could not remove again (the volume refused
    // the removal): empty files, or second names of a file.
    std::vector<std::u16string> LeftBehind() const;

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
    std::u16string folder_;  // with its trailing separator
    std::string native_;     // the same in the platform's encoding, where it has one
    NativeNames scratch_;    // the names of a call by UTF-16 name
    bool foldsCase_ = false;
    // POSIX: how the folder's volume takes renames that never replace, as learned so far.
    std::uint8_t renameWay_ = 0;
    std::vector<std::string> leftBehind_;
};

}  // namespace rivenor::platform
