#include "platform/file_identity.h"

#include "common/strings.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

FsResult GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
    // Attribute access only, and the entry itself: a link is not followed, a folder opens.
    win32::ScopedHandle entry(
        CreateFileW(win32::ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry.valid()) return win32::LastError();
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(entry.get(), &info)) return win32::LastError();
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return FsResult::Success();
}

std::u16string FolderNameKey(std::u16string_view name) {
    std::u16string key;
    FolderNameKey(name, key);
    return key;
}

std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch) {
    scratch.assign(name);
    for (char16_t& c : scratch) c = FoldCase(c);
    return scratch;
}

// MoveFileExW treats a rename onto the very same name as done.
bool RenameToOwnNameSucceeds() { return true; }

}  // namespace rivenor::platform
