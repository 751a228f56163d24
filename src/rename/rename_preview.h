#pragma once
// The dry run of a rename: the same inputs, checks and refusals (with their messages), the
// same targets in the same order and the same rules as RunRename, and what each target
// would become, played out on a model of the folder's names. It asks none of the run's
// questions (it takes every answer as Yes) and touches no file.

#include <cstdint>

#include "common/host.h"
#include "rename/rename_plan.h"
#include "rename/rename_run.h"

namespace rivenor {

// Returns -1 after the refusal's message (and focus move), as the run would; 0 with
// `report` filled. Writes back the normalised texts as the run does.
std::int16_t PreviewRename(RenameOptions& options, MessageHost& host, RenameReport& report);

}  // namespace rivenor
