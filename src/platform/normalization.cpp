#include "platform/normalization.h"

#include "platform/normalization_system.h"

namespace rivenor::platform {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Below U+0300 every character is its own NFC and combines with nothing before it.
bool PlainlyNfc(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c >= 0x300) return false;
    }
    return true;
}

// `convert` applied to each valid run of `text` on its own; unpaired surrogates between
// the runs copied as they are.
template <typename Convert>
std::u16string ByValidRuns(std::u16string_view text, Convert convert) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        if (end > start) convert(text.substr(start, end - start), out);
    };
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            i += 2;
        } else if (IsHigh(c) || IsLow(c)) {
            flush(i);
            out += c;
            start = ++i;
        } else {
            ++i;
        }
    }
    flush(text.size());
    return out;
}

}  // namespace

std::u16string NormalizedNfc(std::u16string_view text) {
    if (PlainlyNfc(text)) return std::u16string(text);
    return ByValidRuns(text, AppendNfc);
}

std::u16string FoldedForms(std::u16string_view text) {
    bool ascii = true;
    for (const char16_t c : text) ascii = ascii && c < 0x80;
    if (ascii) {
        std::u16string out(text);
        for (char16_t& c : out) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
        return out;
    }
    return ByValidRuns(text, AppendFoldedForms);
}

bool HasDecomposedCharacters(std::u16string_view text) {
    // Joining makes the text shorter; a character NFC merely replaces by another (a CJK
    // compatibility ideograph) does not, and is no look-alike pair of this kind.
    return !PlainlyNfc(text) && NormalizedNfc(text).size() < text.size();
}

}  // namespace rivenor::platform
