#include "platform/char_forms.h"

#include "platform/char_forms_system.h"

namespace rivenor::platform {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool HasUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            ++i;
        } else if (IsHigh(text[i]) || IsLow(text[i])) {
            return true;
        }
    }
    return false;
}

// Whether a conversion can change `text` at all: most names hold none of the characters
// a command names, and are passed over without a call into the library.
bool MayChange(CharConversion conversion, std::u16string_view text) {
    const auto any = [text](auto test) {
        for (const char16_t c : text) {
            if (test(c)) return true;
        }
        return false;
    };
    switch (conversion) {
        case CharConversion::Lower:
            return any([](char16_t c) { return (c >= u'A' && c <= u'Z') || c >= 0x80; });
        case CharConversion::Upper:
            return any([](char16_t c) { return (c >= u'a' && c <= u'z') || c >= 0x80; });
        case CharConversion::Nfkc:
        case CharConversion::ShiftJisRepair:
            return any([](char16_t c) { return c >= 0x80; });
        default:
            return any([conversion](char16_t c) { return NamedBy(conversion, c); });
    }
}

}  // namespace

bool NamedBy(CharConversion conversion, char16_t c) {
    switch (conversion) {
        case CharConversion::HalfWidthAscii:
            return (c >= 0xFF01 && c <= 0xFF5E) || c == 0x3000;
        case CharConversion::FullWidthKana:
            return c >= 0xFF61 && c <= 0xFF9F;
        case CharConversion::HiraganaToKatakana:
            return c >= 0x3041 && c <= 0x309F;
        case CharConversion::KatakanaToHiragana:
            // The long vowel mark and the middle dot belong to hiragana as much as to
            // katakana: ICU's Katakana-Hiragana would spell ー as a vowel.
            return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FD && c <= 0x30FF);
        default:
            return true;
    }
}

ConversionResult ConvertCharForms(CharConversion conversion, std::u16string_view text,
                                  std::u16string& out) {
    out.clear();
    if (!MayChange(conversion, text)) {
        out.assign(text);
        return ConversionResult::Unchanged;
    }
    if (conversion == CharConversion::ShiftJisRepair) {
        // A name that is valid UTF-8 is what it says, whatever else its bytes could be.
        if (!HasUnpairedSurrogate(text) || !ConversionAvailable(conversion)) {
            out.assign(text);
            return ConversionResult::Unchanged;
        }
        if (!RepairShiftJis(text, out)) {
            out.assign(text);
            return ConversionResult::Undecodable;
        }
        return out == text ? ConversionResult::Unchanged : ConversionResult::Changed;
    }
    out.reserve(text.size());
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        if (end > start) AppendConverted(conversion, text.substr(start, end - start), out);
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
    return out == text ? ConversionResult::Unchanged : ConversionResult::Changed;
}

}  // namespace rivenor::platform
