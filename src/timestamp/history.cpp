/*
 * Keeps the lists of recently used date-times for creation and last write, newest first and
 * without adding an entry twice. The texts picked become the current entries, which are then moved
 * to the front of their lists. The same entry texts can be parsed back into date-times.
 */
#include "timestamp/history.h"

#include <algorithm>

#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

constexpr std::size_t kEntryDateLength = 10;  // "yyyy/MM/dd"
constexpr std::size_t kEntryTimeLength = 8;   // "HH:mm:ss", or " H:mm:ss"

}  // namespace

std::u16string HistoryEntryText(std::u16string_view dateText, std::u16string_view timeText) {
    std::u16string entry(dateText);
    entry += u' ';
    entry += timeText;
    return entry;
}

void MoveToFront(HistoryList& list, const std::u16string& entry) {
    if (entry.empty()) return;
    // Where the entry stands already, or the last slot, which falls out when all are used.
    auto from = std::find(list.begin(), list.end(), entry);
    // From A, B, C, D, entry C gives C, A, B, D. A new E picks the last slot: the rotation gives
    // D, A, B, C, and E then overwrites D.
    if (from == list.end()) from = list.end() - 1;
    std::rotate(list.begin(), from, from + 1);
    list.front() = entry;
}

HistoryUpdate RecordPickedTimes(DateTimeHistory& history, const PickedTexts& picked) {
    // An unchecked kind keeps its earlier current entry and its list.
    if (picked.creationChecked) {
        history.CurrentCreationEntry = HistoryEntryText(picked.creationDate, picked.creationTime);
    }
    if (picked.writeChecked) {
        history.CurrentWriteEntry = HistoryEntryText(picked.writeDate, picked.writeTime);
    }
    return UpdateHistoryLists(history, picked.creationChecked, picked.writeChecked);
}

HistoryUpdate UpdateHistoryLists(DateTimeHistory& history, bool creationChecked,
                                 bool writeChecked) {
    HistoryUpdate update;
    if (creationChecked) {
        MoveToFront(history.CreationHistory, history.CurrentCreationEntry);
        // The flag follows the check box, even if the list came out the same.
        update.creation = true;
    }
    if (writeChecked) {
        MoveToFront(history.WriteHistory, history.CurrentWriteEntry);
        update.write = true;
    }
    return update;
}

std::vector<std::u16string> UsedEntries(const HistoryList& list) {
    std::vector<std::u16string> entries;
    for (const auto& slot : list) {
        // Relies on the lists being packed from the first slot; anything behind a gap would be
        // left out.
        if (slot.empty()) break;
        entries.push_back(slot);
    }
    return entries;
}

std::optional<platform::LocalDateTime> ParseHistoryEntry(std::u16string_view entry) {
    // Ensures that the date and time parts cannot overlap and that the subtraction below cannot
    // wrap.
    if (entry.size() < kEntryDateLength + kEntryTimeLength) return std::nullopt;
    const auto date = ParseDateText(entry.substr(0, kEntryDateLength));
    // Time is taken from the end, so a weekday of any length between the parts is skipped:
    // "2024/07/05 (Fri)  9:03:00" yields "2024/07/05" and " 9:03:00".
    const auto time = ParseTimeText(entry.substr(entry.size() - kEntryTimeLength));
    if (!date || !time) return std::nullopt;
    return platform::LocalDateTime{date->year, date->month,  date->day,
                                   time->hour, time->minute, time->second};
}

}  // namespace rivenor
