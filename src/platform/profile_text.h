#pragma once
// The text of a profile (INI) file as bytes of the system code page, for platforms that
// keep profile files themselves. Lookups follow the rules of platform/profile.h; an edit
// changes, adds or appends exactly one line, so every other byte of the file (comments,
// unknown keys, lines it cannot make sense of, their line ends, a byte-order mark) stays
// as it was. Lines may end with CR LF, LF or a lone CR; added lines end with CR LF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rivenor::platform {

// The value of `key` in the first section named `section`, trimmed of blanks and of
// matching surrounding quotes; nullopt when the section or the key is missing.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::u16string_view section,
                                                 std::u16string_view key);

// Whether names and a value can stand in a profile line (see WriteProfileEntry).
bool IsValidProfileSection(std::u16string_view section);
bool IsValidProfileKey(std::u16string_view key);
bool IsValidProfileValue(std::u16string_view value);

// Sets `key` of the first section named `section` to `value`: the key's line is
// rewritten in place, or a line is added after the section's last key, or the section
// is appended at the end. Returns false, leaving `text` alone, for an invalid name or
// value.
bool SetProfileValue(std::string& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);

// The whole decimal number a value begins with, after blanks and an optional sign, or
// nullopt when no digit follows. The magnitude saturates just beyond 32 bits.
std::optional<std::int64_t> ProfileNumber(std::string_view value);

}  // namespace rivenor::platform
