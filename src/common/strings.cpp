/*
 * Formats and parses numbers, converts between UTF-8 and UTF-16, and folds and escapes names for
 * comparison and display. The functions keep no state between calls and hand back new strings or
 * append to the caller's. What ties the conversions together is the escape range U+DC80..U+DCFF:
 * DecodeUtf8Escaped puts a byte it cannot decode there, EncodeUtf8Escaped turns it back into that
 * byte, EncodeUtf8Strict gives it up for U+FFFD, and VisibleText prints it as hex. A change to
 * that range therefore has to be made in all of them at once. Name comparison rests on FoldCase,
 * and the notices at the end build on FormatGrouped and VisibleText.
 */
#include "common/strings.h"

#include <algorithm>
#include <limits>

#include "common/name_text_system.h"

namespace rivenor {

std::u16string CutAtNul(std::u16string_view text) {
    // Without a NUL, find returns npos, which substr takes as "up to the end".
    return std::u16string(text.substr(0, text.find(u'\0')));
}

std::u16string TrimLeadingSpaces(std::u16string_view text) {
    const auto first = text.find_first_not_of(u' ');
    // Text made of spaces alone has to be caught here, because substr throws when its start is
    // npos.
    return first == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(text.substr(first));
}

std::u16string TrimTrailingSpaces(std::u16string_view text) {
    const auto last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? std::u16string()
                                             : std::u16string(text.substr(0, last + 1));
}

std::u16string TrimSpaces(std::u16string_view text) {
    return TrimLeadingSpaces(TrimTrailingSpaces(text));
}

std::u16string FormatDecimal(std::int64_t value) {
    const bool negative = value < 0;
    // Work in unsigned so that INT64_MIN has a magnitude.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Digits come out lowest first and are read back from the end. The largest magnitude, 2^63,
    // has 19 digits, so 24 places are enough.
    char16_t digits[24];
    int n = 0;
    // The test comes after the body so that 0 still yields one digit.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::u16string out;
    out.reserve(n + 1);
    if (negative) out.push_back(u'-');
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

std::u16string FormatZeroPadded(std::int64_t value, int width) {
    std::u16string digits = FormatDecimal(value < 0 ? -value : value);
    // Zeros go in before the sign, so `width` counts digits only: -5 with width 2 gives "-05".
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), u'0');
    if (value < 0) digits.insert(0, 1, u'-');
    return digits;
}

std::u16string FormatGrouped(std::int64_t value) {
    const std::u16string plain = FormatDecimal(value);
    const std::size_t signLength = value < 0 ? 1 : 0;
    std::u16string out(plain.substr(0, signLength));
    const std::size_t digitCount = plain.size() - signLength;
    for (std::size_t i = 0; i < digitCount; ++i) {
        // A comma goes in where the digits still to come make whole groups of three. For 1234567
        // that is at i = 1 (six left) and i = 4 (three left). The sign is not counted, so -123456
        // gives "-123,456" with no comma after the minus.
        if (i != 0 && (digitCount - i) % 3 == 0) out.push_back(u',');
        out.push_back(plain[signLength + i]);
    }
    return out;
}

std::int32_t LeadingNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Clamping at each digit keeps the product far inside 64 bits, however long the input is;
        // once at the limit, further digits leave it there. A minus sign is no digit, so "-5"
        // gives 0.
        value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'),
                                       std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(value);
}

char16_t ToHalfWidth(char16_t c) {
    if (c == u'\u3000') return u' ';
    // The full-width forms follow ASCII order from "!" on, so one offset serves them all: U+FF21 -
    // 0xFF01 + 0x21 = 0x41, "A". The ideographic space lies outside that block and is handled
    // first.
    if (c >= u'\uFF01' && c <= u'\uFF5E') return static_cast<char16_t>(c - 0xFF01 + 0x21);
    return c;
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
    // An empty pattern matches at every position without moving `start`, so the loop below would
    // not end.
    if (from.empty()) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit; (hit = text.find(from, start)) != std::u16string_view::npos;) {
        out.append(text.substr(start, hit - start));
        out.append(to);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "aaa" with "aa" replaced by "a" gives "aa".
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::u16string FromAscii(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

void AppendCodePointUtf8(std::string& out, char32_t cp) {
    // One append per character: byte-wise push_back dominated the cost of long name lists.
    char bytes[4];
    std::size_t length;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    } else if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 2;
    } else if (cp < 0x10000) {
        // For example U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 4;
    }
    out.append(bytes, length);
}

namespace {

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are shared between the two units: U+1F600 leaves
        // 0xF600, whose upper part 0x3D gives U+D83D and lower part 0x200 gives U+DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Length of the valid UTF-8 sequence at `i` and its code point, or 0 when invalid
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        // `min` is the smallest code point that needs this length; the check at the end uses it to
        // find overlong forms.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this test also keeps the loop
    // below within bounds.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 AF, for instance, decodes to 0x2F, below the two-byte minimum of 0x80. Refusing encoded
    // surrogates matters for the round trip: otherwise the bytes of an encoded U+DCE9 would come
    // back as the single byte E9.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Copies the run of ASCII units starting at `i` in one step and returns where it ends;
// paths are mostly ASCII, and this keeps their conversion close to a plain copy.
template <typename To, typename From>
std::size_t AppendAsciiRun(std::basic_string<To>& out, std::basic_string_view<From> text,
                           std::size_t i) {
    // Where char is signed, a byte from 0x80 up is negative and becomes a huge value in the
    // unsigned cast, so it ends the run as it should.
    std::size_t end = i;
    while (end < text.size() && static_cast<std::uint32_t>(text[end]) < 0x80) ++end;
    if (end > i) {
        const std::size_t at = out.size();
        out.resize(at + (end - i));
        To* to = out.data() + at;
        for (std::size_t k = i; k < end; ++k) *to++ = static_cast<To>(text[k]);
    }
    return end;
}

// Strict decides only what becomes of the escape range; pairs and ordinary characters are written
// alike in both forms.
template <bool Strict>
void AppendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        i = AppendAsciiRun(out, text, i);
        if (i == text.size()) break;
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendCodePointUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Low surrogates that belong to a pair were consumed by the branch above, so one that
            // arrives here stands alone and can be read as an escaped byte: U+DCE9 becomes E9.
            if (!Strict && c >= 0xDC80 && c <= 0xDCFF) {
                out.push_back(static_cast<char>(c - 0xDC00));
            } else {
                AppendCodePointUtf8(out, 0xFFFD);
            }
        } else {
            AppendCodePointUtf8(out, c);
        }
    }
}

}  // namespace

std::u16string DecodeUtf8Escaped(std::string_view bytes) {
    std::u16string out;
    // No sequence yields more units than it has bytes (four bytes make two units), so this
    // reservation is enough.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        i = AppendAsciiRun(out, bytes, i);
        if (i == bytes.size()) break;
        const auto b = static_cast<unsigned char>(bytes[i]);
        char32_t cp;
        const std::size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) {
            // The ASCII run has taken everything below 0x80, so `b` lands in U+DC80..U+DCFF. Only
            // one byte is skipped, which lets a valid sequence starting at the next byte still be
            // decoded.
            out.push_back(static_cast<char16_t>(0xDC00 + b));
            ++i;
        } else {
            AppendCodePoint(out, cp);
            i += len;
        }
    }
    return out;
}

std::string EncodeUtf8Escaped(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    AppendUtf8<false>(out, text);
    return out;
}

bool HasLoneSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF) continue;
        // Only a high surrogate followed by a low one is a pair; both units are skipped, or the
        // low one would be reported next.
        if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

std::string EncodeUtf8Strict(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    AppendUtf8<true>(out, text);
    return out;
}

void AppendUtf8Strict(std::string& out, std::u16string_view text) { AppendUtf8<true>(out, text); }

namespace {

void AppendHex(std::u16string& out, std::u16string_view prefix, unsigned value, int digits) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out.append(prefix);
    // Takes the highest of the `digits` nibbles first; bits above them are dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Marks and overrides that reorder the text around them: shown as they are, they would
// make "evil\u202Etxt.exe" read as an innocent name.
bool IsBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::u16string VisibleText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // Pairs must be tested before the surrogate branches below, which would otherwise escape
        // both halves of a valid character.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
        } else if (c == u'\\' && NamesHoldBackslashes()) {
            out += u"\\\\";
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(out, u"\\x", c, 2);
        } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c)) {
            AppendHex(out, u"\\u", c, 4);
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // Has to come before the general surrogate branch, which covers this range too.
            AppendHex(out, u"\\x", c - 0xDC00u, 2);
        } else if (high || low) {
            AppendHex(out, u"\\u", c, 4);
        } else {
            out += c;
        }
    }
    return out;
}

char16_t FoldCase(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // U+00D7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower on even/odd, except a few shifted runs.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        // The partner of U+0178 lies in Latin-1, outside this block, and the long s folds to the
        // ASCII letter.
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return u's';
        // These have no one-unit partner beside them, so the even/odd rule below must not reach
        // them.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    // U+03A2 is an unassigned gap in the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
    return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string ListNameKey(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& c : key) c = FoldCase(c);
    return key;
}

bool ListNameLess(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only when the folded forms are equal. The plain comparison keeps "A" and "a" in a
    // fixed order, so two names tie only when they are identical.
    return a < b;
}

std::u16string UnheldNamesNotice(std::int64_t count) {
    if (count <= 0) return {};
    // Begins with a blank line because the sentence is appended to a message.
    return u"\r\n\r\n" + FormatGrouped(count) +
           u"件の名前は、この文字コードで表せない文字を含むため、正確には出力出来ませんでした。";
}

std::u16string UnreadFoldersNotice(std::int64_t count, const std::vector<std::u16string>& named,
                                   std::u16string_view consequence) {
    if (count <= 0) return {};
    std::u16string text = u"\r\n\r\n" + FormatGrouped(count) + u"件のフォルダが読み込めないため、" +
                          std::u16string(consequence);
    // Escaping keeps a folder whose name holds a line break on its own single line.
    for (const std::u16string& folder : named) text += u"\r\n" + VisibleText(folder);
    const auto shown = static_cast<std::int64_t>(named.size());
    // `named` may hold fewer folders than were counted: with a count of 5 and 3 named, the last
    // line reports 2 others.
    if (count > shown) text += u"\r\n他" + FormatGrouped(count - shown) + u"件";
    return text;
}

}  // namespace rivenor
