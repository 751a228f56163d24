/*
 * Turns the fixed-width text of an Exif date into a file time, checking each position and range
 * before any arithmetic. With a readable offset the UTC seconds are worked out here; otherwise the
 * fields go to the platform's local time conversion.
 */
#include "media/exif_date.h"

#include <chrono>

namespace rivenor::media {

namespace {

// Reads `count` digits at `at`; -1 when one is missing.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    // The callers' range checks count on -1 for fields that are too short, blank or not numeric.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Cameras write ':' as the standard says; a few tools write '-' or '/' in the date.
bool DateSeparator(char c) { return c == ':' || c == '-' || c == '/'; }

}  // namespace

std::optional<int> ParseExifOffset(std::string_view offset) {
    // Padding is cut first because the length test below wants exactly six characters.
    while (!offset.empty() && (offset.back() == ' ' || offset.back() == '\0'))
        offset.remove_suffix(1);
    if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':')
        return std::nullopt;
    const int hours = Digits(offset, 1, 2);
    const int minutes = Digits(offset, 4, 2);
    if (hours < 0 || minutes < 0 || hours > 14 || minutes > 59) return std::nullopt;
    // "-05:30" gives 5 * 3600 + 30 * 60 = 19800, returned as -19800.
    const int seconds = hours * 3600 + minutes * 60;
    return offset[0] == '-' ? -seconds : seconds;
}

std::optional<platform::FileTime> ExifDateToFileTime(std::string_view date,
                                                     std::string_view offset) {
    // Text after the 19th character, such as a fraction of a second, is ignored.
    if (date.size() < 19 || !DateSeparator(date[4]) || !DateSeparator(date[7]) ||
        (date[10] != ' ' && date[10] != 'T') || date[13] != ':' || date[16] != ':') {
        return std::nullopt;
    }
    const platform::LocalDateTime local{Digits(date, 0, 4),  Digits(date, 5, 2),
                                        Digits(date, 8, 2),  Digits(date, 11, 2),
                                        Digits(date, 14, 2), Digits(date, 17, 2)};
    if (local.year < 1 || local.hour < 0 || local.hour > 23 || local.minute < 0 ||
        local.minute > 59 || local.second < 0 || local.second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day day{std::chrono::year(local.year),
                                          std::chrono::month(static_cast<unsigned>(local.month)),
                                          std::chrono::day(static_cast<unsigned>(local.day))};
    // Rejects days the calendar lacks, such as 30 February or month 00, for both paths below.
    if (!day.ok()) return std::nullopt;
    const std::optional<int> east = ParseExifOffset(offset);
    if (!east) return platform::LocalToFileTime(local);
    // East of UTC the local clock is ahead, so the offset is subtracted: 2024:01:01 09:00:00 with
    // "+09:00" gives 1704067200, midnight UTC.
    const std::int64_t seconds = std::chrono::sys_days(day).time_since_epoch().count() * 86400LL +
                                 local.hour * 3600 + local.minute * 60 + local.second - *east;
    return platform::FileTimeFromUnix(seconds);
}

}  // namespace rivenor::media
