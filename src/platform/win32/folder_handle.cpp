// Windows has no call relative to an open folder among the ones we use: each call joins
// the folder and the name and goes through the full-path functions.

#include "platform/folder_handle.h"

#include "platform/file_system.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

void NativeNames::Clear() {
    units_.clear();
    starts_.clear();
}

void NativeNames::Add(std::u16string_view name) {
    starts_.push_back(units_.size());
    units_ += name;
    units_ += u'\0';
}

FolderHandle::~FolderHandle() { Close(); }

FsResult FolderHandle::Open(const std::u16string& folder) {
    Close();
    folder_ = folder;
    // Empty stays empty: names then stand on their own, as folder + name do.
    if (!folder_.empty() && folder_.back() != u'\\' && folder_.back() != u'/') folder_ += u'\\';
    if (!IsFolder(folder_)) return FsResult::Failure(ERROR_PATH_NOT_FOUND);
    handle_ = 0;  // nothing to hold open
    return FsResult::Success();
}

void FolderHandle::Close() { handle_ = kClosed; }

FsResult FolderHandle::RenameNoReplace(std::u16string_view name, std::u16string_view newName) {
    return platform::RenameNoReplace(folder_ + std::u16string(name),
                                     folder_ + std::u16string(newName));
}

// MoveFileExW never replaces without being asked to and makes nothing on the way.
std::vector<std::u16string> FolderHandle::LeftBehind() const { return {}; }

FsResult FolderHandle::Identity(std::u16string_view name, FileIdentity& identity) {
    const std::u16string path = folder_ + std::u16string(name);
    const FsResult result = GetFileIdentity(path, identity);
    if (result.ok() && ReadHooksInstalled()) AlterFileNumber(win32::SeamPath(path), identity.file);
    return result;
}

FsResult FolderHandle::RenameNoReplace(const NativeNames& names, std::size_t name,
                                       std::size_t newName) {
    return RenameNoReplace(std::u16string_view(names.units_.data() + names.starts_[name]),
                           std::u16string_view(names.units_.data() + names.starts_[newName]));
}

FsResult FolderHandle::Identity(const NativeNames& names, std::size_t name,
                                FileIdentity& identity) {
    return Identity(std::u16string_view(names.units_.data() + names.starts_[name]), identity);
}

}  // namespace rivenor::platform
