#pragma once
// The lines of a name list kept compactly until they are written: each folder's block
// holds the folder's part of the path once, then the rest of each line, so the text in
// memory is a fraction of the list file. The whole lines are made only where they are
// written, piece by piece, on any thread.
//
// A block's bytes: kBlockStart, the folder's part, '\0', then per line its name (with
// the separator for a folder) and '\0'. The walk hands a block over in parts, cut
// between lines; each part becomes one piece.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor {

class ListedLines {
public:
    static constexpr char kBlockStart = '\1';

    // Adds a part of a block; the block must be given to Keep (before or after). `block`
    // tells the blocks apart: the same for every part of one block while it lasts. The
    // parts of a block may have other blocks' between them, as a walk depth first makes
    // them.
    void AddPart(const void* block, std::string_view bytes);
    void Keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

    std::size_t size() const { return size_; }
    std::size_t Pieces() const { return pieces_.size(); }
    // The bytes of each piece's whole lines.
    const std::vector<std::size_t>& PieceSizes() const { return sizes_; }
    // Writes piece `i`'s whole lines, PieceSizes()[i] bytes, at `to`.
    void MakePiece(std::size_t i, char* to) const;
    // All the lines in one string.
    std::string Text() const;
    void clear();

private:
    struct Piece {
        std::string_view prefix;
        std::string_view names;  // each ending in '\0'
    };
    std::vector<Piece> pieces_;
    std::vector<std::size_t> sizes_;
    std::vector<std::shared_ptr<const void>> owners_;
    struct Open {
        const void* block;
        std::string_view prefix;
    };
    // The blocks that may go on: the innermost last.
    std::vector<Open> open_;
    std::size_t size_ = 0;
};

}  // namespace rivenor
