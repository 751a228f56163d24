#pragma once
// When a photo or video was taken, from its own metadata: Exif DateTimeOriginal (else
// the digitized time, CreateDate) with its offset where given, read by exiv2 from JPEG,
// HEIC/HEIF, TIFF, PNG, WebP and raw files; for MP4, MOV, M4V and 3GP the creation time
// of the movie header. A date without an offset is local time by the rules of its date.

#include <optional>
#include <string>

#include "platform/file_times.h"

namespace rivenor::media {

// Whether this build reads dates taken at all (the Windows build does not).
bool CanReadDateTaken();

// The date `path` was taken, in UTC; empty when the file is unreadable or its metadata
// holds no usable date. Safe to call from several threads at once; a broken or hostile
// file yields empty, never a crash.
std::optional<platform::FileTime> ReadDateTaken(const std::u16string& path);

}  // namespace rivenor::media
