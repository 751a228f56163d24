#pragma once
// Profile (INI) files, read and written key by key with the rules of the Windows
// profile calls:
// - section and key names match ignoring case; the first matching section is the one
//   read and written, and in it the first matching key;
// - names and values are trimmed of blanks, and a value in matching single or double
//   quotes loses them;
// - a write changes one line (or adds one, or adds the section at the end of the file),
//   so other sections, keys, comments and the order of lines stay as they were; the
//   file and the section are created by the first write;
// - text is in the system code page; written lines end with CR LF.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fs_result.h"

namespace rivenor::platform {

// Copies the value of `key` into `buffer` as bytes of the system code page followed by
// a NUL, or `defaultValue` (without trailing blanks) when the file, section or key is
// missing. A value ends at its first NUL, and one longer than buffer.size() - 1 bytes is
// cut there, never inside a character. Returns the bytes copied without the NUL.
std::uint32_t ReadProfileString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view defaultValue, std::span<char> buffer,
                                const std::u16string& path);

// The whole decimal number that the value begins with (a sign allowed, saturated to
// 32 bits); `defaultValue` when the file, section or key is missing or the value is
// empty; 0 when the value begins with no digit.
std::int32_t ReadProfileInt(std::u16string_view section, std::u16string_view key,
                            std::int32_t defaultValue, const std::u16string& path);

// Sets `key` to `value` (an empty value included), creating the file and the section
// when needed. Names that cannot stand in a profile line (empty, or holding a line
// break, NUL, "=" in a key or "]" in a section) and values holding a line break or NUL
// are refused with EINVAL and nothing is written. A file that exists but cannot be read
// is never replaced.
FsResult WriteProfileEntry(std::u16string_view section, std::u16string_view key,
                           std::u16string_view value, const std::u16string& path);

struct ProfileEntry {
    std::u16string_view key;
    std::u16string_view value;
};

// Several keys of one section, in order, with one replacement of the file: either all
// of them reach the file or none does.
FsResult WriteProfileEntries(std::u16string_view section, std::span<const ProfileEntry> entries,
                             const std::u16string& path);

struct ProfileSectionEntry {
    std::u16string_view section;
    std::u16string_view key;
    std::u16string_view value;
};

// Keys of several sections, in order, with one replacement of the file, as the writes of
// one section after another would leave it.
FsResult WriteProfileEntries(std::span<const ProfileSectionEntry> entries,
                             const std::u16string& path);

}  // namespace rivenor::platform
