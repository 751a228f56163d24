/*
 * Replaces a text wherever its folded form occurs in the folded form of another, leaving
 * everything outside the matches in its original spelling. FoldPieces cuts the text at character
 * boundaries and records each cut twice, at the same index: in FoldedAt as an offset into the
 * folded text, in Original as one into the source. AppendReplacedAcrossForms searches the folded
 * text and uses these pairs to carry a match back to the source.
 */
#include "rename/form_search.h"

#include <algorithm>
#include <optional>

#include "platform/characters.h"
#include "platform/normalization.h"

namespace rivenor {

namespace {

void AppendFolded(std::u16string_view piece, std::u16string& out) {
    if (piece.size() == 1 && piece[0] < 0x80) {  // most names: no call to the system
        const char16_t c = piece[0];
        out += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
        return;
    }
    out += platform::FoldedForms(piece);
}

// The pieces joined where folding the two together differs from folding each alone, as
// NFKC joins a kana and a voiced mark that the system's character rules keep apart.
void JoinWhereFoldingJoins(std::u16string_view text, const std::u16string& whole,
                           FoldedPieces& out) {
    FoldedPieces joined;
    joined.FoldedAt.assign(1, 0);
    joined.Original.assign(1, 0);
    for (std::size_t k = 0; k + 1 < out.Original.size(); ++k) {
        const std::size_t begin = out.Original[k], end = out.Original[k + 1];
        std::u16string piece;
        AppendFolded(text.substr(begin, end - begin), piece);
        if (k > 0) {
            // The last entry is where the latest joined piece ends, so the one before it is where
            // that piece begins.
            const std::size_t segment = joined.Original[joined.Original.size() - 2];
            const std::size_t foldedSegment = joined.FoldedAt[joined.FoldedAt.size() - 2];
            const std::u16string together =
                platform::FoldedForms(text.substr(segment, end - segment));
            std::u16string apart(joined.Folded, foldedSegment);
            apart += piece;
            // The latest piece grows instead of a new one being added: a kana and a mark, one unit
            // each, that fold together to one unit turn Original {0, 1} into {0, 2}, while
            // FoldedAt stays {0, 1}.
            if (together != apart) {
                joined.Folded.replace(foldedSegment, std::u16string::npos, together);
                joined.FoldedAt.back() = joined.Folded.size();
                joined.Original.back() = end;
                continue;
            }
        }
        joined.Folded += piece;
        joined.FoldedAt.push_back(joined.Folded.size());
        joined.Original.push_back(end);
    }
    // Only neighbours were compared, so the result must still equal the folding of the whole text.
    if (joined.Folded == whole) {
        out = std::move(joined);
        return;
    }
    // Nothing cuts the text where its folded form can be cut too: it is one piece.
    out.Folded = whole;
    // With one piece, only a match that covers the whole text can be replaced.
    out.FoldedAt = {0, whole.size()};
    out.Original = {0, text.size()};
}

}  // namespace

void FoldPieces(std::u16string_view text, FoldedPieces& out) {
    out.Folded.clear();
    out.FoldedAt.assign(1, 0);
    out.Original.assign(1, 0);
    thread_local std::vector<std::size_t> boundaries;
    platform::CharacterBoundaries(text, boundaries);
    bool ascii = true;
    for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
        const std::u16string_view piece =
            text.substr(boundaries[k], boundaries[k + 1] - boundaries[k]);
        ascii = ascii && piece.size() == 1 && piece[0] < 0x80;
        AppendFolded(piece, out.Folded);
        out.FoldedAt.push_back(out.Folded.size());
        out.Original.push_back(boundaries[k + 1]);
    }
    if (ascii) return;  // ASCII folds letter by letter
    const std::u16string whole = platform::FoldedForms(text);
    if (out.Folded != whole) JoinWhereFoldingJoins(text, whole, out);
}

bool AppendReplacedAcrossForms(std::u16string_view part, std::u16string_view find,
                               std::u16string_view replacement, std::u16string& out) {
    thread_local std::u16string findText, needle;
    // Kept per thread, so a run over many names folds the same search text once.
    if (findText != find) {
        findText.assign(find);
        needle = platform::FoldedForms(find);
    }
    if (needle.empty() || part.empty()) return false;
    thread_local FoldedPieces pieces;
    FoldPieces(part, pieces);
    const std::vector<std::size_t>& at = pieces.FoldedAt;
    // The piece that begins at folded offset `offset`, or none.
    const auto pieceAt = [&at](std::size_t offset) -> std::optional<std::size_t> {
        // The first of equal offsets wins: in {0, 1, 1, 2}, offset 1 gives index 1, so a piece
        // that folds to nothing stays out of a match ending there and belongs to one beginning
        // there.
        const auto found = std::lower_bound(at.begin(), at.end(), offset);
        if (found == at.end() || *found != offset) return std::nullopt;
        return static_cast<std::size_t>(found - at.begin());
    };
    const std::size_t before = out.size();
    std::size_t copied = 0;
    bool found = false;
    for (std::size_t from = 0, hit;
         (hit = pieces.Folded.find(needle, from)) != std::u16string::npos;) {
        // Both ends must be cuts. If one character folds to "fi", FoldedAt is {0, 2}, and a search
        // for "f" hits at 0 but ends at 1, which is no cut.
        const auto first = pieceAt(hit);
        const auto last = first ? pieceAt(hit + needle.size()) : std::nullopt;
        if (!last) {  // it would cut a character apart
            from = hit + 1;
            continue;
        }
        // `copied` counts in the source, `from` and `hit` in the folded text.
        out.append(part.substr(copied, pieces.Original[*first] - copied));
        out.append(replacement);
        copied = pieces.Original[*last];
        // Matches never overlap: "aa" in "aaa" is replaced once, and the last "a" is copied after
        // the loop.
        from = hit + needle.size();
        found = true;
    }
    if (!found) {
        out.resize(before);
        return false;
    }
    out.append(part.substr(copied));
    return true;
}

}  // namespace rivenor
