#pragma once
// Text in the files the program keeps for itself (journals, their summaries, the history of
// changes): UTF-8, except that each UTF-16 code unit that is a control character, "%" or an
// unpaired surrogate becomes "%" and four hex digits, so that every name (bytes that are
// not UTF-8 included) comes back exactly and no field holds a tab or a line break.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rivenor::platform {

std::string EscapeStoredText(std::u16string_view text);
void AppendEscapedText(std::string& out, std::u16string_view text);
// Nothing when `text` is not such a text.
std::optional<std::u16string> UnescapeStoredText(std::string_view text);

// Sixteen upper-case hex digits.
std::u16string Hex16Text(std::uint64_t value);

}  // namespace rivenor::platform
