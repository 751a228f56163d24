#pragma once
// How names are shown differs per platform.

namespace rivenor {

// Whether a name can hold a backslash: POSIX names can, so a shown escape (\n) and a real
// backslash followed by n must differ; on Windows it is the path separator and no name
// holds one.
bool NamesHoldBackslashes();

}  // namespace rivenor
