#pragma once
// Rule 0's search across the forms of characters: the find text and the name compared
// after NFKC and case folding (platform::FoldedForms), so that abc finds ＡＢＣ and ABC, and
// ガ finds its decomposed twin and half-width ｶﾞ. What is replaced is the matching part of
// the name as it stands.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor {

// `text` folded piece by piece, with where each piece lies in both: piece k is
// text[Original[k], Original[k + 1]) and folds to Folded.substr(FoldedAt[k], ...); both
// tables start at 0 and end with the lengths. A piece is a character as the user sees it,
// or several where folding joins them (a kana and a voiced mark written apart).
struct FoldedPieces {
    std::u16string Folded;
    std::vector<std::size_t> FoldedAt;
    std::vector<std::size_t> Original;
};
void FoldPieces(std::u16string_view text, FoldedPieces& out);

// Appends `part` with every occurrence of `find` across forms replaced by `replacement`,
// left to right without overlaps, to `out`; an occurrence covers whole pieces. False, with
// `out` as it was, when there is none.
bool AppendReplacedAcrossForms(std::u16string_view part, std::u16string_view find,
                               std::u16string_view replacement, std::u16string& out);

}  // namespace rivenor
