#pragma once
// Conversions of the forms of characters in names (width, kana, case, compatibility
// characters, names made of Shift_JIS bytes), by the system's own libraries: ICU on POSIX,
// LCMapStringEx and NormalizeString on Windows.
//
// The two platforms' libraries differ on a few characters that have no counterpart:
// ICU's Katakana-Hiragana writes ヷ as わ゙ and ヵ as か, LCMapStringEx keeps ヷ and writes
// ヵ as ゕ; ICU keeps ゕ in Hiragana-Katakana, LCMapStringEx writes ヵ.

#include <string>
#include <string_view>

namespace rivenor::platform {

enum class CharConversion : unsigned char {
    HalfWidthAscii,      // U+FF01..FF5E and the ideographic space to half-width
    FullWidthKana,       // U+FF61..FF9F to full-width, voiced marks joined
    HiraganaToKatakana,  // hiragana only
    KatakanaToHiragana,  // full-width katakana only
    Lower,
    Upper,
    Nfkc,            // compatibility characters to their standard form
    ShiftJisRepair,  // a name of code page 932 bytes to its UTF-8 form (POSIX only)
};

// False for a conversion the platform has not: the Shift_JIS repair on Windows, whose
// names are UTF-16 and cannot hold bytes of another code page.
bool ConversionAvailable(CharConversion conversion);

enum class ConversionResult : unsigned char { Changed, Unchanged, Undecodable };

// `text` converted into `out`. Unpaired surrogates (undecodable bytes of a POSIX name) are
// kept where they are and every valid run between them is converted on its own; only the
// Shift_JIS repair reads them, as the bytes they stand for. Undecodable when those bytes
// are not code page 932 either; `out` is then `text`.
ConversionResult ConvertCharForms(CharConversion conversion, std::u16string_view text,
                                  std::u16string& out);

}  // namespace rivenor::platform
