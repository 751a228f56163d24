#pragma once
// Rule 0's find text and rule 4's delimiter as regular expressions (platform::Regex):
// the checks before a run, and the searches of the rules. A replacement takes $0 (the
// whole match) to $9 (the ninth group) and $$ for a dollar sign; any other $ stands for
// itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rivenor {

// Why `pattern` cannot be used, as the message the run shows: `label` (the caption of its
// text box) + "の正規表現に誤りがあります（N文字目）。", or that the system has no regular
// expressions; empty when it can be used. `faultAt` and `faultLength` get where the
// faulty character lies in `pattern`, in UTF-16 units (0 and 0 when no character is).
std::u16string PatternRefusal(std::u16string_view label, std::u16string_view pattern,
                              int* faultAt = nullptr, int* faultLength = nullptr);

// The message for a $n of `replacement` that names a group `pattern` does not have; empty
// when every reference has its group (or the pattern does not compile).
std::u16string MissingGroupRefusal(std::u16string_view pattern, std::u16string_view replacement);

// Appends `part` with every match of `pattern` replaced by `replacement` (its $n filled
// in) to `out`; false, with `out` as it was, when nothing matches.
bool AppendReplacedByPattern(std::u16string_view part, std::u16string_view pattern,
                             std::u16string_view replacement, std::u16string& out);

// Where the first match of `pattern` in `text` begins and ends.
std::optional<std::pair<std::size_t, std::size_t>> FirstPatternMatch(std::u16string_view text,
                                                                     std::u16string_view pattern);

}  // namespace rivenor
