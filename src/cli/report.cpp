/*
 * Turns the results of a command into stdout output, either an aligned table or JSON Lines, by the
 * flag the Report was made with. Rows are collected first and printed together, because the
 * table's column width depends on all of them. JsonObject builds its text member by member in the
 * order of the calls, and string values pass through JsonString, which does the escaping.
 * PrintSummary is meant to come after PrintRows, and it flushes the stream.
 */
#include "cli/report.h"

#include <algorithm>
#include <cstdio>

#include "cli/cli_host.h"
#include "common/strings.h"

namespace rivenor::cli {

namespace {

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Columns on a terminal: East Asian wide and full-width characters take two.
std::size_t ShownWidth(std::u16string_view text) {
    std::size_t width = 0;
    // Counts a surrogate pair once, by its first half, so an emoji pair is 2 + 0 columns; "aあ" is
    // 1 + 2 = 3.
    for (const char16_t c : text) {
        if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0xD800 && c <= 0xDBFF);
        width += wide ? 2 : 1;
    }
    return width;
}

}  // namespace

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    char escape[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pairStart = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                               text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pairStart) {
            out += EncodeUtf8Escaped(text.substr(i, 2));
            ++i;
        } else if (c == u'"') {
            out += "\\\"";
        } else if (c == u'\\') {
            out += "\\\\";
        } else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += EncodeUtf8Escaped(text.substr(i, 1));
        }
    }
    return out + "\"";
}

// Puts the comma in before each member but the first. key is written as it is, so it must need no
// escaping.
void JsonObject::Key(std::string_view key) {
    if (!members_.empty()) members_ += ",";
    members_ += "\"" + std::string(key) + "\":";
}

JsonObject& JsonObject::Add(std::string_view key, std::u16string_view value) {
    Key(key);
    members_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view value) {
    Key(key);
    // Goes through UTF-16 so that both kinds of text get the same escaping.
    members_ += JsonString(DecodeUtf8Escaped(value));
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t value) {
    Key(key);
    members_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value) {
    Key(key);
    members_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, const std::vector<std::u16string>& values) {
    Key(key);
    members_ += "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) members_ += ",";
        members_ += JsonString(values[i]);
    }
    members_ += "]";
    return *this;
}

std::int64_t Report::CountOf(std::string_view outcome) const {
    return std::count_if(rows_.begin(), rows_.end(),
                         [outcome](const ResultRow& row) { return row.Outcome == outcome; });
}

void Report::PrintRows() const {
    if (json_) {
        for (const ResultRow& row : rows_) {
            JsonObject object;
            if (!row.Path.empty()) object.Add("path", row.Path);
            object.Add("old", row.Old).Add("new", row.New).Add("outcome", row.Outcome);
            object.Add("reason", row.Reason).Add("text", row.Text);
            Print(object.Text() + "\n");
        }
        return;
    }
    std::size_t width = 0;
    for (const ResultRow& row : rows_) width = std::max(width, ShownWidth(VisibleText(row.Old)));
    // One very long name does not push the column out for all: widths 12 and 55 give 40, and the
    // longer name just runs past it.
    width = std::min<std::size_t>(width, 40);
    // Names as the window shows them: a line break or a byte that is no UTF-8 in a name
    // reads as \n or \xNN, never breaking the table.
    for (const ResultRow& row : rows_) {
        std::string line = row.Path.empty() ? "" : ForTerminal(VisibleText(row.Path)) + "  ";
        const std::u16string old = VisibleText(row.Old);
        line += ForTerminal(old);
        // Padding is counted in columns, not bytes: あ is three bytes in UTF-8 but two columns
        // wide.
        const std::size_t shown = ShownWidth(old);
        if (shown < width) line.append(width - shown, ' ');
        line += " → " + ForTerminal(VisibleText(row.New)) + "  [" + ForTerminal(row.Text) + "]\n";
        Print(line);
    }
}

void Report::PrintSummary(const std::vector<std::u16string>& lines, JsonObject summary) const {
    if (json_) {
        summary.Add("messages", lines);
        Print(summary.Text() + "\n");
    } else {
        if (!rows_.empty() && !lines.empty()) Print("\n");
        for (const std::u16string& line : lines) Print(ForTerminal(line) + "\n");
    }
    // The rows written earlier are flushed here as well.
    std::fflush(stdout);
}

}  // namespace rivenor::cli
