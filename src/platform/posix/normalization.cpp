#include <unicode/unorm2.h>

#include "platform/normalization_system.h"

namespace rivenor::platform {

namespace {

// ICU normalizes UTF-16 in place, with no round trip through UTF-8 and no allocation per name
// beyond the output's growth; a rename of many decomposed names spends most of its own time
// here. `run` itself when the normalizer cannot be had or refuses.
void AppendNormalized(const UNormalizer2* normalizer, UErrorCode status, std::u16string_view run,
                      std::u16string& out) {
    if (U_FAILURE(status) || run.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
        out.append(run);
        return;
    }
    const std::size_t at = out.size();
    // Composition never lengthens text by more than a few characters per character (the
    // canonical closures); start with room for the whole run and grow when ICU asks.
    std::int32_t room = static_cast<std::int32_t>(run.size()) + 8;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(at + static_cast<std::size_t>(room));
        status = U_ZERO_ERROR;
        const std::int32_t length =
            unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(run.data()),
                             static_cast<std::int32_t>(run.size()),
                             reinterpret_cast<UChar*>(out.data() + at), room, &status);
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

void AppendNfc(std::u16string_view run, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    AppendNormalized(nfc, status, run, out);
}

// ICU's NFKC_Casefold: NFKC with full case folding (ß as ss), default-ignorable characters
// dropped.
void AppendFoldedForms(std::u16string_view run, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* folded = unorm2_getNFKCCasefoldInstance(&status);
    AppendNormalized(folded, status, run, out);
}

void AppendNfkc(std::u16string_view run, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    AppendNormalized(nfkc, status, run, out);
}

}  // namespace rivenor::platform
