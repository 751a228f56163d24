#pragma once
// UTF-16 string helpers shared by every module.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor {

inline constexpr char16_t kCr = u'\r';
inline constexpr char16_t kLf = u'\n';
inline constexpr std::u16string_view kCrLf = u"\r\n";

// The part of `text` before its first NUL, or the whole text when it holds none.
std::u16string CutAtNul(std::u16string_view text);

// Removes ordinary spaces (U+0020) only; other white space stays.
std::u16string TrimSpaces(std::u16string_view text);
std::u16string TrimLeadingSpaces(std::u16string_view text);
std::u16string TrimTrailingSpaces(std::u16string_view text);

// Plain decimal, with a minus sign when negative.
std::u16string FormatDecimal(std::int64_t value);
// Decimal padded on the left with zeros to `width` characters; longer numbers stay whole.
std::u16string FormatZeroPadded(std::int64_t value, int width);
// Decimal with "," between groups of three digits: 1234567 -> "1,234,567".
std::u16string FormatGrouped(std::int64_t value);

// The whole number that `text` begins with (leading spaces skipped), or 0 when it begins
// with no digit. Saturates at INT32_MAX so that overlong input cannot overflow.
std::int32_t LeadingNumber(std::u16string_view text);

// Converts one full-width character (U+FF01..U+FF5E, and the ideographic space U+3000)
// to its half-width form; any other character comes back unchanged.
char16_t ToHalfWidth(char16_t c);

// Replaces every non-overlapping occurrence of `from` (searched left to right) by `to`.
// An empty `from` leaves the text as it is.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);

// ASCII-only conversions for literals and numbers; tests and messages use them.
std::u16string FromAscii(std::string_view ascii);

// Lossless UTF-8 <-> UTF-16. Bytes that are not valid UTF-8 become lone surrogates
// U+DC80..U+DCFF and turn back into the same bytes, so any byte string round-trips.
std::u16string DecodeUtf8Escaped(std::string_view bytes);
std::string EncodeUtf8Escaped(std::u16string_view text);
// Whether `text` holds a surrogate without its partner (an undecodable byte, for one).
bool HasLoneSurrogate(std::u16string_view text);
// UTF-8 for text files: escaped bytes and other lone surrogates become U+FFFD.
std::string EncodeUtf8Strict(std::u16string_view text);
void AppendUtf8Strict(std::string& out, std::u16string_view text);
// One code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendCodePointUtf8(std::string& out, char32_t cp);

// `text` with what would break a line or cannot be shown made visible: LF, CR and tab as
// \n, \r and \t, other control characters as \xNN (\u00NN from U+0080 on), the
// bidirectional marks, embeddings, overrides and isolates (U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069) as \uXXXX, an undecodable byte (U+DC80..U+DCFF) as \xNN and any
// other unpaired surrogate as \uXXXX, hex digits in upper case. Where names can hold a
// backslash (POSIX) a backslash is shown as \\, so every shown form reads one way only;
// on Windows it stays, the path separator. Everything else stays as it is.
std::u16string VisibleText(std::u16string_view text);

// Unicode simple case folding, enough for case-insensitive name matching
// (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin letters).
char16_t FoldCase(char16_t c);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
// The order in which names are listed for people: by their case-folded form (FoldCase
// on each unit), names that differ only in case then in plain UTF-16 order. ListNameKey
// is the folded form, for a sort that makes each key once.
std::u16string ListNameKey(std::u16string_view name);
bool ListNameLess(std::u16string_view a, std::u16string_view b);
bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix);

// The sentence a run's last message ends with when `count` names in a file it wrote lost
// characters that the system code page cannot hold; empty for none.
std::u16string UnheldNamesNotice(std::int64_t count);

// The lines a run's last message ends with when its walk could not read `count` folders:
// "N件のフォルダが読み込めないため、" + `consequence`, the folders of `named` (shown as
// VisibleText does) and "他N件" for the rest; empty for none.
std::u16string UnreadFoldersNotice(std::int64_t count, const std::vector<std::u16string>& named,
                                   std::u16string_view consequence);

}  // namespace rivenor
