#pragma once
// The one owner of the settings file while the program runs: it is read once at start-up,
// every window changes the record in memory, and a save writes what changed since the
// file was last written, in one replacement. The main window saves at shut-down (and the
// preview when it closes, so that its layout is there for the next opening).

#include <string>

#include "platform/fs_result.h"
#include "settings/settings.h"

namespace rivenor {

class SettingsStore {
public:
    // `fallback` takes the settings when a save at shut-down cannot write `path` (none
    // when empty or `path` itself).
    SettingsStore(std::u16string path, std::u16string fallback);

    // Reads the file; until then the record holds the defaults and nothing is saved.
    void Load();

    const std::u16string& Path() const { return path_; }
    // As read at start-up.
    const Settings& Loaded() const { return loaded_; }
    // What the file is to hold; a change stays in memory until the next save.
    const Settings& Current() const { return current_; }
    Settings& Edit() { return current_; }
    // Whether the record differs from what the file holds.
    bool Changed() const { return current_ != written_; }

    // Writes the changes to the file; when that fails they stay for the next save.
    platform::FsResult Save();
    // The save at shut-down: as Save, and when the file cannot be written, every setting
    // goes to the fallback, which the settings location then prefers.
    SettingsSave SaveOrFallBack();

private:
    std::u16string path_;
    std::u16string fallback_;
    Settings loaded_;
    Settings written_;  // what the file holds as far as this run knows
    Settings current_;
    bool loadedFromFile_ = false;
};

}  // namespace rivenor
