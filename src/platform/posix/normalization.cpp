#include <unicode/unorm2.h>

#include "platform/normalization_system.h"

namespace rivenor::platform {

// ICU composes UTF-16 in place, with no round trip through UTF-8 and no allocation per name
// beyond the output's growth; a rename of many decomposed names spends most of its own time
// here.
void AppendNfc(std::u16string_view run, std::u16string& out) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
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
        const std::int32_t length = unorm2_normalize(
            nfc, reinterpret_cast<const UChar*>(run.data()), static_cast<std::int32_t>(run.size()),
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

}  // namespace rivenor::platform
