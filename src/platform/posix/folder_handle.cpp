// The folder as an O_PATH descriptor: renames and identities go relative to it, so each
// call looks up one name, not the whole path.

#include "platform/folder_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/posix/at_calls.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

FolderHandle::~FolderHandle() { Close(); }

FsResult FolderHandle::Open(const std::u16string& folder) {
    Close();
    folder_ = folder;
    // Empty stays empty: names then stand on their own, as folder + name do.
    if (!folder_.empty() && folder_.back() != u'/') folder_ += u'/';
    native_ = posix::NativePath(folder_);
    if (native_.empty()) return FsResult::Success();  // nothing to open: plain names
    const int fd = open(native_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FsResult::Failure(errno);
    handle_ = fd;
    return FsResult::Success();
}

void FolderHandle::Close() {
    if (!IsOpen()) return;
    close(static_cast<int>(handle_));
    handle_ = kClosed;
}

FsResult FolderHandle::RenameNoReplace(std::u16string_view name, std::u16string_view newName) {
    // An empty name would mean the folder itself to the full-path call.
    if (!IsOpen() || name.empty() || newName.empty()) {
        return platform::RenameNoReplace(folder_ + std::u16string(name),
                                         folder_ + std::u16string(newName));
    }
    name_ = posix::NativePath(name);
    newName_ = posix::NativePath(newName);
    const int dir = static_cast<int>(handle_);
    // The seam is shown the full path, as for the full-path call; only a test pays for it.
    const std::string seam = FaultHookInstalled() ? native_ + name_ : std::string();
    return posix::RenameNoReplaceAt({dir, name_.c_str()}, {dir, newName_.c_str()}, seam);
}

FsResult FolderHandle::Identity(std::u16string_view name, FileIdentity& identity) {
    if (!IsOpen() || name.empty()) return GetFileIdentity(folder_ + std::u16string(name), identity);
    name_ = posix::NativePath(name);
    return posix::FileIdentityAt({static_cast<int>(handle_), name_.c_str()}, identity);
}

}  // namespace rivenor::platform
