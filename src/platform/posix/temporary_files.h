#pragma once
// The temporary file a replacement of a file's contents is written to (file_system.cpp),
// and the clean-up of those that writers killed mid-write left beside the file.

#include <string>

namespace rivenor::platform::posix {

// Creates the hidden temporary for a new version of `target` (a full native path) beside
// it and locks it for as long as the descriptor stays open, so that no clean-up takes it
// while it is written. Returns the descriptor, -1 with errno on failure.
int CreateLockedTemporary(const std::string& target, std::string& temporary);

// Removes the temporaries of `target` whose writer is gone: named for `target` by a
// process that no longer runs, and locked by nobody. Anything else is left alone, and a
// failure only leaves the file for the next write.
void RemoveLeftTemporaries(const std::string& target);

}  // namespace rivenor::platform::posix
