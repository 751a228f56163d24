#pragma once
// The seam to the system's regular expressions, per platform.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/regex.h"

namespace rivenor::platform {

bool SystemHasRegex();

// The pattern compiled by the system; null when it does not compile, with `offset` the
// system's report of where (ICU's parse error offset: code points into the pattern).
std::unique_ptr<Regex> CompileSystemRegex(std::u16string_view pattern, std::int32_t& offset);

// A search may take this many of ICU's time steps (each some thousands of match operations,
// on the order of a millisecond): a name is short, so only a runaway pattern needs more.
inline constexpr std::int32_t kRegexTimeLimit = 200;

}  // namespace rivenor::platform
