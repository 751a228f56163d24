/*
 * Appends a run of text to an output string in a normalized form, worked out by the system's own
 * Unicode functions. Each run goes to wide characters, through one or two conversions, and back.
 * When a conversion fails, the run is appended as it came, so text is never lost and callers get
 * no sign of the failure.
 */
#include "platform/normalization_system.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

// `source` in normalization form `form`; nothing when the system refuses it.
std::optional<std::wstring> Normalized(NORM_FORM form, const std::wstring& source) {
    // The length is passed explicitly, so no terminating NUL is counted in the results.
    const int sourceLength = static_cast<int>(source.size());
    // The first answer is an estimate; a buffer found too small tells a better one.
    int capacity = NormalizeString(form, source.data(), sourceLength, nullptr, 0);
    for (int attempt = 0; capacity > 0 && attempt < 4; ++attempt) {
        std::wstring buffer(static_cast<std::size_t>(capacity), L'\0');
        const int length =
            NormalizeString(form, source.data(), sourceLength, buffer.data(), capacity);
        if (length > 0) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        // A buffer too small is answered with the new estimate negated: -12 means try 12. Zero
        // ends the loop.
        capacity = -length;
    }
    return std::nullopt;
}

// `text` in lower case by the invariant locale's rules, which know no language of their own.
std::optional<std::wstring> LowerCase(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length,
                                     nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length,
                                      out.data(), needed, nullptr, nullptr, 0);
    if (written <= 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

// Each run is composed on its own: e followed by U+0301 becomes U+00E9 only if both are in the
// same run.
void AppendNfc(std::u16string_view run, std::u16string& out) {
    const std::optional<std::wstring> composed = Normalized(NormalizationC, win32::Wide(run));
    if (composed) {
        out.append(win32::FromWide(*composed));
    } else {
        out.append(run);
    }
}

// Compatibility forms are resolved before lowering: fullwidth U+FF21 becomes A, then a. If only
// the lowering fails, the original run is appended, not the half-converted text.
void AppendFoldedForms(std::u16string_view run, std::u16string& out) {
    const std::optional<std::wstring> compatible = Normalized(NormalizationKC, win32::Wide(run));
    const std::optional<std::wstring> folded = compatible ? LowerCase(*compatible) : std::nullopt;
    if (folded) {
        out.append(win32::FromWide(*folded));
    } else {
        out.append(run);
    }
}

// Like the folded form but keeps case: U+FF21 ends as A.
void AppendNfkc(std::u16string_view run, std::u16string& out) {
    const std::optional<std::wstring> compatible = Normalized(NormalizationKC, win32::Wide(run));
    if (compatible) {
        out.append(win32::FromWide(*compatible));
    } else {
        out.append(run);
    }
}

}  // namespace rivenor::platform
