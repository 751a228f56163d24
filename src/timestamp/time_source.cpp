/*
 * Works out the creation and last-write times one object is to get, from picked values, metadata,
 * its name, another file or its own times plus an offset. NewTimesFor picks the branch, and each
 * branch answers either with times for the requested kinds or, through Missing, with a reason and
 * no times. Clock fields become file times in FromLocal, offsets are applied by ShiftLocalTime,
 * and a result that does not convert ends as OutOfRange, never as half a change. Nothing is
 * remembered between calls: what a batch shares arrives in TimeSourceInputs.
 */
#include "timestamp/time_source.h"

#include <chrono>

#include "media/date_taken.h"
#include "platform/file_system.h"
#include "timestamp/name_dates.h"

namespace rivenor {

namespace {

// ASCII digits only: full-width digits are refused, so subtracting u'0' gives 0 to 9.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The last component of a path, without a folder's trailing separator.
std::u16string_view NameOf(std::u16string_view path) {
    // The size check leaves a path that is just the separator alone; the cut then yields an empty
    // name, in which DateInName finds nothing.
    const char16_t separator = platform::PathSeparator();
    while (path.size() > 1 && path.back() == separator) path.remove_suffix(1);
    const std::size_t cut = path.rfind(separator);
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// Found() looks at Reason alone, so a failure starts from fresh, empty times even when one kind
// was already worked out.
ObjectNewTimes Missing(NoTimesReason reason) {
    ObjectNewTimes times;
    times.Reason = reason;
    return times;
}

// Both kinds asked for get `time`.
ObjectNewTimes Both(const TimeSourceInputs& inputs, platform::FileTime time) {
    ObjectNewTimes times;
    if (inputs.SetCreation) times.Creation = time;
    if (inputs.SetLastWrite) times.LastWrite = time;
    return times;
}

ObjectNewTimes FromLocal(const TimeSourceInputs& inputs, const platform::LocalDateTime& creation,
                         const platform::LocalDateTime& lastWrite) {
    ObjectNewTimes times;
    if (inputs.SetCreation) times.Creation = platform::LocalToFileTime(creation);
    if (inputs.SetLastWrite) times.LastWrite = platform::LocalToFileTime(lastWrite);
    // Both requested kinds or neither: one that does not convert drops the other too. A kind not
    // asked for is never converted, so its fields do not matter.
    if ((inputs.SetCreation && !times.Creation) || (inputs.SetLastWrite && !times.LastWrite))
        return Missing(NoTimesReason::OutOfRange);
    return times;
}

ObjectNewTimes FromName(const TimeSourceInputs& inputs, std::u16string_view path) {
    const std::optional<NameDate> date = DateInName(NameOf(path));
    if (!date) return Missing(NoTimesReason::NoNameDate);
    if (date->hasTime) return FromLocal(inputs, date->value, date->value);
    // A date only: the clock of each kind's picker.
    const auto withClock = [&date](const platform::LocalDateTime& picked) {
        // For the name "20240715" with pickers at 08:30:00 and 17:00:00, creation becomes
        // 2024-07-15 08:30:00 and last write 2024-07-15 17:00:00.
        platform::LocalDateTime value = date->value;
        value.hour = picked.hour;
        value.minute = picked.minute;
        value.second = picked.second;
        return value;
    };
    return FromLocal(inputs, withClock(inputs.CreationLocal), withClock(inputs.LastWriteLocal));
}

ObjectNewTimes Shifted(const TimeSourceInputs& inputs, const std::u16string& path,
                       std::uint32_t openFlags) {
    platform::FileTimes own;
    if (!platform::ReadFileTimes(path, openFlags, own).ok())
        return Missing(NoTimesReason::NoOwnTimes);
    ObjectNewTimes times;
    // An object without a creation time is no failure yet: its last write can still move. Only
    // when no time at all results does the check at the end report NoOwnTimes.
    if (inputs.SetCreation && own.creation) {
        times.Creation = ShiftLocalTime(*own.creation, inputs.ShiftSeconds);
        if (!times.Creation) return Missing(NoTimesReason::OutOfRange);
    }
    if (inputs.SetLastWrite) {
        times.LastWrite = ShiftLocalTime(own.lastWrite, inputs.ShiftSeconds);
        if (!times.LastWrite) return Missing(NoTimesReason::OutOfRange);
    }
    if (!times.Creation && !times.LastWrite) return Missing(NoTimesReason::NoOwnTimes);
    return times;
}

}  // namespace

bool TimeSourceAvailable(TimeSource source) {
    return source != TimeSource::DateTaken || media::CanReadDateTaken();
}

// Blanks around the text are dropped and the sign applies to the whole offset: "-2 01:00:00" is 2
// * 86400 + 3600 = 176400, returned as -176400.
std::optional<std::int64_t> ParseTimeShift(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    // 64 bits wide, because five digits of days reach 99999 * 86400 = 8639913600 seconds, more
    // than 32 bits hold.
    std::int64_t days = 0;
    if (const std::size_t blank = text.find(u' '); blank != std::u16string_view::npos) {
        // Outer blanks are gone by now, so a blank at 0 can only follow a sign, as in "+
        // 01:00:00".
        if (blank == 0 || blank > 5) return std::nullopt;
        for (std::size_t i = 0; i < blank; ++i) {
            if (!IsDigit(text[i])) return std::nullopt;
            days = days * 10 + (text[i] - u'0');
        }
        text.remove_prefix(blank + 1);
    }
    // HH:MM:SS, hours below 24 where days are given, below 100 otherwise.
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return std::nullopt;
    int fields[3] = {};
    for (int f = 0; f < 3; ++f) {
        const char16_t tens = text[static_cast<std::size_t>(f * 3)];
        const char16_t ones = text[static_cast<std::size_t>(f * 3 + 1)];
        if (!IsDigit(tens) || !IsDigit(ones)) return std::nullopt;
        fields[f] = (tens - u'0') * 10 + (ones - u'0');
    }
    if (fields[1] > 59 || fields[2] > 59) return std::nullopt;
    const std::int64_t seconds = days * 86400 + fields[0] * 3600 + fields[1] * 60 + fields[2];
    return negative ? -seconds : seconds;
}

std::optional<platform::FileTime> ShiftLocalTime(platform::FileTime time, std::int64_t seconds) {
    const std::optional<platform::LocalDateTime> local = platform::FileTimeToLocal(time);
    if (!local) return std::nullopt;
    using namespace std::chrono;
    // The clock fields as if they were UTC, moved, and read back as fields.
    const sys_days day{year(local->year) / local->month / local->day};
    // 2024-07-31 23:30:00 moved by 3600 gives 2024-08-01 00:30:00; the calendar types carry over
    // month and year ends.
    const sys_seconds moved = day + hours(local->hour) + minutes(local->minute) +
                              std::chrono::seconds(local->second) + std::chrono::seconds(seconds);
    // floor rounds down before 1970 as well, so the remainder is a clock time from 00:00:00 to
    // 23:59:59: one second before the epoch is the previous day at 23:59:59.
    const sys_days movedDay = floor<days>(moved);
    const year_month_day date{movedDay};
    const hh_mm_ss clock{moved - movedDay};
    const platform::LocalDateTime shifted{int(date.year()),
                                          static_cast<int>(unsigned(date.month())),
                                          static_cast<int>(unsigned(date.day())),
                                          static_cast<int>(clock.hours().count()),
                                          static_cast<int>(clock.minutes().count()),
                                          static_cast<int>(clock.seconds().count())};
    // Converting the moved fields anew lets the zone offset of the new date apply, which is what
    // keeps the clock time across a daylight saving change.
    const std::optional<platform::FileTime> converted = platform::LocalToFileTime(shifted);
    if (!converted) return std::nullopt;
    // The fields hold whole seconds, so the rest is taken from the original ticks. In C++ the
    // remainder of a negative number is negative; adding a second and reducing again brings -1 to
    // kTicksPerSecond - 1 and leaves positive remainders unchanged.
    const std::int64_t fraction =
        ((time.ticks % platform::kTicksPerSecond) + platform::kTicksPerSecond) %
        platform::kTicksPerSecond;
    return platform::FileTime{converted->ticks + fraction};
}

bool ReadReferenceTimes(const std::u16string& path, std::uint32_t openFlags,
                        platform::FileTimes& times) {
    return platform::ReadFileTimes(path, openFlags, times).ok();
}

ObjectNewTimes NewTimesFor(const TimeSourceInputs& inputs, const std::u16string& path,
                           std::uint32_t openFlags) {
    switch (inputs.Source) {
        case TimeSource::Picked:
            return FromLocal(inputs, inputs.CreationLocal, inputs.LastWriteLocal);
        case TimeSource::DateTaken: {
            const std::optional<platform::FileTime> taken = media::ReadDateTaken(path);
            if (!taken) return Missing(NoTimesReason::NoDateTaken);
            return Both(inputs, *taken);
        }
        case TimeSource::NameDate:
            return FromName(inputs, path);
        case TimeSource::ReferenceFile: {
            // A reference without a creation time leaves Creation empty while its last write is
            // still used.
            ObjectNewTimes times;
            if (inputs.SetCreation) times.Creation = inputs.Reference.creation;
            if (inputs.SetLastWrite) times.LastWrite = inputs.Reference.lastWrite;
            if (!times.Creation && !times.LastWrite) return Missing(NoTimesReason::NoOwnTimes);
            return times;
        }
        case TimeSource::Shift:
            return Shifted(inputs, path, openFlags);
    }
    // Each source returns above, so only a value outside the enumeration gets here.
    return Missing(NoTimesReason::OutOfRange);
}

std::u16string NoTimesReasonText(NoTimesReason reason) {
    switch (reason) {
        case NoTimesReason::None:
            return {};
        case NoTimesReason::NoDateTaken:
            return u"撮影日時がありません";
        case NoTimesReason::NoNameDate:
            return u"ファイル名に日付がありません";
        case NoTimesReason::NoOwnTimes:
            return u"日時を読み取れません";
        case NoTimesReason::OutOfRange:
            return u"日時が範囲外です";
    }
    return {};
}

}  // namespace rivenor
