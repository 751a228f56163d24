#pragma once
// Where the new times of a change come from, and each object's new times by that source.
// A batch and a preview call the same NewTimesFor, so what a preview shows is what the
// batch sets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_times.h"
#include "platform/process.h"

namespace rivenor {

enum class TimeSource : std::uint8_t {
    Picked,         // the pickers' date-times, the same for every object
    DateTaken,      // when the photo or video was taken, from its metadata
    NameDate,       // a date and time in the object's name
    ReferenceFile,  // the times of another file
    Shift,          // the object's own times moved by an offset
};

// Whether this build offers `source` (the date taken needs a metadata reader).
bool TimeSourceAvailable(TimeSource source);

// "±[D ]HH:MM:SS" ("-01:00:00", "+2 00:00:00"; the sign may be left out for +) to
// signed seconds; empty when the text is no such offset.
std::optional<std::int64_t> ParseTimeShift(std::u16string_view text);

// What a source needs besides the object: the kinds to set, the picked values (for
// Picked, and the clock of a name with a date only), the offset and the reference
// file's times (read once for a whole batch with ReadReferenceTimes).
struct TimeSourceInputs {
    TimeSource Source = TimeSource::Picked;
    bool SetCreation = false;  // only where the platform can set creation times
    bool SetLastWrite = false;
    platform::LocalDateTime CreationLocal;
    platform::LocalDateTime LastWriteLocal;
    std::int64_t ShiftSeconds = 0;
    platform::FileTimes Reference{};
};

// Why an object gets no new times.
enum class NoTimesReason : std::uint8_t {
    None,
    NoDateTaken,  // its metadata holds no date taken
    NoNameDate,   // its name holds no date
    NoOwnTimes,   // its own times could not be read (for a shift)
    OutOfRange,   // the result is no valid time (a picked value, a shift too far)
};

struct ObjectNewTimes {
    std::optional<platform::FileTime> Creation;
    std::optional<platform::FileTime> LastWrite;
    NoTimesReason Reason = NoTimesReason::None;

    bool Found() const { return Reason == NoTimesReason::None; }
};

// The new times of the object at `path` (a folder's path may end with the separator);
// an empty field is left as it is. Safe to call from several threads at once.
ObjectNewTimes NewTimesFor(const TimeSourceInputs& inputs, const std::u16string& path,
                           std::uint32_t openFlags);

// A short Japanese reason for a preview: "撮影日時がありません" and the like.
std::u16string NoTimesReasonText(NoTimesReason reason);

// The times of the reference file; false when it cannot be read.
bool ReadReferenceTimes(const std::u16string& path, std::uint32_t openFlags,
                        platform::FileTimes& times);

// `time` moved by `seconds` on the local clock: a day later is the same clock time the
// next day, across a change to or from daylight saving too. The sub-second part stays.
std::optional<platform::FileTime> ShiftLocalTime(platform::FileTime time, std::int64_t seconds);

}  // namespace rivenor
