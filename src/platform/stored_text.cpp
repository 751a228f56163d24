/*
 * Turns UTF-16 text into bytes and back without loss, even when surrogates are unpaired. Writing
 * walks the units once: plain ASCII runs are copied, surrogate pairs are joined into one code
 * point, and units that must not appear as they are get escaped. Reading goes sequence by
 * sequence, judging each by its first byte, and gives nothing at all on the first one it refuses,
 * never a partial text. No state is kept between calls.
 */
#include "platform/stored_text.h"

namespace rivenor::platform {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The percent sign has to be escaped too: left as it stands, a name holding "%0041" would read
// back as "A".
bool NeedsEscape(char16_t c) { return c < 0x20 || c == 0x7F || c == u'%'; }

}  // namespace

void AppendEscapedText(std::string& out, std::u16string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Names are mostly plain ASCII: a run of it is copied as it stands.
        std::size_t end = i;
        while (end < name.size() && name[end] < 0x80 && !NeedsEscape(name[end])) ++end;
        if (end > i) {
            out.append(name.begin() + static_cast<std::ptrdiff_t>(i),
                       name.begin() + static_cast<std::ptrdiff_t>(end));
            // The run stopped either at the end of the name, where name[i] would be out of range,
            // or at a unit the code below must handle.
            if ((i = end) == name.size()) break;
        }
        const char16_t c = name[i];
        if (IsHigh(c) && i + 1 < name.size() && IsLow(name[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the
            // bytes F0 9F 98 80.
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(name[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHigh(c) || IsLow(c) || NeedsEscape(c)) {
            out += '%';
            // Highest digit first and always four of them, so the reader needs no end mark: a tab
            // becomes %0009.
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        } else {
            AppendUtf8(out, c);
        }
    }
}

std::string EscapeStoredText(std::u16string_view name) {
    std::string out;
    out.reserve(name.size() + 8);
    AppendEscapedText(out, name);
    return out;
}

std::optional<std::u16string> UnescapeStoredText(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead == '%') {
            // An escape takes five bytes, so a shorter rest is refused before any digit is read.
            if (i + 5 > text.size()) return std::nullopt;
            char16_t unit = 0;
            for (std::size_t k = 1; k <= 4; ++k) {
                const int digit = HexValue(text[i + k]);
                if (digit < 0) return std::nullopt;
                unit = static_cast<char16_t>((unit << 4) | digit);
            }
            out += unit;
            i += 5;
            continue;
        }
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || lead > 0xF4 || i + length > text.size()) return std::nullopt;
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4.
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

// Filled from the last digit backwards, so 0x1F gives fourteen zeros and then 1F.
std::u16string Hex16Text(std::uint64_t value) {
    std::u16string text(16, u'0');
    for (int i = 15; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = static_cast<char16_t>(kHex[value & 0xF]);
    }
    return text;
}

}  // namespace rivenor::platform
