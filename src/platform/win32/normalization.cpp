#include "platform/normalization_system.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

void AppendNormalized(NORM_FORM form, std::u16string_view run, std::u16string& out) {
    const std::wstring source = win32::Wide(run);
    const int sourceLength = static_cast<int>(source.size());
    // The first answer is an estimate; a buffer found too small tells a better one.
    int capacity = NormalizeString(form, source.data(), sourceLength, nullptr, 0);
    for (int attempt = 0; capacity > 0 && attempt < 4; ++attempt) {
        std::wstring buffer(static_cast<std::size_t>(capacity), L'\0');
        const int length =
            NormalizeString(form, source.data(), sourceLength, buffer.data(), capacity);
        if (length > 0) {
            buffer.resize(static_cast<std::size_t>(length));
            out.append(win32::FromWide(buffer));
            return;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        capacity = -length;
    }
    out.append(run);
}

}  // namespace

void AppendNfc(std::u16string_view run, std::u16string& out) {
    AppendNormalized(NormalizationC, run, out);
}

void AppendNfkc(std::u16string_view run, std::u16string& out) {
    AppendNormalized(NormalizationKC, run, out);
}

}  // namespace rivenor::platform
