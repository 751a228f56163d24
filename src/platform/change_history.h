#pragma once
// The history of the changes the program made in one folder (rename runs, timestamp
// batches), kept in the user's data folder beside their journals: which changes, in which
// order, and what became of each (done, undone, partly undone). The rename and the
// timestamp engines both keep their changes here and do not use each other, so the store
// lives below them, like the data folder itself. Every write of a folder's history is made
// while its folder is held (folder_lock.h), so two processes never mix their entries.
//
// Layout of "<folder's name in the store>.history", UTF-8 with CR LF: "Rivenor history 1";
// "K", the folder's device, file number and creation time; per change, oldest first, "C",
// its number, kind ("R" rename, "T" times), when (yyyymmddhhmmss, 0: not known), the
// process, the objects changed (-1: not counted yet), state ("D", "U", "P"), its journal's
// file name, what it was, and its log: path, device, file number, size and last write
// (an empty path: none), tab-separated, texts escaped (stored_text.h). The file is
// replaced whole, so a write that is cut off leaves the history before it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "platform/file_identity.h"
#include "platform/fs_result.h"
#include "platform/process.h"

namespace rivenor::platform {

enum class ChangeKind : std::uint8_t { Rename, Times };
enum class ChangeState : std::uint8_t { Done, Undone, PartlyUndone };

// The log a change wrote, as it was when last written by this program.
struct ChangeLog {
    std::u16string path;
    FileIdentity identity;
    bool operator==(const ChangeLog&) const = default;
};

struct Change {
    std::uint64_t Number = 0;  // counted from 1 in its folder, never given twice
    ChangeKind Kind = ChangeKind::Rename;
    LocalDateTime When;  // year 0: not known (a journal kept before there was a history)
    std::uint64_t Process = 0;
    std::int64_t Objects = -1;  // files or folders changed; -1: not counted yet
    ChangeState State = ChangeState::Done;
    std::u16string What;     // the rule and its inputs, or the time source
    std::u16string Journal;  // full path
    std::optional<ChangeLog> Log;
    bool operator==(const Change&) const = default;
};

// How much the store keeps: changes per folder, and bytes of journals in all. The oldest go
// first.
struct ChangeLimits {
    std::size_t Changes = 50;
    std::uint64_t Bytes = 200ull * 1024 * 1024;
};
void SetChangeLimits(const ChangeLimits& limits);
ChangeLimits CurrentChangeLimits();

// The folder of the store (the user's data folder + "undo"); empty when there is none.
std::u16string ChangeStoreFolder();
// The store's path of `folder` without an extension, named after the folder's identity, so
// that any path to the folder finds it; by its spelling where the folder cannot be looked
// at, or where its numbers last only until the volume is mounted again.
std::u16string ChangeStoreBase(const std::u16string& folder);
// What earlier versions named it: after the spelling of the folder's path alone.
std::u16string LegacyChangeStoreBase(const std::u16string& folder);
// The journal a program without a history kept for `folder`.
inline std::u16string SingleJournalPath(const std::u16string& folder) {
    const std::u16string base = ChangeStoreBase(folder);
    return base.empty() ? base : base + u".journal";
}

// The changes of `folder`, oldest first. A change whose journal is gone (the store's limit
// took it) is left out; a journal of a program without a history that the history does not
// name yet is taken in as its newest change.
std::vector<Change> ReadChanges(const std::u16string& folder);
FsResult WriteChanges(const std::u16string& folder, const std::vector<Change>& changes);

// Adds `change` as the folder's newest: the changes undone before it go (as an editor's redo
// does) with their journals, it gets its number and its journal's path, and the oldest go
// beyond the limit; a timestamp batch's journal ends in ".times.journal". An error when the history
// cannot be written: the change must not be made.
FsResult AddChange(const std::u16string& folder, Change& change);
// Replaces the change of the same number.
FsResult UpdateChange(const std::u16string& folder, const Change& change);
// Forgets a change and removes its journal and the journal's summary.
void ForgetChange(const std::u16string& folder, std::uint64_t number);

// How a change that is not a rename run (a timestamp batch) is taken back (`undo`) or
// carried out again, by the engine that made it: with the folder free (the stepper holds it
// itself), asking nothing when `quiet`; it brings the change's state up to date in the
// history and, when `lines` is given, leaves its summary there instead of showing it;
// NothingFound, having told nothing, once it found the change's journal unusable and forgot
// the change (the step goes on to the next one). The
// program sets one per kind at start-up; a kind without one is refused with a message.
// `counts`, when given, gets how many objects it took back (or changed again) and how many
// it could not.
struct StepCounts {
    std::int64_t Done = 0;
    std::int64_t Failed = 0;
};
using ChangeStepper = std::function<RunStatus(
    const std::u16string& folder, const Change& change, bool undo, bool quiet, MessageHost& host,
    RunControl& run, std::vector<std::u16string>* lines, StepCounts* counts)>;
void SetChangeStepper(ChangeKind kind, ChangeStepper stepper);
ChangeStepper ChangeStepperOf(ChangeKind kind);

// Removes the oldest journals of the whole store (with their summaries) until it holds no
// more bytes than the limit; `keep` stays whatever its size.
void KeepStoreWithinLimit(const std::u16string& keep);

}  // namespace rivenor::platform
