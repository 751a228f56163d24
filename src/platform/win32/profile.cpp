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

// Links at the settings path are left to the system, which writes through them.
std::u16string ProfileWriteTarget(const std::u16string& path) { return path; }

}  // namespace rivenor::platform
