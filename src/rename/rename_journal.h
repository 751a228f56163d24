#pragma once
// The record that lets the last rename run in a folder be taken back. It lives in the
// user's data folder (never in the renamed folder), one file per folder, and lists the
// renames of the run in order: each record is handed to the system before the rename it
// describes, and whether the rename was done follows later, so that even a run that was
// killed half-way (reverse order: with its targets under temporary names) can be undone,
// and every original name can still be read there. Records go out many at a time, ahead
// of the renames they describe; a record whose rename was never tried is marked failed.
//
// A folder's journal is found by the folder's identity (device and file number), so any
// path to it finds it; one written by an earlier version, named after the folder's path,
// is moved there when that path is read.
//
// Layout, UTF-8 with CR LF: the line "Rivenor rename journal 1"; "F", tab, the folder;
// "K", the folder's device, file number and creation time (0: unknown); "M", tab, the
// number of the mount, where the volume numbers files per mount; per rename "R", from, to
// and the identity the file had just before (device, file, size, modified), tab-separated; "O",
// tab, the number of a record (the first of the file is 0), tab, and one letter per record from
// there on: "D" done, "X" failed; "G", tab, the number of a record whose file an undo found
// gone; "E" when the writer ended cleanly. Journals of earlier versions have no "K" line
// and give each outcome as a line "D" or "X" of its own, after its record. A name is
// written as UTF-8, except that each
// UTF-16 code unit that is a control character, "%" or an unpaired surrogate becomes "%"
// and four hex digits, so every name (bytes that are not UTF-8 included) comes back
// exactly.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "platform/append_file.h"
#include "platform/change_history.h"
#include "platform/file_identity.h"
#include "platform/folder_lock.h"
#include "rename/rename_journal_summary.h"

namespace rivenor {

struct JournalEntry {
    enum class Result : std::uint8_t { Unknown, Done, Failed };
    std::u16string From, To;
    platform::FileIdentity Identity;
    Result Outcome = Result::Unknown;  // Unknown: the process ended before it was known
    bool Gone = false;  // an undo found its file removed or replaced: not looked for again
};

struct Journal {
    std::u16string Folder;
    std::vector<JournalEntry> Entries;
    bool Finished = false;  // its last writer ended cleanly
    // The folder's volume numbers files anew with every mount (FUSE) and was mounted again
    // since the journal was written: the identities in it tell nothing any more.
    bool Remounted = false;
    // A record names something other than one entry of the folder (a path, ".", "..", a
    // name the system cannot hold): nothing of it is taken back, and it has no entries.
    bool Refused = false;
    // The records of the run itself; an undo's and a redo's come after them.
    std::size_t RunRecords = static_cast<std::size_t>(-1);
};

std::string EscapeJournalName(std::u16string_view name);
std::optional<std::u16string> UnescapeJournalName(std::string_view text);

// Where the journal of the newest change of `folder` that is not undone lives (with none,
// where a program without a history kept its one journal); empty when the platform names
// no data folder.
std::u16string JournalPath(const std::u16string& folder);

// The journal of `folder`, or nothing when there is none, it cannot be read, or it
// belongs to another folder (one that had the folder's path before, or its identity). A last line
// cut short by a killed process is left out.
std::optional<Journal> ReadJournal(const std::u16string& folder);
// Moves a journal that an earlier version named after the folder's path to where this
// version looks, so that the history takes it in.
void AdoptEarlierJournal(const std::u16string& folder);
// The same of the journal at `path`.
std::optional<Journal> ReadJournalAt(const std::u16string& path, const std::u16string& folder);

class JournalWriter {
public:
    enum class Mode : std::uint8_t {
        // A new change of the folder's history, or the newest run when it was left
        // unfinished (killed)
        NewRun,
        Continue  // always continues a journal (the undo records its own renames)
    };
    // What the records that follow are, in a journal continued.
    enum class Phase : std::uint8_t { Run, Undo, Redo };
    // `what`: the rule and its inputs, as the history lists the run.
    JournalWriter(std::u16string folder, Mode mode, std::u16string what = {});
    // Continues the journal at `path` (that of the newest change not undone when empty).
    JournalWriter(std::u16string folder, std::u16string path, Phase phase);

    // Adds the record of a rename to be tried, opening the journal with the first. It
    // reaches the file with the next Flush, which must come before the rename is tried.
    // False when nothing can be recorded any more. `final`: the rename gives a file of the
    // run its new name (not a temporary one), so the summary may look for it there.
    bool Add(std::u16string_view from, std::u16string_view to,
             const platform::FileIdentity& identity, bool final = false);
    // Hands the records added since the last flush to the system in one write, with the
    // outcomes known by then. False when they could not be written: none of those renames
    // may be tried, as they could not be taken back. After one failure every later record
    // fails too.
    bool Flush();
    // What became of the oldest record whose outcome was not given yet; written with the
    // next flush, or when the journal ends.
    void Outcome(bool renamed);

    // One record at a time: Add and Flush, then the outcome once known.
    bool Before(std::u16string_view from, std::u16string_view to,
                const platform::FileIdentity& identity);
    void After(bool renamed) { Outcome(renamed); }

    // Marks the file of record `record` (of the whole journal) as gone; written when the
    // journal ends.
    void MarkGone(std::uint64_t record);

    // Ends the journal. Kept, and marked finished, when `keep`, with its summary
    // (rename_journal_summary.h) where it began the journal; otherwise removed, unless it
    // continues a journal left unfinished, whose renames still count.
    void Finish(bool keep);
    // Closes and removes the journal (nothing is left to take back).
    void Discard();
    // The history keeps the log the run wrote at `path`, as it is now, so that an undo or
    // a redo can add its renames to it.
    void RecordLog(const std::u16string& path);

    bool Opened() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    const std::u16string& Path() const { return path_; }

private:
    bool Open();
    bool OpenNewRun(std::optional<Journal>& old);
    bool Write(std::string_view bytes);
    // The outcomes not written yet, as a line of their own (empty when there are none).
    void TakeOutcomes(std::string& out);
    void WriteSummary();

    struct Candidate {
        std::uint64_t record;
        JournalProbe probe;
    };

    std::u16string folder_;
    std::u16string path_;
    Mode mode_;
    std::u16string what_;
    Phase phase_ = Phase::Run;
    std::optional<platform::Change> change_;  // of the history, once a new run opened
    platform::AppendFile file_;
    std::string pending_;               // records (and the header) not written yet
    std::string outcomes_;              // "D" and "X", not written yet
    std::string marks_;                 // "G" lines, not written yet
    std::uint64_t firstOutcome_ = 0;    // the record the first of `outcomes_` belongs to
    std::uint64_t nextOutcome_ = 0;     // the record the next outcome belongs to
    std::uint64_t nextRecord_ = 0;      // the number the next record added gets
    std::deque<Candidate> candidates_;  // final renames whose outcome is not known yet
    std::vector<JournalProbe> probes_;  // the last final renames done
    std::int64_t renamedFiles_ = 0;
    bool continues_ = false;
    bool failed_ = false;
};

// Removes the journal of `folder`, if any, with its summary.
void RemoveJournal(const std::u16string& folder);

// The summary of the journal of `folder`, when there is one that fits the journal as it is
// now and belongs to this folder; nothing otherwise (the journal must be read then).
std::optional<JournalSummary> ReadJournalSummary(const std::u16string& folder);

// Holds `folder` for a job that renames in it and writes its journal (a run, an undo),
// waiting a little for another job on it to end. False after telling the user, when that
// job goes on: the caller then changes nothing.
bool HoldFolder(platform::FolderLock& lock, const std::u16string& folder, MessageHost& host);

}  // namespace rivenor
