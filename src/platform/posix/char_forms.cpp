#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>
#include <unordered_map>

#include "common/strings.h"
#include "platform/char_forms_system.h"
#include "platform/normalization_system.h"

namespace rivenor::platform {

namespace {

// Each transform filtered to the characters its command names: unfiltered,
// Fullwidth-Halfwidth halves katakana too, Halfwidth-Fullwidth widens ASCII, and
// Hiragana-Katakana widens half-width katakana. The filters are those of NamedBy.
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

// Runs kept converted per transform and thread; enough for the words of a large folder.
constexpr std::size_t kKnownRuns = 4096;

icu::UnicodeString Icu(std::u16string_view run) {
    return icu::UnicodeString(run.data(), static_cast<int32_t>(run.size()));
}

void Append(const icu::UnicodeString& text, std::u16string& out) {
    out.append(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// Full case mapping of the root locale (ß to SS), written straight into `out`.
void AppendCaseMapped(bool upper, std::u16string_view run, std::u16string& out) {
    const std::size_t at = out.size();
    std::int32_t room = static_cast<std::int32_t>(run.size()) + 8;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(at + static_cast<std::size_t>(room));
        UErrorCode status = U_ZERO_ERROR;
        const auto map = upper ? u_strToUpper : u_strToLower;
        const std::int32_t length = map(reinterpret_cast<UChar*>(out.data() + at), room,
                                        reinterpret_cast<const UChar*>(run.data()),
                                        static_cast<std::int32_t>(run.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            room = length;
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(at + static_cast<std::size_t>(length));
        return;
    }
    out.resize(at);
    out.append(run);
}

}  // namespace

bool ConversionAvailable(CharConversion) { return true; }

void AppendConverted(CharConversion conversion, std::u16string_view run, std::u16string& out) {
    switch (conversion) {
        case CharConversion::Lower:
        case CharConversion::Upper:
            AppendCaseMapped(conversion == CharConversion::Upper, run, out);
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
    // A filtered transform works on each run of the characters it names on its own, so
    // those runs are converted alone; each once, as the names of a folder share their words
    // and a transform costs more per character than anything else in a rename.
    thread_local std::unordered_map<std::u16string, std::u16string> converted[4];
    auto& known = converted[static_cast<int>(conversion)];
    const icu::Transliterator* transform = Transform(conversion);
    std::size_t i = 0;
    while (i < run.size()) {
        std::size_t end = i;
        const bool named = NamedBy(conversion, run[i]);
        while (end < run.size() && NamedBy(conversion, run[end]) == named) ++end;
        const std::u16string_view part = run.substr(i, end - i);
        i = end;
        if (!named || transform == nullptr) {
            out.append(part);
            continue;
        }
        std::u16string key(part);
        if (const auto found = known.find(key); found != known.end()) {
            out.append(found->second);
            continue;
        }
        icu::UnicodeString text = Icu(part);
        transform->transliterate(text);
        if (known.size() >= kKnownRuns) known.clear();
        Append(text, out);
        known.emplace(std::move(key),
                      out.substr(out.size() - static_cast<std::size_t>(text.length())));
    }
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
