#include "listup/chunked_text.h"

#include <algorithm>
#include <cstring>

namespace rivenor {

void ChunkedText::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t used = size_ % kChunkSize;
        if (used == 0 && size_ / kChunkSize == chunks_.size()) {
            // Not zero-filled: memory is only taken up as it is written.
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
        }
        const std::size_t part = std::min(bytes.size(), kChunkSize - used);
        std::memcpy(chunks_.back().get() + used, bytes.data(), part);
        size_ += part;
        bytes.remove_prefix(part);
    }
}

ChunkedText::Joined ChunkedText::Join(std::string_view head) {
    Joined joined;
    joined.size = head.size() + size_;
    joined.data = std::make_unique_for_overwrite<char[]>(joined.size);
    std::memcpy(joined.data.get(), head.data(), head.size());
    std::size_t offset = head.size();
    for (auto& chunk : chunks_) {
        const std::size_t part = std::min(kChunkSize, joined.size - offset);
        std::memcpy(joined.data.get() + offset, chunk.get(), part);
        offset += part;
        chunk.reset();
    }
    chunks_.clear();
    size_ = 0;
    return joined;
}

}  // namespace rivenor
