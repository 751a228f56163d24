#pragma once
// Where the settings file lives. The file is named after the program's base name + ".ini".
// A file already beside the program is used (portable use), unless it cannot be written
// and the user's configuration folder holds one: that is where a save went that could
// not replace it. An installed program (under a system prefix: /usr, /opt, ... or Program
// Files) otherwise keeps it in the user's configuration folder, even when it could write
// beside itself. Elsewhere (a build tree, a copied folder) beside the program when a save
// could write there, else in the configuration folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_result.h"
#include "platform/profile.h"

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
    bool folderWritable = false;  // a save beside the program could write there
    bool underSystemPrefix = false;
    // The user's configuration folder, without a trailing separator; none when unknown.
    std::optional<std::u16string> configurationFolder;
    // The program's folder inside the configuration folder.
    std::u16string_view programFolderName = u"rivenor";
    // Whether the configuration folder holds the settings file already.
    bool fileInConfiguration = false;
    // Whether that file holds the settings that a save could not write beside the program
    // (a full disk there): then it is read even though the file beside could be written.
    bool configurationStandsIn = false;
};

std::u16string ChooseSettingsFile(const SettingsPlace& place);

// The settings file in the user's configuration folder, where a save goes that cannot
// write the chosen file; none when the folder is unknown or a test points the settings
// elsewhere.
std::optional<std::u16string> FallbackSettingsFilePath();

// The entry that records, in the fallback file, that it holds the settings a save could
// not write to `failed`, so that the next start reads it although `failed` could be
// written. Written with the settings in one replacement; it refers to `failed`.
ProfileSectionEntry StandInEntry(const std::u16string& failed);
// Whether the place's configuration file was so marked for the file beside the program.
bool ConfigurationStandsIn(const SettingsPlace& place);

// Whether a save could put a new settings file at `path`: its folder takes new files and
// a file already there can be replaced.
bool CanWriteSettingsFile(const std::u16string& path);

// Whether `folder` lies inside one of `prefixes` (each ending with a separator); letters
// compared as given.
bool IsUnderPrefix(std::u16string_view folder, const std::vector<std::u16string>& prefixes);

// The settings file inside the place's configuration folder; empty when it has none.
std::u16string ConfigurationFile(const SettingsPlace& place);

// The platform's own choice, without the test override.
std::u16string NativeSettingsFilePath();
// What that choice depends on, gathered by the platform.
SettingsPlace NativeSettingsPlace();

}  // namespace rivenor::platform
