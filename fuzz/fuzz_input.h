#pragma once
// Turns fuzzer bytes into the values a target needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rivenor::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // A UTF-16 string of up to `maxUnits` code units, two bytes each.
    std::u16string Text(std::size_t maxUnits) {
        std::size_t units = Byte() % (maxUnits + 1);
        std::u16string text;
        while (units-- > 0 && pos_ + 1 < size_) {
            text.push_back(static_cast<char16_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
            pos_ += 2;
        }
        return text;
    }

    std::string_view Rest() {
        const std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace rivenor::fuzz
