/*
 * Checks the history of chosen date-times: how an entry moves to the front of a four-slot list,
 * how picked times are recorded, and how entry text is built and read back. An entry is the
 * picker's date text, a blank and its time text, and the parsing tests take that same form apart
 * again. Unused slots are empty strings behind the used ones.
 */
#include "timestamp/history.h"

#include <gtest/gtest.h>

#include "timestamp/date_time_text.h"

namespace rivenor {
namespace {

using platform::LocalDateTime;

// One move: the list before, the entry, and the list after. The name becomes part of the test's
// name, so it must be unique and made of letters, digits and underscores.
struct MoveCase {
    const char* name;
    HistoryList before;
    std::u16string entry;
    HistoryList after;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class HistoryMoveToFront : public ::testing::TestWithParam<MoveCase> {};

TEST_P(HistoryMoveToFront, KeepsNewestFirstWithoutCopies) {
    const MoveCase& c = GetParam();
    HistoryList list = c.before;
    MoveToFront(list, c.entry);
    EXPECT_EQ(list, c.after);
}

// A known entry is taken out of its slot and only those before it shift: moving C in A, B, C, D
// gives C, A, B, D, with D left in place. A new entry shifts all of them, and the last of a full
// list falls off.
INSTANTIATE_TEST_SUITE_P(
    Slots, HistoryMoveToFront,
    ::testing::Values(
        MoveCase{"fifth_entry_drops_the_oldest",
                 {u"D", u"C", u"B", u"A"},
                 u"E",
                 {u"E", u"D", u"C", u"B"}},
        MoveCase{"third_moves_up", {u"A", u"B", u"C", u"D"}, u"C", {u"C", u"A", u"B", u"D"}},
        MoveCase{"last_moves_up", {u"A", u"B", u"C", u"D"}, u"D", {u"D", u"A", u"B", u"C"}},
        MoveCase{"first_stays", {u"A", u"B", u"C", u"D"}, u"A", {u"A", u"B", u"C", u"D"}},
        MoveCase{"new_entry_into_two_used", {u"A", u"B", u"", u""}, u"N", {u"N", u"A", u"B", u""}},
        MoveCase{"second_of_two_used", {u"A", u"B", u"", u""}, u"B", {u"B", u"A", u"", u""}},
        MoveCase{"into_empty_list", {u"", u"", u"", u""}, u"N", {u"N", u"", u"", u""}},
        // Equality is exact: a different blank makes a different entry.
        MoveCase{"exact_match_only",
                 {u"2024/07/15 (月)  9:05:00", u"", u"", u""},
                 u"2024/07/15 (月) 9:05:00",
                 {u"2024/07/15 (月) 9:05:00", u"2024/07/15 (月)  9:05:00", u"", u""}},
        MoveCase{
            "empty_entry_changes_nothing", {u"A", u"B", u"", u""}, u"", {u"A", u"B", u"", u""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(History, FourEntriesInTurnThenAFifth) {
    HistoryList list;
    // After four entries the list is 4, 3, 2, 1; the fifth pushes out "1".
    for (const char16_t* entry : {u"1", u"2", u"3", u"4", u"5"}) MoveToFront(list, entry);
    EXPECT_EQ(list, (HistoryList{u"5", u"4", u"3", u"2"}));
}

TEST(History, RecordTouchesOnlyTheCheckedKinds) {
    DateTimeHistory history;
    history.CreationHistory = {u"old creation", u"", u"", u""};
    history.WriteHistory = {u"2024/01/15 (月) 12:00:00", u"", u"", u""};
    history.CurrentCreationEntry = u"old creation";

    PickedTexts picked;
    // The creation texts are filled in and differ from the stored ones, so recording them despite
    // the unchecked box would show up below.
    picked.creationChecked = false;
    picked.creationDate = u"2030/01/01 (火)";
    picked.creationTime = u"0:00:00";
    picked.writeChecked = true;
    picked.writeDate = u"2024/07/15 (月)";
    picked.writeTime = u"9:05:00";
    const HistoryUpdate update = RecordPickedTimes(history, picked);

    // The flags report which kind was recorded, matching the lists: creation untouched, write
    // changed.
    EXPECT_FALSE(update.creation);
    EXPECT_TRUE(update.write);
    EXPECT_EQ(history.CurrentWriteEntry, u"2024/07/15 (月) 9:05:00");
    EXPECT_EQ(history.WriteHistory,
              (HistoryList{u"2024/07/15 (月) 9:05:00", u"2024/01/15 (月) 12:00:00", u"", u""}));
    EXPECT_EQ(history.CurrentCreationEntry, u"old creation");
    EXPECT_EQ(history.CreationHistory, (HistoryList{u"old creation", u"", u"", u""}));
    // The two empty slots are left out and the order stays newest first.
    EXPECT_EQ(
        UsedEntries(history.WriteHistory),
        (std::vector<std::u16string>{u"2024/07/15 (月) 9:05:00", u"2024/01/15 (月) 12:00:00"}));
}

TEST(History, ChosenEntryReadsAsItsDateTime) {
    struct Case {
        std::u16string entry;
        std::optional<LocalDateTime> value;
    };
    // The weekday may be written as (月) or (Mon). A day that does not exist, minute 65, a missing
    // time and an empty entry give no value, rather than one adjusted to fit.
    const Case cases[] = {
        {u"2024/07/15 (月) 9:05:00", LocalDateTime{2024, 7, 15, 9, 5, 0}},
        {u"2024/12/31 (火) 23:59:59", LocalDateTime{2024, 12, 31, 23, 59, 59}},
        {u"2024/07/15 (Mon) 0:00:01", LocalDateTime{2024, 7, 15, 0, 0, 1}},
        {u"2024/02/30 (金) 9:05:00", std::nullopt},
        {u"yesterday (月) 9:05:00", std::nullopt},
        {u"2024/07/15 (月) 9:65:00", std::nullopt},
        {u"2024/07/15", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHistoryEntry(c.entry), c.value);
    }
}

TEST(History, PickerTextsReadAsDateTime) {
    // The blank and the weekday are cut off, leaving just the date for parsing.
    EXPECT_EQ(DatePartOfPickerText(u"2024/07/15 (月)"), u"2024/07/15");
    EXPECT_EQ(ParsePickedDateTime(u"2024/07/15 (月)", u"9:05:00"),
              (LocalDateTime{2024, 7, 15, 9, 5, 0}));
    EXPECT_EQ(ParsePickedDateTime(u"2024/01/05 (金)", u"23:00:09"),
              (LocalDateTime{2024, 1, 5, 23, 0, 9}));
    // With only a weekday there is no date part left to read; below, hour 24 is refused since
    // hours end at 23.
    EXPECT_FALSE(ParsePickedDateTime(u"(月)", u"9:05:00").has_value());
    EXPECT_FALSE(ParsePickedDateTime(u"2024/07/15 (月)", u"24:00:00").has_value());
    // The year is written without padding, the other fields with two digits, so hour 3 becomes
    // "03" here while the picker texts have "9:05:00".
    EXPECT_EQ(FormatDateTime({987, 1, 2, 3, 4, 5}), u"987/01/02 03:04:05");
}

TEST(History, EntryTextJoinsThePickerTexts) {
    // Exactly one blank joins the two parts. Since history entries are matched exactly, another
    // spacing would store the same time twice.
    EXPECT_EQ(HistoryEntryText(u"2024/07/15 (月)", u"9:05:00"), u"2024/07/15 (月) 9:05:00");
}

}  // namespace
}  // namespace rivenor
