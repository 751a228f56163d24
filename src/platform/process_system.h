#pragma once
// What the process facts need of each platform.

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/process.h"

namespace rivenor::platform {

// The full path of the running program file.
std::u16string SystemProgramPath();
// The characters that separate folders in that path.
std::u16string_view ProgramPathSeparators();
// The local clock.
LocalDateTime SystemLocalTime();

}  // namespace rivenor::platform
