/*
 * Loads the settings file into a Settings record and turns the differences between two such
 * records back into keys to write. Constant tables pair key names with pointers to members, and
 * both directions walk them, so a key keeps one name and one place in the record. Loading checks
 * each value read here against its limits and puts a default or 0 in place of one that fails.
 * Saving first collects a flat list of section, key and value in Changes, then Write hands that
 * list to the platform in one call. Nothing is remembered between calls: the caller keeps the
 * record as loaded and passes it back as `atLoad`.
 */
#include "settings/settings.h"

#include <array>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/profile.h"
#include "platform/profile_text.h"
#include "platform/settings_location.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kSection = u"MainForm";
// Has a Width and a Height of its own; the section name alone tells them from the window size in
// MainForm.
constexpr std::u16string_view kPreviewSection = u"Preview";
// The platform gets a buffer of 256, so a text value yields at most 255 bytes.
constexpr std::size_t kReadBufferSize = 256;

// Decides which of the two member pointers in a SettingKey may be followed.
enum class KeyType { History, Integer };

// Every key of the file, in the order it is read and written. A history entry names the
// prefix of its four keys (prefix + slot number 1 to 4, empty by default); an integer
// key is taken from the file only when it lies between 0 and its maximum, which keeps
// the mode at 0 or 1 and check box values at 0, 1 or 2.
struct SettingKey {
    std::u16string_view name;
    KeyType type;
    // Used for integer keys only; history rows carry 0 here and in the maximum.
    std::int16_t defaultValue;
    std::int16_t maxValue;
    // Exactly one of the two pointers is set in a row, the one that matches `type`. The other is
    // null and must not be followed.
    HistoryList Settings::*history;
    std::int16_t Settings::*integer;
};

// LoadSettings and Changes both walk this table, so a new row is read and saved without further
// code. Its default must agree with the initialiser in Settings, as Log_Output does with 1 in both
// places.
constexpr SettingKey kKeys[] = {
    {u"C_RecentFile", KeyType::History, 0, 0, &Settings::CreationHistory, nullptr},
    {u"W_RecentFile", KeyType::History, 0, 0, &Settings::WriteHistory, nullptr},
    {u"Switch", KeyType::Integer, 0, 1, nullptr, &Settings::Switch},
    {u"SubFolder", KeyType::Integer, 0, 2, nullptr, &Settings::SubFolder},
    {u"Folder_Change", KeyType::Integer, 0, 2, nullptr, &Settings::Folder_Change},
    {u"Log_Output", KeyType::Integer, 1, 2, nullptr, &Settings::Log_Output},
    {u"UseRegex", KeyType::Integer, 0, 1, nullptr, &Settings::UseRegex},
    {u"IgnoreCharForms", KeyType::Integer, 0, 1, nullptr, &Settings::IgnoreCharForms},
};

// Slots count from 1 in the file: prefix "C_RecentFile" and slot 2 give "C_RecentFile2".
std::u16string SlotKey(std::u16string_view prefix, int slot) {
    return std::u16string(prefix) + FormatDecimal(slot);
}

std::u16string ReadText(std::u16string_view key, const std::u16string& path) {
    std::array<char, kReadBufferSize> buffer{};
    // With an empty default, a missing key and an empty value both come back as count 0 and are
    // treated alike by the callers.
    const std::uint32_t count = platform::ReadProfileString(kSection, key, u"", buffer, path);
    if (count == 0) return {};
    return AnsiBufferToString(std::string_view(buffer.data(), buffer.size()),
                              static_cast<std::int32_t>(count));
}

// Empty and blank values are skipped; the others are packed from slot 1 in key order.
void LoadHistory(std::u16string_view prefix, const std::u16string& path, HistoryList& slots) {
    slots = {};
    // Counts the slots filled so far and so never runs ahead of the slot being read. Values "",
    // "A", " ", "B" end up as "A", "B", "", "".
    std::size_t used = 0;
    for (int slot = 1; slot <= kHistorySlots; ++slot) {
        std::u16string value = TrimSpaces(ReadText(SlotKey(prefix, slot), path));
        if (!value.empty()) slots[used++] = std::move(value);
    }
}

std::int16_t LoadInteger(const SettingKey& key, const std::u16string& path) {
    const std::optional<std::int64_t> number =
        platform::ProfileNumber(ToSystemCodePage(ReadText(key.name, path)));
    // The range is checked on the 64-bit number, before the cast. Cast first, 65537 would wrap to
    // 1 and pass as a valid value. A value above the maximum is not clamped: Log_Output=3 gives
    // the default 1, not 2.
    if (!number || *number < 0 || *number > key.maxValue) return key.defaultValue;
    return static_cast<std::int16_t>(*number);
}

// The window size in MainForm, after the keys above; larger than any screen is a value
// this program never wrote.
constexpr std::u16string_view kWidthKey = u"Width";
constexpr std::u16string_view kHeightKey = u"Height";
// 1,440 twips make an inch, so the limit is 1,000 inches.
constexpr std::int32_t kLargestWindowLength = 1440 * 1000;

// Holds no limits of its own, because the four lengths share the range 1 to kLargestPreviewLength.
struct PreviewKey {
    std::u16string_view name;
    std::int32_t PreviewLayout::*value;
};

constexpr PreviewKey kPreviewKeys[] = {
    {u"Width", &PreviewLayout::Width},
    {u"Height", &PreviewLayout::Height},
    {u"OldNameWidth", &PreviewLayout::OldNameWidth},
    {u"NewNameWidth", &PreviewLayout::NewNameWidth},
};
constexpr std::int32_t kLargestPreviewLength = 32767;

struct NumberingKey {
    std::u16string_view name;
    std::int32_t NumberingSettings::*value;
    // Both bounds are inclusive.
    std::int32_t smallest, largest;
};

// Defaults are not listed here; they come from the initialisers in NumberingSettings. Those must
// lie within these bounds, or a saved default would not be accepted when read back.
constexpr NumberingKey kNumberingKeys[] = {
    {u"SortOrder", &NumberingSettings::SortOrder, 0, 5},
    {u"StartNumber", &NumberingSettings::StartNumber, 0, 999'999'999},
    {u"NumberStep", &NumberingSettings::NumberStep, 1, 999'999},
    {u"FreeNamesFirst", &NumberingSettings::FreeNamesFirst, 0, 1},
};

NumberingSettings LoadNumbering(const std::u16string& path) {
    // Starts with the defaults, so a key that is missing or rejected below simply leaves its field
    // alone.
    NumberingSettings numbering;
    for (const NumberingKey& key : kNumberingKeys) {
        const std::optional<std::int64_t> number =
            platform::ProfileNumber(ToSystemCodePage(ReadText(key.name, path)));
        // StartNumber=0 is accepted, while NumberStep=0 lies below its minimum and leaves the step
        // at 1. As in LoadInteger, the test precedes the narrowing cast.
        if (number && *number >= key.smallest && *number <= key.largest)
            numbering.*key.value = static_cast<std::int32_t>(*number);
    }
    return numbering;
}

constexpr std::u16string_view kHistorySection = u"History";
// Describes the numbers of section "History"; the date-time lists are KeyType::History rows of
// kKeys instead.
struct HistoryKey {
    std::u16string_view name;
    std::int32_t HistorySettings::*value;
    std::int32_t largest;
};
constexpr HistoryKey kHistoryKeys[] = {
    {u"Width", &HistorySettings::Width, 32767},
    {u"Height", &HistorySettings::Height, 32767},
    {u"MaxEntries", &HistorySettings::MaxEntries, 1000},
    {u"MaxMegabytes", &HistorySettings::MaxMegabytes, 1000000},
};

HistorySettings LoadHistorySettings(const std::u16string& path) {
    HistorySettings history;
    for (const HistoryKey& key : kHistoryKeys) {
        const std::int32_t value = platform::ReadProfileInt(kHistorySection, key.name, 0, path);
        // Out of range means "nothing kept", not the nearest limit: MaxEntries=1001 reads as 0,
        // and so does a missing key.
        history.*key.value = value >= 1 && value <= key.largest ? value : 0;
    }
    return history;
}

MainWindowSize LoadWindowSize(const std::u16string& path) {
    const auto length = [&](std::u16string_view key) {
        const std::int32_t value = platform::ReadProfileInt(kSection, key, 0, path);
        return value > 0 && value <= kLargestWindowLength ? value : 0;
    };
    const MainWindowSize size{length(kWidthKey), length(kHeightKey)};
    // Half a size is no size: Width=9000 without a valid Height gives 0 for both, so later
    // comparisons never see a lone width.
    return size.Saved() ? size : MainWindowSize{};
}

PreviewLayout LoadPreviewLayout(const std::u16string& path) {
    PreviewLayout layout;
    for (const PreviewKey& key : kPreviewKeys) {
        const std::int32_t value = platform::ReadProfileInt(kPreviewSection, key.name, 0, path);
        // Each length stands alone here, unlike the window size: a bad Height does not discard a
        // good Width.
        layout.*key.value = value >= 1 && value <= kLargestPreviewLength ? value : 0;
    }
    return layout;
}

// A line break or NUL would end the line early; no picker text holds one, but a
// single odd value must not cost the rest of the save.
std::u16string OneLine(std::u16string_view text) {
    std::u16string line(text);
    for (char16_t& c : line) {
        // Characters are replaced one for one, so the length stays the same: "a", CR, LF, "b"
        // becomes "a", two spaces, "b".
        if (c == u'\r' || c == u'\n' || c == u'\0') c = u' ';
    }
    return line;
}

}  // namespace

std::u16string DefaultSettingsPath() { return platform::SettingsFilePath(); }

std::u16string DefaultFallbackSettingsPath() {
    // The empty string stands for "no fallback", which SaveSettingsOrFallBack tests for.
    return platform::FallbackSettingsFilePath().value_or(std::u16string());
}

std::u16string AnsiBufferToString(std::string_view buffer, std::int32_t count) {
    // The sign is tested first because a negative count converted to std::size_t would become huge
    // and select the whole buffer. A count beyond the buffer is cut to its size.
    const std::size_t kept = count <= 0 ? 0 : std::min<std::size_t>(count, buffer.size());
    std::u16string text = FromSystemCodePage(buffer.substr(0, kept));
    // Only the last character is looked at; a NUL further forward stays in the text.
    if (!text.empty() && text.back() == u'\0') text.back() = u' ';
    return text;
}

Settings LoadSettings(const std::u16string& path) {
    Settings settings;
    for (const SettingKey& key : kKeys) {
        if (key.type == KeyType::History) {
            LoadHistory(key.name, path, settings.*key.history);
        } else {
            settings.*key.integer = LoadInteger(key, path);
        }
    }
    settings.WindowSize = LoadWindowSize(path);
    settings.Preview = LoadPreviewLayout(path);
    settings.Numbering = LoadNumbering(path);
    settings.Presets = LoadRenamePresets(path);
    settings.History = LoadHistorySettings(path);
    return settings;
}

namespace {

// Owns its strings, since slot keys and formatted numbers are built as temporaries in Changes.
struct Change {
    std::u16string section;
    std::u16string key;
    std::u16string value;
};

// The keys to write: those whose values differ between `atLoad` and `current`, or all,
// in the order of the file's own keys.
std::vector<Change> Changes(const Settings& atLoad, const Settings& current, bool everyKey) {
    std::vector<Change> changes;
    for (const SettingKey& key : kKeys) {
        if (key.type == KeyType::History) {
            const HistoryList& slots = current.*key.history;
            // The list is compared and written as a whole, because one new entry at the front
            // shifts the others. Empty slots go along as empty values, which LoadHistory skips.
            if (!everyKey && slots == atLoad.*key.history) continue;
            for (int slot = 1; slot <= kHistorySlots; ++slot) {
                changes.push_back(
                    {std::u16string(kSection), SlotKey(key.name, slot), OneLine(slots[slot - 1])});
            }
            continue;
        }
        // A copy, so that the mode can be reduced to 0 or 1 before it is compared as well as
        // before it is written.
        std::int16_t value = current.*key.integer;
        // The mode is 1 only while the timestamp page is chosen.
        if (key.integer == &Settings::Switch) value = value == 1 ? 1 : 0;
        if (everyKey || value != atLoad.*key.integer)
            changes.push_back(
                {std::u16string(kSection), std::u16string(key.name), FormatDecimal(value)});
    }
    // A size is written whole, and only one that is kept: a window never resized leaves
    // the file's size alone.
    const MainWindowSize noSize;
    // SaveAllSettings passes `current` as both records, so comparing with `atLoad` would find no
    // difference. An empty size in its place makes any saved size count as changed.
    const MainWindowSize& sizeBefore = everyKey ? noSize : atLoad.WindowSize;
    if (current.WindowSize.Saved() && current.WindowSize != sizeBefore) {
        changes.push_back({std::u16string(kSection), std::u16string(kWidthKey),
                           FormatDecimal(current.WindowSize.Width)});
        changes.push_back({std::u16string(kSection), std::u16string(kHeightKey),
                           FormatDecimal(current.WindowSize.Height)});
    }
    const NumberingSettings& numberingBefore = atLoad.Numbering;
    for (const NumberingKey& key : kNumberingKeys) {
        const std::int32_t value = current.Numbering.*key.value;
        // `everyKey` is tested here instead of comparing with an empty record, because 0 is a real
        // value for several of these keys and does not mean "none".
        if (everyKey || value != numberingBefore.*key.value)
            changes.push_back(
                {std::u16string(kSection), std::u16string(key.name), FormatDecimal(value)});
    }
    const PreviewLayout noLayout;
    const PreviewLayout& layoutBefore = everyKey ? noLayout : atLoad.Preview;
    for (const PreviewKey& key : kPreviewKeys) {
        // When only differences are saved, a length that went back to 0 is written as 0 and reads
        // as "nothing kept" at the next load.
        if (current.Preview.*key.value == layoutBefore.*key.value) continue;
        changes.push_back({std::u16string(kPreviewSection), std::u16string(key.name),
                           FormatDecimal(current.Preview.*key.value)});
    }
    // The preset module decides which of its lines changed; the strings are moved out because the
    // lines are not used again.
    for (PresetLine& line : RenamePresetLines(atLoad.Presets, current.Presets, everyKey)) {
        changes.push_back({std::move(line.Section), std::move(line.Key), std::move(line.Value)});
    }
    const HistorySettings noHistory;
    const HistorySettings& historyBefore = everyKey ? noHistory : atLoad.History;
    for (const HistoryKey& key : kHistoryKeys) {
        if (current.History.*key.value == historyBefore.*key.value) continue;
        changes.push_back({std::u16string(kHistorySection), std::u16string(key.name),
                           FormatDecimal(current.History.*key.value)});
    }
    return changes;
}

// `extra` (none when its section is empty) goes last, in the same replacement.
platform::FsResult Write(const std::u16string& path, const std::vector<Change>& changes,
                         const platform::ProfileSectionEntry& extra = {}) {
    // Returns before the folder is prepared, so a save without changes touches nothing on disk.
    if (changes.empty()) return platform::FsResult::Success();
    std::vector<platform::ProfileSectionEntry> entries;
    entries.reserve(changes.size() + 1);
    for (const Change& change : changes)
        entries.push_back({change.section, change.key, change.value});
    if (!extra.section.empty()) entries.push_back(extra);
    // The folder has to be prepared before the write; if that fails, its error is the result and
    // no write is tried.
    if (const platform::FsResult prepared = platform::PrepareSettingsFolder(path); !prepared) {
        return prepared;
    }
    return platform::WriteProfileEntries(entries, path);
}

}  // namespace

platform::FsResult SaveSettings(const std::u16string& path, const Settings& atLoad,
                                const Settings& current) {
    return Write(path, Changes(atLoad, current, false));
}

platform::FsResult SaveAllSettings(const std::u16string& path, const Settings& current) {
    // With `everyKey` set, the keys handled in Changes are not compared with the first record, so
    // `current` can fill both places.
    return Write(path, Changes(current, current, true));
}

SettingsSave SaveSettingsOrFallBack(const std::u16string& path, const std::u16string& fallback,
                                    const Settings& atLoad, const Settings& current) {
    SettingsSave save;
    save.result = SaveSettings(path, atLoad, current);
    // Success leaves both paths empty, which SettingsSaveMessage takes as nothing to report.
    if (save.result) return save;
    // Stays set even when the fallback works, so that the user still hears that this file was not
    // written.
    save.failedPath = path;
    if (fallback.empty() || fallback == path) return save;
    // A file that could be written (on a full disk, say) is chosen again at the next
    // start unless the fallback says that it stands in for it.
    const platform::ProfileSectionEntry standIn = platform::CanWriteSettingsFile(path)
                                                      ? platform::StandInEntry(path)
                                                      : platform::ProfileSectionEntry{};
    // The fallback gets every key, since it cannot be assumed to hold the unchanged ones. The
    // integer keys are always among them, so the list is never empty and `standIn` is not lost to
    // the early return in Write. This result replaces that of the first try.
    save.result = Write(fallback, Changes(current, current, true), standIn);
    // SettingsStore moves its later saves to this path, so it is set only after a successful
    // write.
    if (save.result) save.savedPath = fallback;
    return save;
}

std::u16string SettingsSaveMessage(const SettingsSave& save) {
    // Tests the path, not `result`, which reports success once the fallback has taken the
    // settings.
    if (save.failedPath.empty()) return {};
    std::u16string text = u"設定ファイル「" + save.failedPath + u"」に設定を保存出来ませんでした。";
    if (!save.savedPath.empty()) {
        text += u"\r\n\r\n設定は「" + save.savedPath + u"」に保存しました。";
    } else {
        text += u"\r\n\r\n今回の変更は次回の起動には引き継がれません。";
    }
    return text;
}

}  // namespace rivenor
