#include "platform/win32/win32_api.h"

#include <algorithm>
#include <vector>

namespace rivenor::platform::win32 {

namespace {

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

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The length of the root of an absolute path with backslashes only: "C:\" or
// "\\server\share\" (the separator after the share may be missing); 0 for any other.
std::size_t RootLength(std::wstring_view path) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
    if (!StartsWith(path, L"\\\\")) return 0;
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring_view::npos || server == 2) return 0;
    const std::size_t share = path.find(L'\\', server + 1);
    if (share == server + 1) return 0;
    return share == std::wstring_view::npos ? path.size() : share + 1;
}

// The \\?\ form of an absolute path: separators made single, "." and ".." resolved, and
// every name kept exactly as it is, also one that ends in a dot or a blank.
std::wstring Prefixed(std::wstring_view path, std::size_t rootLength) {
    std::wstring out = StartsWith(path, L"\\\\")
                           ? L"\\\\?\\UNC\\" + std::wstring(path.substr(2, rootLength - 2))
                           : L"\\\\?\\" + std::wstring(path.substr(0, rootLength));
    if (out.back() != L'\\') out += L'\\';
    std::vector<std::wstring_view> names;
    std::wstring_view rest = path.substr(rootLength);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(L'\\'), rest.size());
        const std::wstring_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty() || name == L".") continue;
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += L'\\';
        out += names[i];
    }
    if (!names.empty() && path.back() == L'\\') out += L'\\';
    return out;
}

}  // namespace

std::wstring ApiPath(std::u16string_view path) {
    std::wstring wide = Wide(path);
    // Already in a device form, or naming nothing (left to the call to refuse).
    if (wide.empty() || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
    // The plain form strips a trailing dot or blank from every name, so "a." would reach
    // "a"; the \\?\ form takes names as they are and lifts the 260-character limit, but
    // leaves the rest of the clean-up ("/", "." and "..") to us.
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    if (const std::size_t root = RootLength(wide); root != 0) return Prefixed(wide, root);
    // A relative path is joined to the current folder first; one that leaves out the drive
    // or the folder ("\\x", "C:x") is made absolute by the system, with its clean-up.
    const bool plainRelative = wide[0] != L'\\' && (wide.size() < 2 || wide[1] != L':');
    const std::wstring full = plainRelative ? FullPath(L".\\") + wide : FullPath(wide);
    const std::size_t root = RootLength(full);
    return root != 0 ? Prefixed(full, root) : full;
}

}  // namespace rivenor::platform::win32

namespace rivenor::platform::win32 {

std::optional<std::u16string> FinalPath(HANDLE object) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            object, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            return FromWide(path);
        }
        path.resize(length);
    }
}

std::u16string FinalPathBelow(std::u16string_view root, std::u16string_view relative) {
    while (!root.empty() && root.back() == u'\\') root.remove_suffix(1);
    while (!relative.empty() && (relative.front() == u'\\' || relative.front() == u'/'))
        relative.remove_prefix(1);
    while (!relative.empty() && (relative.back() == u'\\' || relative.back() == u'/'))
        relative.remove_suffix(1);
    std::u16string path(root);
    if (relative.empty()) return path;
    path += u'\\';
    for (const char16_t c : relative) path += c == u'/' ? u'\\' : c;
    return path;
}

bool LeadsTo(HANDLE object, std::u16string_view expectedFinalPath) {
    const std::optional<std::u16string> final = FinalPath(object);
    // Wine names no object whose path passes MAX_PATH; the check of the last part that
    // every call makes is what stands there.
    if (!final) return GetLastError() == ERROR_MORE_DATA;
    std::u16string_view found(*final);
    while (!found.empty() && found.back() == u'\\') found.remove_suffix(1);
    std::u16string_view expected(expectedFinalPath);
    while (!expected.empty() && expected.back() == u'\\') expected.remove_suffix(1);
    return EqualsIgnoringCase(found, expected);
}

}  // namespace rivenor::platform::win32
