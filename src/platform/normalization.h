#pragma once
// Unicode normalization of names, from the system's own tables (ICU on POSIX,
// NormalizeString and LCMapStringEx on Windows).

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

// `text` in the form in which names are compared across the forms of their characters:
// NFKC and case folding, so that full-width ＡＢＣ, half-width ｶﾞ and NFD ガ read as abc,
// ガ and ガ. Unpaired surrogates are kept in place as for NormalizedNfc. The two systems
// fold a few letters apart: ICU folds fully (ß to ss), Windows maps to lower case
// (ß stays).
std::u16string FoldedForms(std::u16string_view text);

}  // namespace rivenor::platform
