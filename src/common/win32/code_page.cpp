#include "common/code_page.h"

#include "common/strings.h"

#include <windows.h>

#include <climits>

namespace rivenor {

namespace {

// The conversion APIs count in int; longer texts are converted piece by piece. A piece
// ends before a high surrogate so that a pair is never cut apart.
constexpr std::size_t kPiece = INT_MAX / 4;

std::size_t PieceLength(std::u16string_view text) {
    if (text.size() <= kPiece) return text.size();
    std::size_t length = kPiece;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    return length;
}

// False when a character had to be replaced.
bool AppendAnsi(std::u16string_view piece, std::string& out) {
    if (piece.empty()) return true;
    const auto* wide = reinterpret_cast<const wchar_t*>(piece.data());
    const int length = static_cast<int>(piece.size());
    // No best fit: a character the code page lacks becomes the code page's own default
    // character (a null default asks for exactly that), never a look-alike such as "A"
    // for "Ā", which could turn one file name into another. UTF-8 as the ANSI code page
    // takes neither flag nor default; it turns lone surrogates into U+FFFD itself.
    // UTF-8 holds every character but a lone surrogate, and takes no flag to report one.
    const UINT codePage = GetACP();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* reportDefault = utf8 ? nullptr : &usedDefault;
    const int needed =
        WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, reportDefault);
    if (needed <= 0) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    const int written = WideCharToMultiByte(CP_ACP, flags, wide, length, out.data() + start, needed,
                                            nullptr, reportDefault);
    out.resize(start + static_cast<std::size_t>(written > 0 ? written : 0));
    if (written <= 0) return false;
    return utf8 ? !HasLoneSurrogate(piece) : usedDefault == FALSE;
}

}  // namespace

bool AppendToSystemCodePage(std::string& out, std::u16string_view text) {
    bool whole = true;
    while (!text.empty()) {
        const std::size_t length = PieceLength(text);
        if (!AppendAnsi(text.substr(0, length), out)) whole = false;
        text.remove_prefix(length);
    }
    return whole;
}

bool FitsSystemCodePage(std::u16string_view text) {
    std::string ignored;
    return AppendToSystemCodePage(ignored, text);
}

std::string ToSystemCodePage(std::u16string_view text) {
    std::string out;
    AppendToSystemCodePage(out, text);
    return out;
}

std::u16string FromSystemCodePage(std::string_view bytes) {
    std::u16string out;
    if (bytes.empty()) return out;
    // Profile and log texts are small; one call is enough for any text under 2 GiB.
    const int length = static_cast<int>(bytes.size() > INT_MAX ? INT_MAX : bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return out;
    out.resize(static_cast<std::size_t>(needed));
    const int written = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length,
                                            reinterpret_cast<wchar_t*>(out.data()), needed);
    out.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    return out;
}

}  // namespace rivenor
