#include "common/code_page.h"

#include "common/strings.h"

namespace rivenor {

// POSIX systems write UTF-8; a lone surrogate (an undecodable byte of a file name)
// has no character to stand for, so it is written as U+FFFD.
std::string ToSystemCodePage(std::u16string_view text) { return EncodeUtf8Strict(text); }

bool FitsSystemCodePage(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF) continue;
        if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool AppendToSystemCodePage(std::string& out, std::u16string_view text) {
    AppendUtf8Strict(out, text);
    return FitsSystemCodePage(text);
}

std::u16string FromSystemCodePage(std::string_view bytes) { return DecodeUtf8Escaped(bytes); }

}  // namespace rivenor
