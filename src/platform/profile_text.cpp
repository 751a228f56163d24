#include "platform/profile_text.h"

#include <algorithm>
#include <cstring>

#include "common/code_page.h"
#include "common/strings.h"

namespace rivenor::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\v\f";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// One physical line: its content is text[begin, end); the next line starts at `next`
// (equal to `end` for a last line without a line end).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

class LineReader {
public:
    explicit LineReader(std::string_view text)
        : text_(text), nextCr_(Find('\r')), nextLf_(Find('\n')) {}

    bool Next(Line& line) {
        if (pos_ >= text_.size()) return false;
        // Each kind of line end is looked for only once it has been passed, so files
        // with only LF or only CR lines are still read in one pass.
        if (nextCr_ < pos_) nextCr_ = Find('\r');
        if (nextLf_ < pos_) nextLf_ = Find('\n');
        line.begin = pos_;
        line.end = std::min(nextCr_, nextLf_);
        line.next = line.end;
        if (line.next < text_.size()) {
            // CR LF is one line end; "not found" is text_.size(), which must not pass
            // for the LF after a CR that ends the file.
            const bool crLf =
                line.end == nextCr_ && nextLf_ == nextCr_ + 1 && nextLf_ < text_.size();
            line.next += crLf ? 2 : 1;
        }
        pos_ = line.next;
        return true;
    }

private:
    std::size_t Find(char c) const {
        const void* found = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
        return found == nullptr ? text_.size() : static_cast<const char*>(found) - text_.data();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t nextCr_;
    std::size_t nextLf_;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // keys only, trimmed
};

// Blank lines, comments (";" first), "[" lines without "]", and lines with neither
// "[" nor a named "=" are Other: they never match and are kept as they are.
ParsedLine ParseLine(std::string_view content, bool firstLine) {
    if (firstLine && content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    content = Trim(content);
    if (content.empty() || content.front() == ';') return {};
    if (content.front() == '[') {
        const auto close = content.rfind(']');
        if (close == 0 || close == std::string_view::npos) return {};
        return {LineKind::Section, Trim(content.substr(1, close - 1)), {}};
    }
    const auto equals = content.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view name = Trim(content.substr(0, equals));
    if (name.empty()) return {};
    return {LineKind::Key, name, Trim(content.substr(equals + 1))};
}

bool NameMatches(std::string_view bytes, std::u16string_view name) {
    return EqualsIgnoringCase(FromSystemCodePage(bytes), name);
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool HasNoLineBreakOrNul(std::u16string_view text) {
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

// Where the first section named `section` is, and where `key` is inside it.
struct Location {
    bool sectionFound = false;
    std::optional<Line> keyLine;      // the line holding the key
    std::string_view keyName;         // the key as the file spells it
    std::size_t appendAt = 0;         // after the section's last key (or its header)
    bool appendNeedsLineEnd = false;  // that line is the file's last and has no line end
};

Location Locate(std::string_view text, std::u16string_view section, std::u16string_view key) {
    Location where;
    bool inSection = false;
    bool firstLine = true;
    LineReader reader(text);
    for (Line line; reader.Next(line); firstLine = false) {
        const ParsedLine parsed =
            ParseLine(text.substr(line.begin, line.end - line.begin), firstLine);
        if (parsed.kind == LineKind::Section) {
            // Only the first section of the name counts, as with the Windows calls.
            if (inSection) break;
            if (!NameMatches(parsed.name, section)) continue;
            where.sectionFound = inSection = true;
        } else if (!inSection || parsed.kind != LineKind::Key) {
            continue;
        } else if (NameMatches(parsed.name, key)) {
            where.keyLine = line;
            where.keyName = parsed.name;
            break;
        }
        where.appendAt = line.next;
        where.appendNeedsLineEnd = line.next == line.end;
    }
    return where;
}

}  // namespace

std::optional<std::string_view> FindProfileValue(std::string_view text, std::u16string_view section,
                                                 std::u16string_view key) {
    const Location where = Locate(text, section, key);
    if (!where.keyLine) return std::nullopt;
    const Line& line = *where.keyLine;
    return Unquote(
        ParseLine(text.substr(line.begin, line.end - line.begin), line.begin == 0).value);
}

bool IsValidProfileSection(std::u16string_view section) {
    return !section.empty() && HasNoLineBreakOrNul(section) &&
           section.find(u']') == std::u16string_view::npos;
}

bool IsValidProfileKey(std::u16string_view key) {
    return !key.empty() && HasNoLineBreakOrNul(key) &&
           key.find(u'=') == std::u16string_view::npos && key.front() != u';' &&
           key.front() != u'[';
}

bool IsValidProfileValue(std::u16string_view value) { return HasNoLineBreakOrNul(value); }

bool SetProfileValue(std::string& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
    if (!IsValidProfileSection(section) || !IsValidProfileKey(key) || !IsValidProfileValue(value)) {
        return false;
    }
    const Location where = Locate(text, section, key);
    const std::string valueBytes = ToSystemCodePage(value);
    if (where.keyLine) {
        // Keep the key as the file spells it; only the value changes.
        std::string line(where.keyName);
        line += '=';
        line += valueBytes;
        text.replace(where.keyLine->begin, where.keyLine->end - where.keyLine->begin, line);
        return true;
    }
    std::string line = ToSystemCodePage(key) + "=" + valueBytes + std::string(kLineEnd);
    if (where.sectionFound) {
        if (where.appendNeedsLineEnd) line.insert(0, kLineEnd);
        text.insert(where.appendAt, line);
        return true;
    }
    if (!text.empty() && text != kByteOrderMark && text.back() != '\n' && text.back() != '\r') {
        text += kLineEnd;
    }
    text += "[" + ToSystemCodePage(section) + "]" + std::string(kLineEnd) + line;
    return true;
}

std::optional<std::int64_t> ProfileNumber(std::string_view value) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 33;
    value = Trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    if (value.empty() || value.front() < '0' || value.front() > '9') return std::nullopt;
    std::int64_t magnitude = 0;
    for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = std::min(magnitude * 10 + (value[i] - '0'), kLimit);
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace rivenor::platform
