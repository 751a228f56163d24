/*
 * Checks regular expressions before a run and carries out searches and replacements with them. The
 * functions get their compiled pattern from Compiled, which keeps the latest one per thread, so
 * calls with the same pattern share one regex object and its search state. PatternRefusal and
 * MissingGroupRefusal turn faults into messages, while the two search functions treat an unusable
 * pattern as no match. ForEachPiece reads the replacement text for both the group check and the
 * replacing, so the two agree on what a $n is.
 */
#include "rename/pattern_search.h"

#include <memory>

#include "common/strings.h"
#include "platform/regex.h"

namespace rivenor {

namespace {

// The compiled pattern of the run at hand, per thread: the preview and the run compile it
// once, not once per name.
struct CompiledPattern {
    std::u16string source;
    std::unique_ptr<platform::Regex> regex;
    platform::RegexError error;
    // Tells an unused cache from one that holds the empty pattern, as `source` is empty in both.
    bool ready = false;
};

// The cache owns the returned regex, and a call on the same thread with another pattern replaces
// it, so the pointer must not be kept across such a call. Null means no usable pattern, with the
// reason in `error`.
platform::Regex* Compiled(std::u16string_view pattern, platform::RegexError* error = nullptr) {
    thread_local CompiledPattern cached;
    if (!platform::RegexAvailable()) {
        if (error != nullptr) *error = {platform::RegexError::Kind::Unavailable, 0};
        return nullptr;
    }
    if (!cached.ready || cached.source != pattern) {
        cached.source.assign(pattern);
        cached.regex = platform::Regex::Compile(pattern, cached.error);
        // Set after a failed compile too: the null regex and its error are kept, so a faulty
        // pattern is not compiled again for each name.
        cached.ready = true;
    }
    if (error != nullptr) *error = cached.error;
    return cached.regex.get();
}

bool IsSurrogatePairAt(std::u16string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
           text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
}

// Calls `reference(n, at)` for each $n of `replacement` and `literal(text)` for the text
// between them.
template <typename Literal, typename Reference>
void ForEachPiece(std::u16string_view replacement, Literal literal, Reference reference) {
    // `start` is where the text not yet handed on begins. For a$1b$$ the calls are literal a,
    // reference 1, literal b$ and a last empty literal. One digit is read, so $12 is group 1
    // followed by a 2, and a $ at the very end stays literal.
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < replacement.size(); ++i) {
        if (replacement[i] != u'$') continue;
        const char16_t next = replacement[i + 1];
        if (next == u'$') {
            literal(replacement.substr(start, i + 1 - start));  // one dollar sign kept
            start = i + 2;
            // Skips the second dollar sign, so that $$1 gives $1 as text and not a reference.
            ++i;
        } else if (next >= u'0' && next <= u'9') {
            literal(replacement.substr(start, i - start));
            reference(static_cast<int>(next - u'0'));
            start = i + 2;
            ++i;
        }
    }
    literal(replacement.substr(start));
}

}  // namespace

std::u16string PatternRefusal(std::u16string_view label, std::u16string_view pattern, int* faultAt,
                              int* faultLength) {
    platform::RegexError error;
    if (faultAt != nullptr) *faultAt = 0;
    if (faultLength != nullptr) *faultLength = 0;
    if (Compiled(pattern, &error) != nullptr) return {};
    if (error.kind == platform::RegexError::Kind::Unavailable) {
        return u"このシステムには正規表現の機能（icu.dll）がないため、正規表現は使えません。";
    }
    // The position counts code points; the text box counts UTF-16 units.
    std::size_t at = 0;
    // Position 1 is the first character and leaves `at` at 0. If an emoji of two units comes
    // before the fault, the position is 2 and `at` becomes 2. A position past the end stops at the
    // pattern's length, and the fault length stays 0.
    for (std::size_t n = 1; n < error.position && at < pattern.size(); ++n) {
        at += IsSurrogatePairAt(pattern, at) ? 2 : 1;
    }
    if (faultAt != nullptr) *faultAt = static_cast<int>(at);
    if (faultLength != nullptr && at < pattern.size()) {
        *faultLength = IsSurrogatePairAt(pattern, at) ? 2 : 1;
    }
    return std::u16string(label) + u"の正規表現に誤りがあります（" +
           FormatDecimal(static_cast<std::int64_t>(error.position)) + u"文字目）。";
}

std::u16string MissingGroupRefusal(std::u16string_view pattern, std::u16string_view replacement) {
    const platform::Regex* regex = Compiled(pattern);
    if (regex == nullptr) return {};
    int missing = -1;
    // A dry run over the replacement that ignores the literals and keeps the first group out of
    // range: two groups and $3$4 report $3. $0 is the whole match and needs no group.
    ForEachPiece(
        replacement, [](std::u16string_view) {},
        [&](int group) {
            if (missing < 0 && group > regex->GroupCount()) missing = group;
        });
    if (missing < 0) return {};
    return u"変換文字列の$" + FormatDecimal(missing) +
           u"に当たるグループ（括弧）が対象文字列にありません。";
}

bool AppendReplacedByPattern(std::u16string_view part, std::u16string_view pattern,
                             std::u16string_view replacement, std::u16string& out) {
    platform::Regex* regex = Compiled(pattern);
    if (regex == nullptr) return false;
    const std::size_t before = out.size();
    std::size_t copied = 0;
    // A flag of its own is needed because an empty match at the start leaves `copied` at 0, just
    // as no match does.
    bool found = false;
    platform::RegexMatch match;
    regex->Start(part);
    while (regex->Next(match)) {
        found = true;
        const auto [begin, end] = match.groups[0];
        out.append(part.substr(copied, begin - copied));
        ForEachPiece(
            replacement, [&](std::u16string_view text) { out.append(text); },
            [&](int group) {
                const auto span = match.groups[static_cast<std::size_t>(group)];
                // A group without an offset, such as one in an alternative that was not taken,
                // adds nothing.
                if (span.begin != platform::kNoOffset) {
                    out.append(part.substr(span.begin, span.end - span.begin));
                }
            });
        copied = end;
    }
    if (!found) {
        out.resize(before);
        return false;
    }
    out.append(part.substr(copied));
    return true;
}

// Gives nothing both when there is no match and when the pattern is unusable, so
// DeletedByDelimiterInto keeps the name in either case.
std::optional<std::pair<std::size_t, std::size_t>> FirstPatternMatch(std::u16string_view text,
                                                                     std::u16string_view pattern) {
    platform::Regex* regex = Compiled(pattern);
    if (regex == nullptr) return std::nullopt;
    platform::RegexMatch match;
    regex->Start(text);
    if (!regex->Next(match)) return std::nullopt;
    return std::pair{match.groups[0].begin, match.groups[0].end};
}

}  // namespace rivenor
