#pragma once
// The text forms of Exif dates: "YYYY:MM:DD HH:MM:SS" and offsets "+HH:MM".

#include <optional>
#include <string_view>

#include "platform/file_times.h"

namespace rivenor::media {

// An Exif date-time and its optional offset from UTC (OffsetTimeOriginal) to a UTC
// file time; without a readable offset the date is local time. Empty for blank or
// zeroed dates ("0000:00:00 00:00:00") and fields out of range.
std::optional<platform::FileTime> ExifDateToFileTime(std::string_view date,
                                                     std::string_view offset = {});

// "+09:00" or "-05:30" to seconds east of UTC; empty otherwise.
std::optional<int> ParseExifOffset(std::string_view offset);

}  // namespace rivenor::media
