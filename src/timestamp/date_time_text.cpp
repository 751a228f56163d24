/*
 * Converts between date-time texts and numeric fields, and builds the text that shows a file's
 * current times. Parsing trims the text, splits it strictly into three numbers and then checks
 * them against the calendar or the clock; any failure gives an empty optional. Formatting runs the
 * other way and is shared by the lines for the creation and last write times.
 */
#include "timestamp/date_time_text.h"

#include "common/strings.h"
#include "platform/file_times.h"

namespace rivenor {

namespace {

// Splits "a<sep>b<sep>c" into three whole numbers of at most `maxDigits[i]` digits each.
bool ReadThreeNumbers(std::u16string_view text, char16_t separator, const int (&maxDigits)[3],
                      int (&out)[3]) {
    std::size_t pos = 0;
    for (int field = 0; field < 3; ++field) {
        if (field > 0) {
            // A separator is required before the second and third field only.
            if (pos >= text.size() || text[pos] != separator) return false;
            ++pos;
        }
        int value = 0;
        int digits = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // The digit limit is checked before the value grows, so with the limits used here it
            // stays at 9999 or less and cannot overflow. "2024/123/1" fails at the third digit of
            // the month.
            if (++digits > maxDigits[field]) return false;
            value = value * 10 + (text[pos] - u'0');
            ++pos;
        }
        if (digits == 0) return false;
        out[field] = value;
    }
    // Everything must be used up: "2024/7/5" passes, "2024/7/5x" does not.
    return pos == text.size();
}

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; ParseDateText tests that first.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::u16string TimeLine(std::u16string_view label, const std::optional<platform::FileTime>& time) {
    // Stays empty when there is no time or when its conversion fails; both show as unknown.
    std::optional<platform::LocalDateTime> local;
    if (time) local = platform::FileTimeToLocal(*time);
    std::u16string line(label);
    line += local ? FormatDateTime(*local) : u"不明";
    line += kCrLf;
    return line;
}

}  // namespace

std::u16string DatePartOfPickerText(std::u16string_view dateText) {
    const std::size_t bracket = dateText.find(u'(');
    if (bracket == std::u16string_view::npos) return std::u16string(dateText);
    // In "2024/07/05 (Fri)" the bracket is at 11, so 10 characters are kept. A bracket at 0 needs
    // its own case, since 0 - 1 would wrap and keep the whole text.
    return std::u16string(dateText.substr(0, bracket == 0 ? 0 : bracket - 1));
}

std::optional<CalendarDate> ParseDateText(std::u16string_view text) {
    const std::u16string trimmed = TrimSpaces(text);
    int fields[3];
    if (!ReadThreeNumbers(trimmed, u'/', {4, 2, 2}, fields)) return std::nullopt;
    const CalendarDate date{fields[0], fields[1], fields[2]};
    // Windows file times count from the start of 1601, hence the lower limit. The order matters:
    // the month is known to be valid before DaysInMonth is called.
    if (date.year < 1601 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

std::optional<ClockTime> ParseTimeText(std::u16string_view text) {
    const std::u16string trimmed = TrimSpaces(text);
    int fields[3];
    if (!ReadThreeNumbers(trimmed, u':', {2, 2, 2}, fields)) return std::nullopt;
    const ClockTime time{fields[0], fields[1], fields[2]};
    // Only upper limits are needed, as the parser accepts digits alone and no sign.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
    return time;
}

std::optional<platform::LocalDateTime> ParsePickedDateTime(std::u16string_view dateText,
                                                           std::u16string_view timeText) {
    const auto date = ParseDateText(DatePartOfPickerText(dateText));
    const auto time = ParseTimeText(timeText);
    if (!date || !time) return std::nullopt;
    return platform::LocalDateTime{date->year, date->month,  date->day,
                                   time->hour, time->minute, time->second};
}

std::u16string FormatDateTime(const platform::LocalDateTime& time) {
    std::u16string text = FormatDecimal(time.year);
    text += u'/';
    text += FormatZeroPadded(time.month, 2);
    text += u'/';
    text += FormatZeroPadded(time.day, 2);
    text += u' ';
    text += FormatZeroPadded(time.hour, 2);
    text += u':';
    text += FormatZeroPadded(time.minute, 2);
    text += u':';
    text += FormatZeroPadded(time.second, 2);
    return text;
}

std::u16string CurrentTimesText(const std::u16string& path, std::uint32_t openFlags) {
    platform::FileTimes times;
    const bool read = platform::ReadFileTimes(path, openFlags, times).ok();
    // If reading fails, neither field of `times` is used and both lines show the unknown text.
    std::u16string text = TimeLine(u"作成日時 = ", read ? times.creation : std::nullopt);
    text += TimeLine(u"更新日時 = ",
                     read ? std::optional<platform::FileTime>(times.lastWrite) : std::nullopt);
    text += kCrLf;
    return text;
}

}  // namespace rivenor
