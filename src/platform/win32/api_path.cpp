#include "platform/win32/win32_api.h"

namespace rivenor::platform::win32 {

namespace {

// CreateDirectoryW keeps 12 characters of MAX_PATH free for an 8.3 name, so a folder
// path is at its limit at 248 characters already.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(path.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;  // leave it to the call to report
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

std::wstring ApiPath(std::u16string_view path) {
    std::wstring wide = Wide(path);
    if (wide.size() < kPlainPathLimit || StartsWith(wide, L"\\\\?\\") ||
        StartsWith(wide, L"\\\\.\\")) {
        return wide;
    }
    // The prefix turns off the usual clean-up ("/" to "\", "." and "..", trailing dots
    // and blanks), so do it first; the long path then means what the short one would.
    std::wstring full = FullPath(wide);
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace rivenor::platform::win32
