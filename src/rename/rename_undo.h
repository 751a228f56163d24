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
#include <string>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "rename/rename_plan.h"

namespace rivenor {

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

// The caption during an undo: "元に戻し中・・・ 1,234／50,000".
std::u16string UndoProgressCaption(std::int32_t done, std::int32_t total);

}  // namespace rivenor
