#pragma once
// The settings file of the main window: the mode, three check boxes and the two
// date-time history lists, kept from one run to the next in section "MainForm".
// The window loads them once at start-up and saves them once at shut-down; only values
// that differ from what was loaded are written, so a run that changes nothing leaves the
// file (or its absence) as it was.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs_result.h"

namespace rivenor {

inline constexpr int kHistorySlotCount = 4;
// Slots 1 to 4 of a history list at indexes 0 to 3; an empty text marks an unused slot.
using HistorySlots = std::array<std::u16string, kHistorySlotCount>;

// Everything the settings file keeps. Loaded values are always sound: a value the file
// holds that no control could take is replaced by the key's default.
struct Settings {
    HistorySlots CreationHistory;    // C_RecentFile1..4, packed from slot 1, newest first
    HistorySlots WriteHistory;       // W_RecentFile1..4
    std::int16_t Switch = 0;         // mode: 0 file-name page, 1 timestamp page
    std::int16_t SubFolder = 0;      // check box value of Check3
    std::int16_t Folder_Change = 0;  // check box value of Check4 (also when it is hidden)
    std::int16_t Log_Output = 1;     // check box value of Check5

    bool operator==(const Settings&) const = default;
};

// The settings file of this program (see platform/settings_location.h).
std::u16string DefaultSettingsPath();
// Where a save goes that cannot write that file; empty when nowhere.
std::u16string DefaultFallbackSettingsPath();

// Reads the settings; a missing file, section or key gives the defaults above.
Settings LoadSettings(const std::u16string& path);

// Writes what differs between `atLoad` (the record LoadSettings returned) and `current`:
// a history list in full (all four keys) when any slot differs, each other key on its
// own. Nothing differs: nothing is written and no file is created. All changes go to the
// file in one replacement, so a failed save leaves the old file as it was.
platform::FsResult SaveSettings(const std::u16string& path, const Settings& atLoad,
                                const Settings& current);

// Writes every key of `current`, so that loading `path` gives `current` whatever the file
// held before.
platform::FsResult SaveAllSettings(const std::u16string& path, const Settings& current);

// How a save at shut-down went.
struct SettingsSave {
    platform::FsResult result;  // of the last file tried
    std::u16string failedPath;  // the file that could not be written; empty when none
    std::u16string savedPath;   // where the settings went instead; empty when nowhere
};

// SaveSettings at `path`; when that fails (the folder or the file cannot be written, the
// disk is full), every setting goes to `fallback`, which the settings location then
// prefers. No fallback when `fallback` is empty or `path` itself.
SettingsSave SaveSettingsOrFallBack(const std::u16string& path, const std::u16string& fallback,
                                    const Settings& atLoad, const Settings& current);

// The message for the user after a save that did not reach `path`; empty when it did.
std::u16string SettingsSaveMessage(const SettingsSave& save);

// The first `count` bytes of `buffer` (system code page) as UTF-16; a NUL character at
// the end becomes one space.
std::u16string AnsiBufferToString(std::string_view buffer, std::int32_t count);

}  // namespace rivenor
