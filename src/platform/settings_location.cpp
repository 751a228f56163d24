#include "platform/settings_location.h"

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

void OverrideSettingsFilePathForTesting(std::u16string path) { OverridePath() = std::move(path); }

}  // namespace rivenor::platform
