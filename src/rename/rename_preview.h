#pragma once
// The dry run of a rename: the same inputs, checks and refusals (with their messages), the
// same targets in the same order and the same rules as RunRename, and what each target
// would become, played out on a model of the folder's names. It asks none of the run's
// questions (it takes every answer as Yes) and touches no file.

#include <cstdint>

#include "common/host.h"
#include "common/run_status.h"
#include "rename/rename_options.h"
#include "rename/rename_plan.h"

namespace rivenor {

// Stopped after the refusal's message (and focus move), as the run would; Done with
// `report` filled. Writes back the normalised texts as the run does.
RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenameReport& report);

}  // namespace rivenor
