#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "common/strings.h"
#include "platform/char_forms_system.h"

namespace rivenor::platform {

namespace {

// Each transform filtered to the characters its command names: unfiltered,
// Fullwidth-Halfwidth halves katakana too, Halfwidth-Fullwidth widens ASCII, and
// Hiragana-Katakana widens half-width katakana. The long vowel mark and the middle dot
// belong to hiragana as much as to katakana: Katakana-Hiragana would spell ー as a vowel.
const char* TransformId(CharConversion conversion) {
    switch (conversion) {
        case CharConversion::HalfWidthAscii:
            return "[\\uFF01-\\uFF5E\\u3000] Fullwidth-Halfwidth";
        case CharConversion::FullWidthKana:
            return "[\\uFF61-\\uFF9F] Halfwidth-Fullwidth";
        case CharConversion::HiraganaToKatakana:
            return "[\\u3041-\\u309F] Hiragana-Katakana";
        case CharConversion::KatakanaToHiragana:
            return "[\\u30A1-\\u30FA\\u30FD-\\u30FF] Katakana-Hiragana";
        default:
            return nullptr;
    }
}

// Built once per thread: a transform is costly to make and not meant to be shared.
const icu::Transliterator* Transform(CharConversion conversion) {
    thread_local std::unique_ptr<icu::Transliterator> made[4];
    const int slot = static_cast<int>(conversion);
    if (!made[slot]) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where;
        made[slot].reset(icu::Transliterator::createInstance(
            icu::UnicodeString(TransformId(conversion), -1, US_INV), UTRANS_FORWARD, where,
            status));
        if (U_FAILURE(status)) made[slot].reset();
    }
    return made[slot].get();
}

icu::UnicodeString Icu(std::u16string_view run) {
    return icu::UnicodeString(run.data(), static_cast<int32_t>(run.size()));
}

void Append(const icu::UnicodeString& text, std::u16string& out) {
    out.append(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

void AppendNfkc(std::u16string_view run, std::u16string& out) {
    const std::string bytes = EncodeUtf8Escaped(run);
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
        static_cast<utf8proc_ssize_t>(bytes.size()), &result,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    if (length < 0) {
        out.append(run);
        return;
    }
    out.append(DecodeUtf8Escaped(
        std::string_view(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length))));
}

}  // namespace

bool ConversionAvailable(CharConversion) { return true; }

void AppendConverted(CharConversion conversion, std::u16string_view run, std::u16string& out) {
    switch (conversion) {
        case CharConversion::Lower:
            Append(Icu(run).toLower(icu::Locale::getRoot()), out);
            return;
        case CharConversion::Upper:
            Append(Icu(run).toUpper(icu::Locale::getRoot()), out);
            return;
        case CharConversion::Nfkc:
            AppendNfkc(run, out);
            return;
        case CharConversion::ShiftJisRepair:
            out.append(run);
            return;
        default:
            break;
    }
    const icu::Transliterator* transform = Transform(conversion);
    if (transform == nullptr) {
        out.append(run);
        return;
    }
    icu::UnicodeString text = Icu(run);
    transform->transliterate(text);
    Append(text, out);
}

bool RepairShiftJis(std::u16string_view name, std::u16string& out) {
    // The name's bytes as they are on disk: the valid runs as UTF-8, the escapes as bytes.
    const std::string bytes = EncodeUtf8Escaped(name);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open("windows-31j", &status), &ucnv_close);
    if (U_FAILURE(status)) return false;
    // A byte sequence the code page has no character for fails the whole name, rather
    // than becoming a replacement character.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status)) return false;
    std::u16string decoded(bytes.size() * 2 + 1, u'\0');
    const int32_t length =
        ucnv_toUChars(converter.get(), decoded.data(), static_cast<int32_t>(decoded.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return false;
    decoded.resize(static_cast<std::size_t>(length));
    out = std::move(decoded);
    return true;
}

}  // namespace rivenor::platform
