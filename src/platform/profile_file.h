#pragma once
// What the profile file needs of each platform.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fs_result.h"

namespace rivenor::platform {

// How many of `bytes` fit in `limit` bytes without cutting a character of the system code
// page in half.
std::size_t ProfileFittingLength(std::string_view bytes, std::size_t limit);

// The file a save replaces, in `target`: the path itself, or where a symbolic link at it
// leads (also when the file it names is not there yet), so a link stays a link. Fails
// when the link cannot be followed (a loop, or a target the system cannot name).
FsResult ProfileWriteTarget(const std::u16string& path, std::u16string& target);

// Whether a read failed only because the file (or its folder) is not there.
bool IsFileNotFound(const FsResult& result);

}  // namespace rivenor::platform
