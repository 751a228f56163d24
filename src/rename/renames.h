#pragma once
// The renames of a run: each target from its current name to its new one, never replacing
// a file, counting what was renamed and what failed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rename/rename_log.h"
#include "rename/rename_run.h"

namespace rivenor {

struct RenameCounts {
    std::int32_t ConvertedCount = 0;
    std::int32_t FailedCount = 0;
    bool operator==(const RenameCounts&) const = default;
};

// True for a name that stays inside its folder: not empty, not "." or "..", and without a
// path separator or NUL.
bool IsPlainName(std::u16string_view name);

// The number of tildes in front of the temporary names: at least 1, raised by every
// target that begins with a tilde until no target begins with that many.
std::int32_t TemporaryTildeCount(const std::vector<std::u16string>& targetNames);

// The temporary names of the targets: the tildes, then the index from 1, zero-padded to
// the number of digits of the target count. They have no extension.
std::vector<std::u16string> TemporaryNamesFor(const std::vector<std::u16string>& targetNames);

// Moves every target to its temporary name, in order, and stops at the first that cannot
// be moved. Returns how many targets, counted from the first, now bear temporary names.
// `heldName` is a name in the folder that must not move (the open log), or empty.
std::int32_t ParkUnderTemporaryNames(const std::u16string& folder,
                                     const std::vector<std::u16string>& targetNames,
                                     const std::vector<std::u16string>& temporaryNames,
                                     std::u16string_view heldName);

// Renames every target by the rule of `options` (inputs normalised) and logs each renamed
// one when `log` is given. Under rule 3 the targets are first parked under temporary
// names; a target still parked at the end is moved back to its own name and counts as
// failed.
RenameCounts RenameTargets(const RenameOptions& options,
                           const std::vector<std::u16string>& targetNames,
                           std::u16string_view heldName, RenameLog* log);

}  // namespace rivenor
