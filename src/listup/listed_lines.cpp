#include "listup/listed_lines.h"

#include <cstdint>
#include <cstring>

namespace rivenor {

namespace {

// The '\0' bytes in `bytes`, eight at a time: this runs on the walk's own thread.
std::size_t CountZeros(std::string_view bytes) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    std::size_t zeros = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        // High bit set in each byte that is not zero.
        const std::uint64_t nonZero = ((word & kLow7) + kLow7) | word;
        // One in each zero byte, summed into the top byte by the multiplication (a
        // popcount is a library call on a build for any x86-64).
        const std::uint64_t ones = (~nonZero & ~kLow7) >> 7;
        zeros += static_cast<std::size_t>((ones * 0x0101010101010101ULL) >> 56);
    }
    for (; i < bytes.size(); ++i) zeros += bytes[i] == '\0';
    return zeros;
}

}  // namespace

void ListedLines::AddPart(const void* block, std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.front() == kBlockStart) {
        const std::size_t end = bytes.find('\0');
        open_.push_back({block, bytes.substr(1, end - 1)});
        bytes.remove_prefix(end + 1);
    } else {
        // The blocks begun after this one have ended.
        while (open_.size() > 1 && open_.back().block != block) open_.pop_back();
    }
    if (bytes.empty() || open_.empty()) return;
    const std::string_view prefix = open_.back().prefix;
    // Each line: its name's bytes (and '\0') plus the folder's part and CR LF.
    const std::size_t lines = CountZeros(bytes);
    const std::size_t size = bytes.size() + lines * (prefix.size() + 1);
    pieces_.push_back({prefix, bytes});
    sizes_.push_back(size);
    size_ += size;
}

void ListedLines::MakePiece(std::size_t i, char* to) const {
    const Piece& piece = pieces_[i];
    const char* at = piece.names.data();
    const char* const end = at + piece.names.size();
    while (at < end) {
        const char* const stop = static_cast<const char*>(std::memchr(at, '\0', end - at));
        std::memcpy(to, piece.prefix.data(), piece.prefix.size());
        to += piece.prefix.size();
        std::memcpy(to, at, stop - at);
        to += stop - at;
        *to++ = '\r';
        *to++ = '\n';
        at = stop + 1;
    }
}

std::string ListedLines::Text() const {
    std::string text(size_, '\0');
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        MakePiece(i, text.data() + at);
        at += sizes_[i];
    }
    return text;
}

void ListedLines::clear() {
    pieces_.clear();
    sizes_.clear();
    owners_.clear();
    open_.clear();
    size_ = 0;
}

}  // namespace rivenor
