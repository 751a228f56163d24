/*
 * Turns the summary of a journal into a few lines of text and back, and derives the name of the
 * file it is kept in. Writer and parser share the header and the field order, so a change to one
 * needs the same change in the other. The parser gives either a whole summary or nothing, and it
 * is left to the caller to compare the size and last write in it with the journal.
 */
#include "rename/rename_journal_summary.h"

#include <charconv>

#include "platform/file_system.h"
#include "rename/journal_fields.h"
#include "rename/rename_journal.h"

namespace rivenor {

namespace {

using journal_fields::AppendNumber;
using journal_fields::ParseNumber;

// Compared in full with the first line, so a summary with another number at its end is refused
// whole.
constexpr std::string_view kHeader = "Rivenor journal summary 1";

}  // namespace

std::string FormatJournalSummary(const JournalSummary& summary) {
    std::string out(kHeader);
    out += "\r\nS\t";
    AppendNumber(out, summary.journalSize);
    out += '\t';
    AppendNumber(out, summary.journalModified);
    // Escaping keeps tabs and line ends out of the text, so a name cannot split a field or a line:
    // a tab inside a name is written as "%0009".
    out += "\r\nF\t" + EscapeJournalName(summary.folder) + "\r\n";
    if (summary.recorded) {
        out += "K\t";
        AppendNumber(out, summary.recorded->device);
        out += '\t';
        AppendNumber(out, summary.recorded->file);
        out += '\t';
        AppendNumber(out, summary.recorded->created);
        out += "\r\n";
    }
    out += "N\t";
    AppendNumber(out, summary.files);
    out += "\r\n";
    // Written without a limit here, but the parser refuses a summary with more than kJournalProbes
    // of them, so the caller must keep to that number.
    for (const JournalProbe& probe : summary.probes) {
        out += "P\t" + EscapeJournalName(probe.name);
        for (const std::uint64_t n :
             {probe.identity.device, probe.identity.file, probe.identity.size}) {
            out += '\t';
            AppendNumber(out, n);
        }
        out += '\t';
        AppendNumber(out, probe.identity.modified);
        out += "\r\n";
    }
    return out + "E\r\n";
}

// After the header the lines may come in any order as long as "E" is last; of a repeated "S", "F",
// "K" or "N" the later one counts.
std::optional<JournalSummary> ParseJournalSummary(std::string_view bytes) {
    JournalSummary summary;
    bool sized = false, named = false, counted = false, ended = false;
    std::size_t lineNumber = 0;
    // Only lines closed by a line feed are looked at, so an "E" cut off before its line end does
    // not count as the end.
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string_view::npos;
         start = end + 1, ++lineNumber) {
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> f = journal_fields::SplitTabs(line);
        if (ended) return std::nullopt;  // nothing may follow the end
        if (lineNumber == 0) {
            if (line != kHeader) return std::nullopt;
        } else if (f[0] == "S" && f.size() == 3) {
            sized = ParseNumber(f[1], summary.journalSize) &&
                    ParseNumber(f[2], summary.journalModified);
        } else if (f[0] == "F" && f.size() == 2) {
            std::optional<std::u16string> folder = UnescapeJournalName(f[1]);
            if (!folder) return std::nullopt;
            summary.folder = std::move(*folder);
            named = true;
        } else if (f[0] == "K" && f.size() == 4) {
            platform::FolderIdentity id;
            // Refused at once, since "K" is optional and the check after the loop would not notice
            // a bad one; a bad "S" or "N" is caught there by its flag.
            if (!ParseNumber(f[1], id.device) || !ParseNumber(f[2], id.file) ||
                !ParseNumber(f[3], id.created)) {
                return std::nullopt;
            }
            summary.recorded = id;
        } else if (f[0] == "N" && f.size() == 2) {
            counted = ParseNumber(f[1], summary.files);
        } else if (f[0] == "P" && f.size() == 6) {
            JournalProbe probe;
            std::optional<std::u16string> name = UnescapeJournalName(f[1]);
            // Looked up in the folder: a name that is not one of its entries is no summary's.
            if (!name || !platform::NameIsValidHere(*name) ||
                !ParseNumber(f[2], probe.identity.device) ||
                !ParseNumber(f[3], probe.identity.file) ||
                !ParseNumber(f[4], probe.identity.size) ||
                !ParseNumber(f[5], probe.identity.modified) ||
                summary.probes.size() == kJournalProbes) {
                return std::nullopt;
            }
            probe.name = std::move(*name);
            summary.probes.push_back(std::move(probe));
        } else if (line == "E") {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    // Only a summary written to its end counts.
    if (!sized || !named || !counted || !ended) return std::nullopt;
    return summary;
}

std::u16string JournalSummaryPath(const std::u16string& journalPath) {
    constexpr std::u16string_view kJournal = u".journal";
    std::u16string path = journalPath;
    // "x.journal" gives "x.summary"; a path without that ending keeps its whole name, so "x" gives
    // "x.summary" too.
    if (path.ends_with(kJournal)) path.resize(path.size() - kJournal.size());
    return path + u".summary";
}

}  // namespace rivenor
