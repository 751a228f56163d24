#pragma once
// The creation time of an ISO base media file (MP4, MOV, M4V, 3GP): the `mvhd` box
// inside the top-level `moov` box, seconds since 1904-01-01 UTC. Only that one box
// is read, through a reader of byte ranges, so a large video costs a few small reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/file_times.h"

namespace rivenor::media {

// Fills `into` from `offset` on; returns how many bytes it could (fewer at the end).
using ReadBytesAt = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The creation time of the file of `size` bytes that `read` reads, in UTC; empty when it
// holds no movie header or its creation time is unset (0) or out of range.
std::optional<platform::FileTime> MovieCreationTime(std::uint64_t size, const ReadBytesAt& read);

// The same for bytes in memory (tests, fuzzing).
std::optional<platform::FileTime> MovieCreationTime(std::span<const std::uint8_t> bytes);

// Whether the bytes begin with a `ftyp` box, the mark of an ISO media file.
bool LooksLikeIsoMedia(std::span<const std::uint8_t> head);

}  // namespace rivenor::media
