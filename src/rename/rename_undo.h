#pragma once
// Taking the last rename run in a folder back, from its journal (rename_journal.h).
//
// Each file the run renamed is found again under the names the journal gave it, and
// renamed back to the name it had before the run, the files renamed last first. It is
// known by its identity (device and file number), so that what happened to its contents
// or times since does not matter; or, where the volume's numbers do not last
// (platform::IdentityIsReliable) or the record has no number, by its size and last write,
// and a file changed since is then left as it is. Nothing is ever replaced: a file whose
// old name has been taken since is left where it is and counts as failed; it can be taken
// back once its way is clear. A file that was removed since, or whose names now belong to
// another file, is skipped, and the summary says so. Where the old names form a cycle
// (reverse order) one file is parked under a temporary name first; the undo records its
// own renames in the journal, so that an undo that is killed can be run again.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "rename/rename_plan.h"

namespace rivenor {

// Each run is a change of the folder's history (platform/change_history.h): an undo takes
// back the newest change not undone yet, a redo carries out again the oldest of those
// undone after the newest done, finding each file by the same rules and giving it the name
// the run gave it. Both append their renames to the log the run wrote, when it is still
// the file the run left there.
enum class HistoryStep : std::uint8_t { Undo, Redo };

struct StepOptions {
    bool ask = true;  // the question before the renames
    // No message at the end: its lines go to `lines`, whether it warns to `warned`.
    bool quiet = false;
    std::vector<std::u16string>* lines = nullptr;
    bool* warned = nullptr;
    // Only this change (by its number) may be the one taken: nothing is done otherwise.
    std::optional<std::uint64_t> only;
};

// One undo or redo, as UndoLastRun describes (the redo's texts say やり直す).
RunStatus StepHistory(const std::u16string& folder, HistoryStep step, MessageHost& host,
                      RenameCounts* counts, RunControl& run, const StepOptions& options = {});

// Takes back, after one question, every change of `folder` from number `number` on that is
// not undone, newest first, as one job: `run` can stop it between two files, and one
// message at the end says what became of each change.
RunStatus UndoBackTo(const std::u16string& folder, std::uint64_t number, MessageHost& host,
                     RunControl& run = Unwatched());

// The renames of a run as its journal at `journalPath` lists them: each file's name before
// the run and the one the run gave it, in the order the run renamed them.
std::vector<std::pair<std::u16string, std::u16string>> RenamesOfChange(
    const std::u16string& folder, const std::u16string& journalPath);

// Whether `folder` has a change that was undone and can be carried out again.
bool HasRedo(const std::u16string& folder);

// Whether `folder` has a run that can still be taken back: a file of it is still there
// under a name the run gave it. Stops at the first such file, so a fresh run costs a look
// at one file.
bool HasUndo(const std::u16string& folder);

// Asks first (naming the folder and the number of files to take back), then takes the run
// back and shows the counts as a run's summary does, and how many files were skipped as
// removed or replaced. NothingFound when nothing is left to take back, Declined when the
// user said No; Done after the summary, with `counts` (of the files tried) filled;
// Stopped, the same, when the user stopped it and was told what is left, or when another
// job kept the folder (and nothing was done); Failed when the journal cannot be trusted
// (it is left as it is) or its files cannot be told apart any more. The summary names each
// file that did not get its old name back (up to 10) and why. `run` shows the progress
// (UndoProgressCaption) and is asked for a stop before each file: the files not yet taken
// back stay in the journal, so a later undo takes them back. Its caption is the one it
// had again once the renames are over, before the summary.
RunStatus UndoLastRun(const std::u16string& folder, MessageHost& host,
                      RenameCounts* counts = nullptr, RunControl& run = Unwatched());

// The caption during an undo: "元に戻し中・・・ 1,234／50,000"; during a redo
// "やり直し中・・・ 1,234／50,000".
std::u16string UndoProgressCaption(std::int32_t done, std::int32_t total);
std::u16string RedoProgressCaption(std::int32_t done, std::int32_t total);

}  // namespace rivenor
