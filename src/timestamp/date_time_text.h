#pragma once
// Reading the pickers' texts as date-times, and showing file times as text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace rivenor {

// The date part of a date picker's text "yyyy/MM/dd (ddd)": the text before the blank
// and the bracketed weekday. A text without "(" is taken whole.
std::u16string DatePartOfPickerText(std::u16string_view dateText);

// "yyyy/MM/dd" (month and day may have one digit; blanks around are ignored) and
// "H:mm:ss" (a leading blank allowed). Empty when the text is no valid date or time.
struct CalendarDate {
    int year = 0, month = 0, day = 0;
};
struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};
std::optional<CalendarDate> ParseDateText(std::u16string_view text);
std::optional<ClockTime> ParseTimeText(std::u16string_view text);

// The value of one picker pair: the date picker's whole text and the time picker's text.
std::optional<platform::LocalDateTime> ParsePickedDateTime(std::u16string_view dateText,
                                                           std::u16string_view timeText);

// Year without leading zeros, the other fields with two digits: "2024/07/05 09:03:00".
std::u16string FormatDateTime(const platform::LocalDateTime& time);

// The current times of a file or folder as the individual change's question shows them:
// "作成日時 = " creation CR LF "更新日時 = " last write CR LF CR LF, each in local time
// by the rules in force at that date. A time that cannot be read shows as "不明".
std::u16string CurrentTimesText(const std::u16string& path, std::uint32_t openFlags);

}  // namespace rivenor
