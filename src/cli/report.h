#pragma once
// What a command prints on stdout: a table for people (old → new and the outcome in the
// preview's words, then the summary) or, with --json, JSON Lines: one object per target
// ("old", "new", "outcome", "reason", "text", and "path" where the row has one) and a last
// object with "summary": true.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rivenor::cli {

struct ResultRow {
    std::u16string Old, New;
    std::string Outcome;  // "renamed", "unchanged", "failed", "change", …
    std::string Reason;   // a stable key for scripts; empty when there is nothing to say
    std::u16string Text;  // the outcome as the preview words it
    std::u16string Path;  // what the row is of, where Old and New are no names (times)
};

// One JSON object, its members in the order added.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::u16string_view value);
    JsonObject& Add(std::string_view key, std::string_view value);
    JsonObject& Add(std::string_view key, const char* value) {
        return Add(key, std::string_view(value));
    }
    JsonObject& Add(std::string_view key, std::int64_t value);
    JsonObject& Add(std::string_view key, bool value);
    JsonObject& Add(std::string_view key, const std::vector<std::u16string>& values);
    std::string Text() const { return "{" + members_ + "}"; }

private:
    void Key(std::string_view key);
    std::string members_;
};

// A JSON string; UTF-16 units that are no characters (bytes of a name that were no UTF-8)
// keep their \uXXXX escape, so every name comes back exactly.
std::string JsonString(std::u16string_view text);

// An object that begins "summary": true, for Report::PrintSummary.
inline JsonObject SummaryObject() { return std::move(JsonObject().Add("summary", true)); }

class Report {
public:
    explicit Report(bool json) : json_(json) {}
    bool Json() const { return json_; }

    void Add(ResultRow row) { rows_.push_back(std::move(row)); }
    std::size_t Size() const { return rows_.size(); }
    std::int64_t CountOf(std::string_view outcome) const;
    // Prints the rows: the table's columns fitted to the widest old name.
    void PrintRows() const;
    // The summary: its lines for people, or `summary` (made by SummaryObject) with the
    // lines as "messages", as JSON.
    void PrintSummary(const std::vector<std::u16string>& lines, JsonObject summary) const;

private:
    bool json_;
    std::vector<ResultRow> rows_;
};

}  // namespace rivenor::cli
