// The kind of a folder's volume, as the volume itself names its file system.

#include "platform/file_identity.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

bool IdentityIsReliable(const std::u16string& folder) {
    const std::wstring path = win32::ApiPath(folder);
    std::wstring root(path.size() + 2, L'\0');
    std::string kind;
    wchar_t name[MAX_PATH + 1] = {};
    if (GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) &&
        GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name,
                              MAX_PATH + 1)) {
        // File system names are plain ASCII ("NTFS", "FAT32", "exFAT").
        for (const wchar_t* c = name; *c != L'\0'; ++c) kind += static_cast<char>(*c & 0x7F);
    }
    if (ReadHooksInstalled()) AlterFileSystemName(win32::SeamPath(folder), kind);
    return FileSystemKeepsNumbers(kind);
}

}  // namespace rivenor::platform
