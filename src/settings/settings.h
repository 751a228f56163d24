#pragma once
// Everything the program keeps in its settings file from one run to the next: in section
// "MainForm" the mode, the check boxes, the two date-time history lists and the size of
// the main window; in section "Preview" the size of the rename preview and the widths of
// its name columns. Only values that differ from what was loaded are written, so a run
// that changes nothing leaves the file (or its absence) as it was. SettingsStore
// (settings/settings_store.h) is the one owner of the file while the program runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/history_list.h"
#include "platform/fs_result.h"
#include "settings/rename_presets.h"

namespace rivenor {

// The size the user gave the main window. Kept in twips, so that the window has the same
// size on a screen of another resolution.
struct MainWindowSize {
    std::int32_t Width = 0;  // twips of the window's client area; 0: none saved
    std::int32_t Height = 0;

    bool Saved() const { return Width > 0 && Height > 0; }
    bool operator==(const MainWindowSize&) const = default;
};

// In the window system's device-independent pixels; 0 where nothing is kept, and the
// preview then takes its own default.
struct PreviewLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t OldNameWidth = 0;  // column 現在の名前
    std::int32_t NewNameWidth = 0;  // column 新しい名前

    bool operator==(const PreviewLayout&) const = default;
};

// The numbering and order of rules 2 and 3, in section "MainForm"; the defaults give the
// program's first behaviour.
struct NumberingSettings {
    std::int32_t SortOrder = 0;       // TargetOrder: 0 名前順 .. 5 手動
    std::int32_t StartNumber = 1;     // 0 .. 999,999,999
    std::int32_t NumberStep = 1;      // 1 .. 999,999
    std::int32_t FreeNamesFirst = 0;  // check box value, 0 or 1

    bool operator==(const NumberingSettings&) const = default;
};

// Section "History": the size of the history window (device-independent pixels) and how
// much of the history of changes the store keeps. 0 where nothing is kept: the window then
// takes its own size, the store its defaults (50 changes a folder, 200 MB in all).
struct HistorySettings {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t MaxEntries = 0;    // changes kept per folder, 1..1000
    std::int32_t MaxMegabytes = 0;  // megabytes of journals in all, 1..1000000

    bool operator==(const HistorySettings&) const = default;
};

// Everything the settings file keeps. Loaded values are always sound: a value the file
// holds that no control could take is replaced by the key's default.
struct Settings {
    HistoryList CreationHistory;       // C_RecentFile1..4, packed from slot 1, newest first
    HistoryList WriteHistory;          // W_RecentFile1..4
    std::int16_t Switch = 0;           // mode: 0 file-name page, 1 timestamp page
    std::int16_t SubFolder = 0;        // check box value of Check3
    std::int16_t Folder_Change = 0;    // check box value of Check4 (also when it is hidden)
    std::int16_t Log_Output = 1;       // check box value of Check5
    std::int16_t UseRegex = 0;         // check box value of UseRegex (rule 0 and rule 4)
    std::int16_t IgnoreCharForms = 0;  // check box value of IgnoreCharForms (rule 0)
    // Width and Height; none when either is missing or beyond any screen.
    MainWindowSize WindowSize;
    // Width, Height, OldNameWidth and NewNameWidth of [Preview]; a value outside 1..32767
    // reads as 0.
    PreviewLayout Preview;
    // SortOrder, StartNumber, NumberStep and FreeNamesFirst; a value out of range reads as
    // the default.
    NumberingSettings Numbering;
    // The saved inputs of the rename page (settings/rename_presets.h), sections of their own.
    RenamePresets Presets;
    HistorySettings History;

    bool operator==(const Settings&) const = default;
};

// The settings file of this program (see platform/settings_location.h).
std::u16string DefaultSettingsPath();
// Where a save goes that cannot write that file; empty when nowhere.
std::u16string DefaultFallbackSettingsPath();

// Reads the settings; a missing file, section or key gives the defaults above.
Settings LoadSettings(const std::u16string& path);

// Writes what differs between `atLoad` (the record LoadSettings returned) and `current`:
// a history list in full (all four keys) when any slot differs, the window size in full
// when it differs and is kept, each other key on its own. Nothing differs: nothing is
// written and no file is created. All changes go to the file in one replacement, so a
// failed save leaves the old file as it was.
platform::FsResult SaveSettings(const std::u16string& path, const Settings& atLoad,
                                const Settings& current);

// Writes every key of `current` (the sizes where any is kept), so that loading `path`
// gives `current` whatever the file held before.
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
