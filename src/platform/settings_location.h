#pragma once
// Where the settings file lives. On Windows beside the program file; on POSIX beside the
// program when that folder is writable or the file is already there, otherwise in the
// user's configuration folder. The file is named after the program's base name + ".ini".

#include <string>

#include "platform/fs_result.h"

namespace rivenor::platform {

std::u16string SettingsFilePath();

// Tests point the settings file elsewhere; an empty path restores the default.
void OverrideSettingsFilePathForTesting(std::u16string path);

// Creates the folder meant to hold `settingsPath` when it is missing (the configuration
// folder is made only once there is something to write).
FsResult PrepareSettingsFolder(const std::u16string& settingsPath);

// The platform's own choice, without the test override.
std::u16string NativeSettingsFilePath();

}  // namespace rivenor::platform
