#pragma once
// The renames of a run: each target from its current name to its new one, never replacing
// a file, counting what was renamed and what failed. The steps come from the plan
// (rename_plan.h); here they are carried out, or, for a dry run, only predicted.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_control.h"
#include "platform/folder_handle.h"
#include "rename/rename_journal.h"
#include "rename/rename_log.h"
#include "rename/rename_options.h"
#include "rename/rename_plan.h"

namespace rivenor {

// True for a name that stays inside its folder: not empty, not "." or "..", and without a
// path separator or NUL.
bool IsPlainName(std::u16string_view name);

// The number of tildes in front of the temporary names: at least 1, raised by every
// target that begins with a tilde until no target begins with that many.
std::int32_t TemporaryTildeCount(const std::vector<std::u16string>& targetNames);

// The temporary names of the targets: the tildes, then the index from 1, zero-padded to
// the number of digits of the target count. They have no extension. While `isTaken` says
// that one of them is borne by an entry of the folder, one more tilde goes in front.
std::vector<std::u16string> TemporaryNamesFor(
    const std::vector<std::u16string>& targetNames,
    const std::function<bool(std::u16string_view)>& isTaken = nullptr);

// The summary of a run (or of an undo), one or two lines.
std::vector<std::u16string> SummaryLines(const RenameCounts& counts);
std::u16string JoinLines(const std::vector<std::u16string>& lines);

// What the renames of a run would do, played out on `model` alone. Touches nothing.
// `folderRefuses`: the folder takes no changes, so every rename tried fails.
RenameReport PredictRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                            FolderModel model, std::u16string_view heldName,
                            bool folderRefuses = false);

// Carries the renames out in `options.Folder`, each recorded in `journal` first, and logs
// each renamed target when `log` is given. Under rule 3 the targets are first parked under
// temporary names; a target still parked at the end is moved back to its own name and
// counts as failed. `KeptParked` names those that could not even be moved back. The report
// lists each target's outcome only with `keepOutcomes`; the counts are always there.
// `listedNumbers` holds each target's file number as the folder's listing gave it (0 or
// empty where unknown): where the volume's numbers last, they are recorded without a look
// at each file.
struct ParkedFile {
    std::u16string Target;         // the name it had before the run
    std::u16string TemporaryName;  // the name it bears now
};
struct ExecutedRenames {
    RenameReport Report;
    std::vector<ParkedFile> KeptParked;
    // Names a fallback of the volume made and could not remove (folder_handle.h).
    std::vector<std::u16string> LeftBehind;
    std::vector<std::u16string> Targets;  // handed back, in run order
    bool Stopped = false;                 // the user stopped the run ...
    std::int32_t NotTried = 0;            // ... and these targets kept their names
};
// `run` shows the progress (RenameProgressCaption) and is asked for a stop before each
// batch of renames; the run stops where RenameSequence::Stop allows.
ExecutedRenames ExecuteRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                               FolderModel model, std::u16string_view heldName,
                               JournalWriter& journal, RenameLog* log, bool keepOutcomes = true,
                               std::vector<std::uint64_t> listedNumbers = {},
                               RunControl& run = Unwatched());

// The caption during a rename run: "変換中・・・ 1,234／30,000".
std::u16string RenameProgressCaption(std::int64_t done, std::int64_t total);

// The summary of a run the user stopped: what was converted, what failed, what was left.
std::vector<std::u16string> StoppedSummaryLines(const RenameCounts& counts, std::int32_t notTried);

}  // namespace rivenor
