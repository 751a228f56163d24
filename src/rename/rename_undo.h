#pragma once
// Taking the last rename run in a folder back, from its journal (rename_journal.h).
//
// Each file the run renamed is found again by its identity (device and file number) under
// the names the journal gave it, and renamed back to the name it had before the run, the
// files renamed last first. Nothing is ever replaced: a file whose old name has been taken
// since is left where it is. A file that was changed (size or last-write time) or removed
// since is left alone too. Where the old names form a cycle (reverse order) one file is
// parked under a temporary name first; the undo records its own renames in the journal,
// so that an undo that is killed can be run again. Each of these counts as failed.

#include <cstdint>
#include <string>

#include "common/host.h"
#include "rename/rename_plan.h"

namespace rivenor {

// Whether `folder` has a run that can be taken back.
bool HasUndo(const std::u16string& folder);

// Asks first (naming the folder and the number of files), then takes the run back and
// shows the counts as a run's summary does. Returns -1 when nothing was done (nothing to
// take back, or the user said No), 0 after the summary, with `counts` filled when given.
std::int16_t UndoLastRun(const std::u16string& folder, MessageHost& host,
                         RenameCounts* counts = nullptr);

}  // namespace rivenor
