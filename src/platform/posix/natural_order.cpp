#include "platform/natural_order.h"

#include <utf8proc.h>

#include <cstddef>

namespace rivenor::platform {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at `at`, moving `at` past it; an unpaired surrogate stands for itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& at) {
    const char16_t first = text[at++];
    if (IsHighSurrogate(first) && at < text.size() && IsLowSurrogate(text[at])) {
        const char16_t second = text[at++];
        return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00);
    }
    return first;
}

char32_t Lower(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// Compares the digit runs that begin at `ia` and `ib` by value, of any length, and moves
// both indices past them.
int CompareDigitRuns(std::u16string_view a, std::size_t& ia, std::u16string_view b,
                     std::size_t& ib) {
    while (ia < a.size() && a[ia] == u'0') ++ia;
    while (ib < b.size() && b[ib] == u'0') ++ib;
    const std::size_t startA = ia, startB = ib;
    while (ia < a.size() && IsDigit(a[ia])) ++ia;
    while (ib < b.size() && IsDigit(b[ib])) ++ib;
    const std::size_t lengthA = ia - startA, lengthB = ib - startB;
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    for (std::size_t i = 0; i < lengthA; ++i) {
        if (a[startA + i] != b[startB + i]) return a[startA + i] < b[startB + i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

int CompareNaturally(std::u16string_view a, std::u16string_view b) {
    std::size_t ia = 0, ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const bool digitA = IsDigit(a[ia]), digitB = IsDigit(b[ib]);
        // A number sorts before any other character, as the Windows comparison has it.
        if (digitA != digitB) return digitA ? -1 : 1;
        if (digitA) {
            if (const int order = CompareDigitRuns(a, ia, b, ib); order != 0) return order;
            continue;
        }
        const char32_t ca = Lower(NextCodePoint(a, ia)), cb = Lower(NextCodePoint(b, ib));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (ia < a.size()) return 1;
    return ib < b.size() ? -1 : 0;
}

}  // namespace rivenor::platform
