#include "settings/settings_store.h"

#include <utility>

namespace rivenor {

SettingsStore::SettingsStore(std::u16string path, std::u16string fallback)
    : path_(std::move(path)), fallback_(std::move(fallback)) {}

void SettingsStore::Load() {
    loaded_ = LoadSettings(path_);
    written_ = loaded_;
    current_ = loaded_;
    loadedFromFile_ = true;
}

platform::FsResult SettingsStore::Save() {
    // Defaults never read from the file must not replace what it holds.
    if (!loadedFromFile_ || !Changed()) return platform::FsResult::Success();
    const platform::FsResult result = SaveSettings(path_, written_, current_);
    if (result) written_ = current_;
    return result;
}

SettingsSave SettingsStore::SaveOrFallBack() {
    if (!loadedFromFile_ || !Changed()) return {};
    SettingsSave save = SaveSettingsOrFallBack(path_, fallback_, written_, current_);
    if (!save.result) return save;
    // Later saves go where this one went: the fallback holds every setting now.
    if (!save.savedPath.empty()) path_ = save.savedPath;
    written_ = current_;
    return save;
}

}  // namespace rivenor
