#pragma once
// A large text built piece by piece and then handed over in parts, in order. Bytes are
// either copied into chunks of the text's own (which never move, so growing copies
// nothing already there), or left where they are: a block made elsewhere is kept alive
// with the text and only a view of it is stored. Writing the parts one after the other
// gives the text without ever making it one block.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace rivenor {

class ChunkedText {
public:
    // Copies `bytes` to the end of the text.
    void Append(std::string_view bytes);
    // Adds `bytes` where they lie: their owner must be given to Keep (before or after)
    // or otherwise outlive the text.
    void AppendKept(std::string_view bytes);
    void Keep(std::shared_ptr<const void> owner);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The text in order; valid until the text changes.
    const std::vector<std::string_view>& Parts() const { return parts_; }
    void clear();

    struct Joined {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::string_view view() const { return {data.get(), size}; }
    };
    // `head` followed by the text, in one block; the text is empty afterwards.
    Joined Join(std::string_view head);

    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

private:
    void AddPart(std::string_view bytes);

    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = kChunkSize;  // of the last chunk
    std::vector<std::shared_ptr<const void>> owners_;
    std::vector<std::string_view> parts_;
    std::size_t size_ = 0;
};

}  // namespace rivenor
