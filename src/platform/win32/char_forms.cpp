/*
 * Converts characters through the system's locale-invariant string mapping. A run is cut into
 * stretches that the conversion names and stretches it does not; the former are mapped, the latter
 * copied, so the order is kept and the output is only appended to. Nfkc goes to its own routine,
 * while the Shift-JIS repair is reported as unavailable and leaves text as it is.
 */
#include "platform/char_forms_system.h"
#include "platform/normalization_system.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

DWORD MapFlags(CharConversion conversion) {
    switch (conversion) {
        case CharConversion::HalfWidthAscii:
            return LCMAP_HALFWIDTH;
        case CharConversion::FullWidthKana:
            return LCMAP_FULLWIDTH;
        case CharConversion::HiraganaToKatakana:
            return LCMAP_KATAKANA;
        case CharConversion::KatakanaToHiragana:
            return LCMAP_HIRAGANA;
        case CharConversion::Lower:
            return LCMAP_LOWERCASE;
        // Takes every conversion not listed above; Nfkc and ShiftJisRepair never get here, as
        // AppendConverted returns before asking for flags.
        default:
            return LCMAP_UPPERCASE;
    }
}

void AppendMapped(DWORD flags, std::u16string_view run, std::u16string& out) {
    const std::wstring source = win32::Wide(run);
    const int sourceLength = static_cast<int>(source.size());
    // Without a buffer the call only returns the length needed; no terminator is counted, since
    // the source length is given.
    const int capacity = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source.data(), sourceLength,
                                       nullptr, 0, nullptr, nullptr, 0);
    if (capacity > 0) {
        std::wstring buffer(static_cast<std::size_t>(capacity), L'\0');
        const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, source.data(), sourceLength,
                                         buffer.data(), capacity, nullptr, nullptr, 0);
        if (length > 0) {
            buffer.resize(static_cast<std::size_t>(length));
            out.append(win32::FromWide(buffer));
            return;
        }
    }
    // Reached when either call fails: the run then stays in the text unchanged instead of being
    // lost.
    out.append(run);
}

}  // namespace

bool ConversionAvailable(CharConversion conversion) {
    return conversion != CharConversion::ShiftJisRepair;
}

void AppendConverted(CharConversion conversion, std::u16string_view run, std::u16string& out) {
    if (conversion == CharConversion::Nfkc) {
        AppendNfkc(run, out);
        return;
    }
    if (conversion == CharConversion::ShiftJisRepair) {
        out.append(run);
        return;
    }
    // LCMapStringEx sees the characters the command names alone, since its width and kana
    // flags would also change others (LCMAP_HALFWIDTH halves katakana).
    const DWORD flags = MapFlags(conversion);
    std::size_t i = 0;
    while (i < run.size()) {
        std::size_t end = i;
        // The unit at i sets the kind of its stretch, so end moves by at least one and the loop
        // finishes.
        const bool named = NamedBy(conversion, run[i]);
        while (end < run.size() && NamedBy(conversion, run[end]) == named) ++end;
        if (named) {
            AppendMapped(flags, run.substr(i, end - i), out);
        } else {
            out.append(run.substr(i, end - i));
        }
        i = end;
    }
}

bool RepairShiftJis(std::u16string_view, std::u16string&) { return false; }

}  // namespace rivenor::platform
