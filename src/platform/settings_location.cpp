#include "platform/settings_location.h"

#include <vector>

#include "common/code_page.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace rivenor::platform {

namespace {
std::u16string& OverridePath() {
    static std::u16string path;
    return path;
}

// A section of the program's own beside the window's, naming the file stood in for.
constexpr std::u16string_view kStandInSection = u"Rivenor";
constexpr std::u16string_view kStandInKey = u"SavedInsteadOf";
}  // namespace

std::u16string SettingsFilePath() {
    return OverridePath().empty() ? NativeSettingsFilePath() : OverridePath();
}

std::u16string ChooseSettingsFile(const SettingsPlace& place) {
    const std::u16string beside = place.programFolder + place.fileName;
    // Without a configuration folder (no home at all) there is nowhere else to go.
    if (!place.configurationFolder) return beside;
    if (place.configurationStandsIn) return ConfigurationFile(place);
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

ProfileSectionEntry StandInEntry(const std::u16string& failed) {
    return {kStandInSection, kStandInKey, failed};
}

bool ConfigurationStandsIn(const SettingsPlace& place) {
    if (!place.fileInConfiguration) return false;
    std::vector<char> buffer(32768);
    const std::uint32_t length =
        ReadProfileString(kStandInSection, kStandInKey, u"", buffer, ConfigurationFile(place));
    return length != 0 && FromSystemCodePage(std::string_view(buffer.data(), length)) ==
                              place.programFolder + place.fileName;
}

bool IsUnderPrefix(std::u16string_view folder, const std::vector<std::u16string>& prefixes) {
    for (const std::u16string& prefix : prefixes) {
        if (!prefix.empty() && folder.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void OverrideSettingsFilePathForTesting(std::u16string path) { OverridePath() = std::move(path); }

}  // namespace rivenor::platform
