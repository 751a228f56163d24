#pragma once
// A large text built piece by piece and then handed over as one block. It grows in
// chunks, so growing never copies what is already there, and joining gives each chunk
// back as soon as it is copied: the peak stays near one text's size, where a doubling
// buffer holds up to three (old block, new block, slack).

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace rivenor {

class ChunkedText {
public:
    void Append(std::string_view bytes);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    struct Joined {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::string_view view() const { return {data.get(), size}; }
    };
    // `head` followed by the text, in one block; the text is empty afterwards.
    Joined Join(std::string_view head);

    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace rivenor
