#pragma once
// The rename run: checks the inputs, settles the targets, asks for confirmation, renames
// every target by the chosen rule without ever replacing a file, and reports the result.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_control.h"
#include "common/run_status.h"
#include "rename/rename_checks.h"
#include "rename/rename_options.h"
#include "rename/shown_targets.h"

namespace rivenor {

struct RenameReport;

// Whether the run asks "…を対象とした変換を開始してよろしいですか?". A run started from
// the preview skips it: the user has just seen the targets and chosen to start. The
// warning about a missing extension is asked either way.
enum class StartQuestion { Ask, Skip };

// Runs one rename: Done once the summary was shown, Stopped when the run ended before it
// or the user stopped it (its summary then says what was converted and what was left).
// `report`, when given, receives what became of each target once the renames ran.
// With `shown` (the preview's targets) the run renames those or nothing: Outdated, after
// its message, when the folder's targets are others by the time of the first rename.
// `run` shows the progress of the renames and is asked for a stop between them; its
// caption is the one it had again before the summary.
// The rule and its inputs in one line, as the history of changes lists a run.
std::u16string DescribeRename(const RenameOptions& options);

RunStatus RunRename(RenameOptions& options, RenameHost& host, RenameReport* report = nullptr,
                    StartQuestion start = StartQuestion::Ask, const ShownTargets* shown = nullptr,
                    RunControl& run = Unwatched());

}  // namespace rivenor
