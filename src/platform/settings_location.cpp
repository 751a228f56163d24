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
    if (place.fileBeside) return beside;
    if (!place.underSystemPrefix && place.folderWritable) return beside;
    // Without a configuration folder (no home at all) there is nowhere else to go.
    if (!place.configurationFolder) return beside;
    return *place.configurationFolder + PathSeparator() + u"rivenor" + PathSeparator() +
           place.fileName;
}

bool IsUnderPrefix(std::u16string_view folder, const std::vector<std::u16string>& prefixes) {
    for (const std::u16string& prefix : prefixes) {
        if (!prefix.empty() && folder.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void OverrideSettingsFilePathForTesting(std::u16string path) { OverridePath() = std::move(path); }

}  // namespace rivenor::platform
