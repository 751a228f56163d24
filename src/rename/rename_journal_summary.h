#pragma once
// What a window asks of a folder's journal whenever it looks at the folder (is there a
// run to take back, of how many files), kept beside the journal in a few lines, so that
// the answer costs one small read instead of reading the whole journal. Written when a
// run's journal is closed; removed as soon as the journal changes again. A summary that is
// missing, unreadable or does not fit the journal (its size and last write) tells nothing:
// the journal itself is read then.
//
// Layout, UTF-8 with CR LF: "Rivenor journal summary 1"; "S", the journal's size and last
// write when it was closed; "F" and "K" as in the journal; "N", the files the run renamed;
// per file renamed last (at most kJournalProbes) "P", the name the run gave it and its
// identity; "E". Names are escaped as in the journal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace rivenor {

inline constexpr std::size_t kJournalProbes = 8;

struct JournalProbe {
    std::u16string name;  // the name the run gave the file
    platform::FileIdentity identity;
    bool operator==(const JournalProbe&) const = default;
};

struct JournalSummary {
    std::uint64_t journalSize = 0;
    std::int64_t journalModified = 0;
    std::u16string folder;                             // as the journal's "F" line
    std::optional<platform::FolderIdentity> recorded;  // as its "K" line
    std::int64_t files = 0;                            // the files the run renamed
    std::vector<JournalProbe> probes;                  // the last of them, oldest first
    bool operator==(const JournalSummary&) const = default;
};

std::string FormatJournalSummary(const JournalSummary& summary);
std::optional<JournalSummary> ParseJournalSummary(std::string_view bytes);

// The summary's file beside the journal at `journalPath`.
std::u16string JournalSummaryPath(const std::u16string& journalPath);

}  // namespace rivenor
