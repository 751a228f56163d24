#pragma once
// One folder, opened once, whose entries are then renamed and looked at by name alone.
// A run over thousands of files then costs one lookup of a single name per call instead
// of a walk along the whole path (POSIX: calls relative to the folder's descriptor).
// Each call does what the full-path call of file_system.h / file_identity.h does on
// folder + name, and goes through the same fault seam with that full path.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/fs_result.h"

namespace rivenor::platform {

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

  private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
    std::u16string folder_;       // with its trailing separator
    std::string native_;          // the same in the platform's encoding, where it has one
    std::string name_, newName_;  // reused from call to call
};

}  // namespace rivenor::platform
