#pragma once
// Conversion between UTF-16 and the system code page used for the files the program
// writes: the ANSI code page on Windows, UTF-8 on POSIX. A character that the code page
// cannot hold becomes the code page's replacement character, never a look-alike.

#include <string>
#include <string_view>

namespace rivenor {

std::string ToSystemCodePage(std::u16string_view text);
// The same, appended to `out`, so a caller converting many lines can reuse one buffer.
// False when a character of `text` had to be replaced.
bool AppendToSystemCodePage(std::string& out, std::u16string_view text);
// Whether the code page holds every character of `text`.
bool FitsSystemCodePage(std::u16string_view text);
std::u16string FromSystemCodePage(std::string_view bytes);

}  // namespace rivenor
