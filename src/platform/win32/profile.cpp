// Profile files on Windows, kept by the same text layer as on POSIX rather than by
// GetPrivateProfileStringW / WritePrivateProfileStringW. Those calls write one key per
// call (a save of several keys could stop half-way), rewrite the file in place (a full
// disk can leave it cut short), replace a file they could not read, and answer in
// UTF-16 characters where callers count bytes of the ANSI code page. Here the file is
// read as bytes, edited, and replaced in one step through ReplaceFileContents, in the
// ANSI code page like the other files the program writes.

#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "common/code_page.h"
#include "platform/file_system.h"
#include "platform/profile_text.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

// The key's value up to its first NUL, as a C string would hold it; nullopt when the
// file cannot be read or the section or key is missing.
std::optional<std::string> ReadValue(std::u16string_view section, std::u16string_view key,
                                     const std::u16string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) return std::nullopt;
    const std::optional<std::string_view> value = FindProfileValue(text, section, key);
    if (!value) return std::nullopt;
    return std::string(value->substr(0, value->find('\0')));
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many of `bytes` fit in `limit` bytes without cutting a character of the ANSI code
// page in half: double-byte characters (code page 932) are stepped over whole from the
// start, since a trail byte can look like a lead byte.
std::size_t FittingLength(std::string_view bytes, std::size_t limit) {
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

bool IsNotFound(const FsResult& result) {
    return result.error == ERROR_FILE_NOT_FOUND || result.error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::uint32_t ReadProfileString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view defaultValue, std::span<char> buffer,
                                const std::u16string& path) {
    if (buffer.empty()) return 0;
    std::string value;
    if (std::optional<std::string> found = ReadValue(section, key, path)) {
        value = std::move(*found);
    } else {
        value = ToSystemCodePage(defaultValue);
        value.resize(std::min(value.find('\0'), value.size()));
        value.resize(std::min(value.find_last_not_of(' ') + 1, value.size()));
    }
    const std::size_t length = FittingLength(value, buffer.size() - 1);
    std::copy_n(value.data(), length, buffer.data());
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

std::int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key,
                            std::int32_t defaultValue, const std::u16string& path) {
    const std::optional<std::string> value = ReadValue(section, key, path);
    if (!value || value->empty()) return defaultValue;
    const std::optional<std::int64_t> number = ProfileNumber(*value);
    if (!number) return 0;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(*number, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

FsResult WriteProfileEntry(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value, const std::u16string& path) {
    const ProfileEntry entry{key, value};
    return WriteProfileEntries(section, std::span<const ProfileEntry>(&entry, 1), path);
}

FsResult WriteProfileEntries(std::u16string_view section, std::span<const ProfileEntry> entries,
                             const std::u16string& path) {
    const bool valid =
        IsValidProfileSection(section) &&
        std::all_of(entries.begin(), entries.end(), [](const ProfileEntry& entry) {
            return IsValidProfileKey(entry.key) && IsValidProfileValue(entry.value);
        });
    // EINVAL as on POSIX: the refusal is ours, not the system's.
    if (!valid) return FsResult::Failure(EINVAL);
    if (entries.empty()) return FsResult::Success();

    std::string text;
    const FsResult read = ReadWholeFile(path, text);
    // A file that is there but unreadable must not be replaced by one holding only our keys.
    if (!read && !IsNotFound(read)) return read;
    if (!read) text.clear();
    const std::string before = read ? text : std::string();
    for (const ProfileEntry& entry : entries) SetProfileValue(text, section, entry.key, entry.value);
    if (read && text == before) return FsResult::Success();
    return ReplaceFileContents(path, text);
}

}  // namespace rivenor::platform
