#include "platform/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/code_page.h"
#include "platform/file_system.h"
#include "platform/posix/native_path.h"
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

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t SequenceLength(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// How many of `bytes` fit in `limit` bytes without cutting a UTF-8 character in half;
// bytes that are not UTF-8 count one by one.
std::size_t FittingLength(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit || limit == 0 || !IsContinuationByte(bytes[limit])) {
        return std::min(bytes.size(), limit);
    }
    std::size_t lead = limit - 1;
    while (lead > 0 && limit - lead < 4 && IsContinuationByte(bytes[lead])) --lead;
    const std::size_t length = SequenceLength(bytes[lead]);
    if (IsContinuationByte(bytes[lead]) || length == 1 || lead + length <= limit ||
        lead + length > bytes.size()) {
        return limit;
    }
    for (std::size_t i = lead + 1; i < lead + length; ++i) {
        if (!IsContinuationByte(bytes[i])) return limit;
    }
    return lead;
}

// A settings file kept as a symbolic link (as dotfile managers do) stays a link: the
// replacement goes to the file it points to.
std::u16string WriteTarget(const std::u16string& path) {
    const std::string native = posix::NativePath(path);
    struct stat status;
    if (lstat(native.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* real = realpath(native.c_str(), nullptr);
    if (real == nullptr) return path;
    std::u16string target = posix::FromNative(real);
    std::free(real);
    return target;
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
    const bool valid = IsValidProfileSection(section) &&
                       std::all_of(entries.begin(), entries.end(), [](const ProfileEntry& entry) {
                           return IsValidProfileKey(entry.key) && IsValidProfileValue(entry.value);
                       });
    if (!valid) return FsResult::Failure(EINVAL);
    if (entries.empty()) return FsResult::Success();

    const std::u16string target = WriteTarget(path);
    std::string text;
    const FsResult read = ReadWholeFile(target, text);
    // A file that is there but unreadable must not be replaced by one holding only our keys.
    if (!read && read.error != ENOENT) return read;
    if (!read) text.clear();
    const std::string before = read ? text : std::string();
    for (const ProfileEntry& entry : entries)
        SetProfileValue(text, section, entry.key, entry.value);
    if (read && text == before) return FsResult::Success();
    return ReplaceFileContents(target, text);
}

}  // namespace rivenor::platform
