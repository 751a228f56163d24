#pragma once
// Unicode normalization of names, from the system's own tables (utf8proc on POSIX,
// NormalizeString on Windows).

#include <string>
#include <string_view>

namespace rivenor::platform {

// `text` in Normalization Form C. Unpaired surrogates (undecodable bytes of a name) are
// kept where they are, exactly; only the valid runs between them are normalized, each on
// its own. A run the system cannot normalize is kept as it is.
std::u16string NormalizedNfc(std::u16string_view text);

// Whether `text` holds characters written apart that NFC joins: a kana and its separate
// voiced mark, a letter and its accent, as names made on a Mac hold them. Such a name looks
// just like its composed twin.
bool HasDecomposedCharacters(std::u16string_view text);

}  // namespace rivenor::platform
