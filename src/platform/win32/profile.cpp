// Windows parts of the profile file: characters of the ANSI code page (double-byte in
// code page 932) and the system's "not found" errors.

#include "platform/profile_file.h"

#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// How many of `bytes` fit in `limit` bytes without cutting a character of the ANSI code
// page in half: double-byte characters (code page 932) are stepped over whole from the
// start, since a trail byte can look like a lead byte.
std::size_t ProfileFittingLength(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        std::size_t length = limit;
        while (length > 0 && limit - length < 3 && IsUtf8Continuation(bytes[length])) --length;
        return IsUtf8Continuation(bytes[length]) ? limit : length;
    }
    std::size_t length = 0;
    while (length < limit) {
        const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[length])) != FALSE;
        const std::size_t step = lead && length + 1 < bytes.size() ? 2 : 1;
        if (length + step > limit) break;
        length += step;
    }
    return length;
}

bool IsFileNotFound(const FsResult& result) {
    return result.error == ERROR_FILE_NOT_FOUND || result.error == ERROR_PATH_NOT_FOUND;
}

// A symbolic link at the settings path stays a link: the replacement goes to the file the
// system finds through it. A link whose file is not there is refused, since the system
// gives no name for it, and moving the new file onto the link would replace the link.
FsResult ProfileWriteTarget(const std::u16string& path, std::u16string& target) {
    target = path;
    const DWORD attributes = GetFileAttributesW(win32::ApiPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return FsResult::Success();
    win32::ScopedHandle file(CreateFileW(
        win32::ApiPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return win32::LastError();
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.get(), name.data(), static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return win32::LastError();
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(length);
    }
    std::u16string resolved = win32::FromWide(name);
    // The long-path form is added again where the path needs it.
    if (resolved.starts_with(u"\\\\?\\UNC\\")) {
        resolved = u"\\\\" + resolved.substr(8);
    } else if (resolved.starts_with(u"\\\\?\\")) {
        resolved = resolved.substr(4);
    }
    target = std::move(resolved);
    return FsResult::Success();
}

}  // namespace rivenor::platform
