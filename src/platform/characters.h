#pragma once
// Where the characters that a user sees as one begin and end: extended grapheme clusters
// (a letter with its combining marks, a kana with a separate voiced mark, an emoji
// sequence joined by ZWJ, a flag, a skin tone, a variation selector), from the system's
// own rules: utf8proc on POSIX, ICU (icu.dll) on Windows.

#include <cstddef>
#include <string_view>
#include <vector>

namespace rivenor::platform {

// Fills `out` with the offset, in UTF-16 units, where each character of `text` begins,
// followed by text.size(); so `out` holds one more entry than `text` has characters.
// An unpaired surrogate (an undecodable byte of a name) is a character of its own.
// Where the system has no such rules (Windows without icu.dll), each code point is one.
void CharacterBoundaries(std::u16string_view text, std::vector<std::size_t>& out);

// Whether the boundaries come from the system's grapheme rules (not from code points).
bool KnowsWholeCharacters();

}  // namespace rivenor::platform
