#pragma once
// The recently used creation and last-write date-times: two move-to-front lists of four
// entries each, newest first, as the history boxes offer them and the settings file
// keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/history_list.h"
#include "platform/process.h"

namespace rivenor {

// The lists of the timestamp page, which owns them for the life of the window; the
// settings file (settings/settings.h) keeps them between runs. These functions only keep
// them in order.
struct DateTimeHistory {
    HistoryList CreationHistory;
    HistoryList WriteHistory;
    // The entries formed by the last RecordPickedTimes.
    std::u16string CurrentCreationEntry;
    std::u16string CurrentWriteEntry;
};

// What RecordPickedTimes reads from the window: the check boxes Check2(0) and Check2(1)
// (true when their value is exactly 1) and the displayed texts of both picker pairs.
struct PickedTexts {
    bool creationChecked = false;
    std::u16string creationDate;  // DatePickers(0), "yyyy/MM/dd (ddd)"
    std::u16string creationTime;  // TimePickers(0), "H:mm:ss"
    bool writeChecked = false;
    std::u16string writeDate;  // DatePickers(1)
    std::u16string writeTime;  // TimePickers(1)
};

// Which lists changed, so the window refills those boxes (with no entry chosen).
struct HistoryUpdate {
    bool creation = false;
    bool write = false;
};

// An entry: the date picker's text, one blank, the time picker's text.
std::u16string HistoryEntryText(std::u16string_view dateText, std::u16string_view timeText);

// Moves `entry` to slot 1: an entry already present moves up and the others keep their
// order; a new one enters at slot 1 and, when all slots are used, slot 4 falls out.
// An empty entry changes nothing, so the list stays packed.
void MoveToFront(HistoryList& list, const std::u16string& entry);

// Forms the current entries of the checked kinds, then updates their lists.
HistoryUpdate RecordPickedTimes(DateTimeHistory& history, const PickedTexts& picked);
// Moves the current entry of each checked kind to the front of its list.
HistoryUpdate UpdateHistoryLists(DateTimeHistory& history, bool creationChecked, bool writeChecked);

// What a history box shows: the used slots in slot order.
std::vector<std::u16string> UsedEntries(const HistoryList& list);

// The date-time of an entry chosen in a history box: the date from its first 10
// characters, the time from its last 8 (a leading blank allowed). Empty when those do
// not read as a date and a time (only a hand-edited settings file holds such entries).
std::optional<platform::LocalDateTime> ParseHistoryEntry(std::u16string_view entry);

}  // namespace rivenor
