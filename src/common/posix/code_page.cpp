#include "common/code_page.h"

#include "common/strings.h"

namespace rivenor {

// POSIX systems write UTF-8; a lone surrogate (an undecodable byte of a file name)
// has no character to stand for, so it is written as U+FFFD.
std::string ToSystemCodePage(std::u16string_view text) { return EncodeUtf8Strict(text); }

bool FitsSystemCodePage(std::u16string_view text) { return !HasLoneSurrogate(text); }

bool AppendToSystemCodePage(std::string& out, std::u16string_view text) {
    AppendUtf8Strict(out, text);
    return FitsSystemCodePage(text);
}

std::u16string FromSystemCodePage(std::string_view bytes) { return DecodeUtf8Escaped(bytes); }

}  // namespace rivenor
