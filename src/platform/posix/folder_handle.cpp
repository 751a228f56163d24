// The folder as an O_PATH descriptor: renames and identities go relative to it, so each
// call looks up one name, not the whole path.

#include "platform/folder_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/posix/at_calls.h"
#include "platform/posix/long_path.h"
#include "platform/posix/native_path.h"

namespace rivenor::platform {

void NativeNames::Clear() {
    bytes_.clear();
    starts_.clear();
}

void NativeNames::Add(std::u16string_view name) {
    starts_.push_back(bytes_.size());
    bytes_ += posix::NativePath(name);
    bytes_ += '\0';
}

FolderHandle::~FolderHandle() { Close(); }

FsResult FolderHandle::Open(const std::u16string& folder) {
    Close();
    folder_ = folder;
    // Empty stays empty: names then stand on their own, as folder + name do.
    if (!folder_.empty()) folder_ = WithTrailingSeparator(std::move(folder_));
    native_ = posix::NativePath(folder_);
    if (native_.empty()) return FsResult::Success();  // nothing to open: plain names
    const int fd = posix::OpenLong(AT_FDCWD, native_, O_PATH | O_DIRECTORY);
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
    scratch_.Clear();
    scratch_.Add(name);
    scratch_.Add(newName);
    return RenameNoReplace(scratch_, 0, 1);
}

FsResult FolderHandle::Identity(std::u16string_view name, FileIdentity& identity) {
    scratch_.Clear();
    scratch_.Add(name);
    return Identity(scratch_, 0, identity);
}

FsResult FolderHandle::RenameNoReplace(const NativeNames& names, std::size_t name,
                                       std::size_t newName) {
    const char* from = names.bytes_.data() + names.starts_[name];
    const char* to = names.bytes_.data() + names.starts_[newName];
    // An empty name stands for the folder itself, as in folder + name.
    // What the volume refused once, the rest of the run does not ask again.
    posix::RenameWay way;
    way.kind = static_cast<posix::RenameWay::Kind>(renameWay_);
    way.foldsCase = foldsCase_;
    way.leftBehind = std::move(leftBehind_);
    FsResult result;
    if (!IsOpen() || *from == '\0' || *to == '\0') {
        const std::string fullFrom = native_ + from;
        const std::string fullTo = native_ + to;
        result = posix::RenameNoReplaceAt({AT_FDCWD, fullFrom.c_str()}, {AT_FDCWD, fullTo.c_str()},
                                          fullFrom, fullTo, way);
    } else {
        const int dir = static_cast<int>(handle_);
        // The seam is shown full paths, as for the full-path call; only a test pays for them.
        const bool seam = FaultHookInstalled();
        result =
            posix::RenameNoReplaceAt({dir, from}, {dir, to}, seam ? native_ + from : std::string(),
                                     seam ? native_ + to : std::string(), way);
    }
    renameWay_ = static_cast<std::uint8_t>(way.kind);
    leftBehind_ = std::move(way.leftBehind);
    return result;
}

std::vector<std::u16string> FolderHandle::LeftBehind() const {
    std::vector<std::u16string> names;
    for (const std::string& name : leftBehind_) {
        // A name given with the folder's path (the full-path form) is shown by name alone.
        const std::size_t slash = name.rfind('/');
        names.push_back(
            posix::FromNative(slash == std::string::npos ? name : name.substr(slash + 1)));
    }
    return names;
}

FsResult FolderHandle::Identity(const NativeNames& names, std::size_t name,
                                FileIdentity& identity) {
    const char* entry = names.bytes_.data() + names.starts_[name];
    const FsResult result =
        !IsOpen() || *entry == '\0'
            ? posix::FileIdentityAt({AT_FDCWD, (native_ + entry).c_str()}, identity)
            : posix::FileIdentityAt({static_cast<int>(handle_), entry}, identity);
    if (result.ok() && ReadHooksInstalled()) AlterFileNumber(native_ + entry, identity.file);
    return result;
}

}  // namespace rivenor::platform
