#pragma once
// The pieces of a journal's lines and of its summary's: numbers in decimal, fields
// between tabs. Both files are read and written with these, so they agree.

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor::journal_fields {

template <class Number>
void AppendNumber(std::string& out, Number value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The whole of `text` is the number, nothing before or after it.
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

inline std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace rivenor::journal_fields
