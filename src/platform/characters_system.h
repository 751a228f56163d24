#pragma once
// The seam to the system's grapheme rules, per platform.

#include <cstddef>
#include <string_view>
#include <vector>

namespace rivenor::platform {

// Appends `offset` + the end of each character of `run` (which holds no unpaired
// surrogate and is not empty), the last being `offset` + run.size(); false, with `out`
// as it was, when the system has no grapheme rules.
bool AppendSystemCharacterEnds(std::u16string_view run, std::size_t offset,
                               std::vector<std::size_t>& out);

bool SystemKnowsWholeCharacters();

}  // namespace rivenor::platform
