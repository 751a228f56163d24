/*
 * Collects a long text as an ordered list of views on bytes that lie in its own chunks or in
 * blocks made elsewhere. `Append` and `AppendKept` both end in `AddPart`, which keeps `size_`
 * equal to the summed length of the parts; `Join` sizes its block by that sum.
 */
#include "listup/chunked_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace rivenor {

void ChunkedText::AddPart(std::string_view bytes) {
    size_ += bytes.size();
    // Bytes that follow the last part where they lie extend it.
    if (!parts_.empty() && parts_.back().data() + parts_.back().size() == bytes.data()) {
        parts_.back() = std::string_view(parts_.back().data(), parts_.back().size() + bytes.size());
        return;
    }
    parts_.push_back(bytes);
}

void ChunkedText::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        // `chunkUsed_` starts out as `kChunkSize`, so the first call allocates here too. With
        // 1,048,570 bytes used, 20 more are split: 6 fill this chunk and 14 open the next.
        if (chunkUsed_ == kChunkSize) {
            // Not zero-filled: memory is only taken up as it is written.
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
            chunkUsed_ = 0;
        }
        const std::size_t part = std::min(bytes.size(), kChunkSize - chunkUsed_);
        char* to = chunks_.back().get() + chunkUsed_;
        std::memcpy(to, bytes.data(), part);
        chunkUsed_ += part;
        AddPart(std::string_view(to, part));
        bytes.remove_prefix(part);
    }
}

void ChunkedText::AppendKept(std::string_view bytes) {
    if (!bytes.empty()) AddPart(bytes);
}

void ChunkedText::Keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

void ChunkedText::clear() {
    parts_.clear();
    owners_.clear();
    chunks_.clear();
    // Counts as a full chunk, so the next `Append` allocates one before it asks for the last of an
    // empty vector.
    chunkUsed_ = kChunkSize;
    size_ = 0;
}

ChunkedText::Joined ChunkedText::Join(std::string_view head) {
    Joined joined;
    joined.size = head.size() + size_;
    joined.data = std::make_unique_for_overwrite<char[]>(joined.size);
    std::memcpy(joined.data.get(), head.data(), head.size());
    std::size_t offset = head.size();
    for (const std::string_view part : parts_) {
        std::memcpy(joined.data.get() + offset, part.data(), part.size());
        offset += part.size();
    }
    // Only after the copying, since the parts point into the memory released here.
    clear();
    return joined;
}

}  // namespace rivenor
