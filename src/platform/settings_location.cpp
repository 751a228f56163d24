#include "platform/settings_location.h"

#include "platform/file_system.h"

namespace rivenor::platform {

namespace {
std::u16string& OverridePath() {
    static std::u16string path;
    return path;
}
}  // namespace

std::u16string SettingsFilePath() {
    return OverridePath().empty() ? NativeSettingsFilePath() : OverridePath();
}

std::u16string ChooseSettingsFile(const SettingsPlace& place) {
    const std::u16string beside = place.programFolder + place.fileName;
    // Without a configuration folder (no home at all) there is nowhere else to go.
    if (!place.configurationFolder) return beside;
    // A file beside the program that cannot be written is only read while the
    // configuration folder has none: a save that failed there went to that folder.
    if (place.fileBeside && (place.folderWritable || !place.fileInConfiguration)) return beside;
    if (!place.fileBeside && !place.underSystemPrefix && place.folderWritable) return beside;
    return ConfigurationFile(place);
}

std::u16string ConfigurationFile(const SettingsPlace& place) {
    if (!place.configurationFolder) return {};
    return *place.configurationFolder + PathSeparator() + std::u16string(place.programFolderName) +
           PathSeparator() + place.fileName;
}

std::u16string NativeSettingsFilePath() { return ChooseSettingsFile(NativeSettingsPlace()); }

std::optional<std::u16string> FallbackSettingsFilePath() {
    if (!OverridePath().empty()) return std::nullopt;
    std::u16string file = ConfigurationFile(NativeSettingsPlace());
    if (file.empty()) return std::nullopt;
    return file;
}

bool IsUnderPrefix(std::u16string_view folder, const std::vector<std::u16string>& prefixes) {
    for (const std::u16string& prefix : prefixes) {
        if (!prefix.empty() && folder.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void OverrideSettingsFilePathForTesting(std::u16string path) { OverridePath() = std::move(path); }

}  // namespace rivenor::platform
