#pragma once
// Where the settings file lives. The file is named after the program's base name + ".ini".
// A file already beside the program is always used (portable use). An installed program
// (under a system prefix: /usr, /opt, ... or Program Files) otherwise keeps it in the
// user's configuration folder, even when it could write beside itself. Elsewhere (a build
// tree, a copied folder) beside the program when that folder is writable; on Windows
// beside the program always.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_result.h"

namespace rivenor::platform {

std::u16string SettingsFilePath();

// Tests point the settings file elsewhere; an empty path restores the default.
void OverrideSettingsFilePathForTesting(std::u16string path);

// Creates the folder meant to hold `settingsPath` when it is missing (the configuration
// folder is made only once there is something to write).
FsResult PrepareSettingsFolder(const std::u16string& settingsPath);

// What the choice depends on, gathered by each platform.
struct SettingsPlace {
    std::u16string programFolder;  // ending with the path separator
    std::u16string fileName;
    bool fileBeside = false;
    bool folderWritable = false;
    bool underSystemPrefix = false;
    // The user's configuration folder, without a trailing separator; none when unknown.
    std::optional<std::u16string> configurationFolder;
};

std::u16string ChooseSettingsFile(const SettingsPlace& place);

// Whether `folder` lies inside one of `prefixes` (each ending with a separator); letters
// compared as given.
bool IsUnderPrefix(std::u16string_view folder, const std::vector<std::u16string>& prefixes);

// The platform's own choice, without the test override.
std::u16string NativeSettingsFilePath();

}  // namespace rivenor::platform
