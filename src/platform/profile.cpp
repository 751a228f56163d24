// Profile files kept by the program itself on every platform: the file is read as bytes,
// edited by the text layer, and replaced in one step through ReplaceFileContents, so a
// save of several keys reaches the file whole or not at all. The Windows profile calls
// would write key by key, in place, and replace a file they could not read.

#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

#include "common/code_page.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"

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
    const std::size_t length = ProfileFittingLength(value, buffer.size() - 1);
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
    std::vector<ProfileSectionEntry> inSection;
    inSection.reserve(entries.size());
    for (const ProfileEntry& entry : entries)
        inSection.push_back({section, entry.key, entry.value});
    // A bad section name is refused even with no keys to write.
    if (!IsValidProfileSection(section)) return FsResult::Failure(EINVAL);
    return WriteProfileEntries(inSection, path);
}

FsResult WriteProfileEntries(std::span<const ProfileSectionEntry> entries,
                             const std::u16string& path) {
    const bool valid =
        std::all_of(entries.begin(), entries.end(), [](const ProfileSectionEntry& entry) {
            return IsValidProfileSection(entry.section) && IsValidProfileKey(entry.key) &&
                   IsValidProfileValue(entry.value);
        });
    if (!valid) return FsResult::Failure(EINVAL);
    if (entries.empty()) return FsResult::Success();

    std::u16string target;
    if (const FsResult followed = ProfileWriteTarget(path, target); !followed) return followed;
    std::string text;
    const FsResult read = ReadWholeFile(target, text);
    // A file that is there but unreadable must not be replaced by one holding only our keys.
    if (!read && !IsFileNotFound(read)) return read;
    if (!read) text.clear();
    const std::string before = read ? text : std::string();
    for (const ProfileSectionEntry& entry : entries)
        SetProfileValue(text, entry.section, entry.key, entry.value);
    if (read && text == before) return FsResult::Success();
    return ReplaceFileContents(target, text);
}

}  // namespace rivenor::platform
