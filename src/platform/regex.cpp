#include "platform/regex.h"

#include <algorithm>
#include <atomic>

#include "platform/regex_system.h"

namespace rivenor::platform {

namespace {

std::atomic<bool> pretendUnavailable{false};

std::size_t CodePointCount(std::u16string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++count) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) ++i;
    }
    return count;
}

}  // namespace

bool RegexAvailable() { return !pretendUnavailable && SystemHasRegex(); }

void SetRegexUnavailableForTesting(bool unavailable) { pretendUnavailable = unavailable; }

std::unique_ptr<Regex> Regex::Compile(std::u16string_view pattern, RegexError& error) {
    error = {};
    if (!RegexAvailable()) {
        error.kind = RegexError::Kind::Unavailable;
        return nullptr;
    }
    std::int32_t offset = 0;
    std::unique_ptr<Regex> compiled = CompileSystemRegex(pattern, offset);
    if (compiled == nullptr) {
        // ICU reports the code point at which it gave up, which is the faulty one or, for
        // something left open, the end; either way a character the user can find.
        const std::size_t last = std::max<std::size_t>(CodePointCount(pattern), 1);
        error.kind = RegexError::Kind::Syntax;
        error.position = std::clamp<std::size_t>(offset > 0 ? offset : 1, 1, last);
    }
    return compiled;
}

}  // namespace rivenor::platform
