#pragma once
// Regular expressions over UTF-16 text, from the system's ICU: the ICU library on POSIX,
// icu.dll (Windows 10 1903 and later) on Windows, where an older system or Wine has none.
// Matching goes by code point: `.` takes a surrogate pair whole, and no match begins or
// ends inside one.

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace rivenor::platform {

// Whether this system can match regular expressions at all.
bool RegexAvailable();

// For window tests: behave as a system without ICU (true), or as this one (false).
void SetRegexUnavailableForTesting(bool unavailable);

inline constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
inline constexpr int kMaxGroupReference = 9;  // $0 to $9

// One match: the whole (group 0) and the groups 1 to 9 of the pattern, as UTF-16 offsets
// into the text; a group that took no part in the match has begin == kNoOffset.
struct RegexMatch {
    struct Span {
        std::size_t begin = kNoOffset, end = kNoOffset;
    };
    std::array<Span, kMaxGroupReference + 1> groups;
};

// Why a pattern cannot be used.
struct RegexError {
    enum class Kind { None, Syntax, Unavailable };
    Kind kind = Kind::None;
    // Syntax: where the system found the fault, counted in code points from 1 (a surrogate
    // pair counting once), as the user counts the characters of the pattern.
    std::size_t position = 0;
};

class Regex {
public:
    virtual ~Regex() = default;

    // The pattern compiled, case-sensitive; null with `error` set when it cannot be.
    static std::unique_ptr<Regex> Compile(std::u16string_view pattern, RegexError& error);

    // The number of capturing groups of the pattern.
    virtual int GroupCount() const = 0;

    // Starts on `text`, which must outlive the matches; then Next gives each match, left to
    // right, without overlaps, an empty match never twice at one place. False at the end,
    // and also when one search takes the engine too long (a pattern that backtracks without
    // end): the rest of the text then counts as holding no match.
    virtual void Start(std::u16string_view text) = 0;
    virtual bool Next(RegexMatch& match) = 0;
};

}  // namespace rivenor::platform
