#pragma once
// The order in which a file manager lists names: runs of the digits 0-9 compared by their
// value, everything else character by character without regard to case. On Windows the
// system's own comparison (StrCmpLogicalW); on POSIX the same rules.

#include <string_view>

namespace rivenor::platform {

// Negative, zero or positive as `a` sorts before, with or after `b`. Zero for names that
// differ only in case or in leading zeros ("ABC" and "abc", "a01" and "a1"); callers that
// need a total order break such ties themselves.
int CompareNaturally(std::u16string_view a, std::u16string_view b);

}  // namespace rivenor::platform
