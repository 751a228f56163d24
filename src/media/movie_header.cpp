#include "media/movie_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace rivenor::media {

namespace {

// 1904-01-01 to 1970-01-01 in seconds.
constexpr std::uint64_t kMovieEpochToUnix = 2'082'844'800;
// A hostile file may hold millions of tiny boxes; real ones have a handful per level.
constexpr int kMaxBoxes = 4096;

std::uint64_t BigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

struct Box {
    std::uint64_t start = 0;    // of its header
    std::uint64_t content = 0;  // of what follows the header
    std::uint64_t end = 0;
    std::array<char, 4> type{};
};

// The box at `at`, which must end within `limit`; empty when it does not.
std::optional<Box> ReadBox(const ReadBytesAt& read, std::uint64_t at, std::uint64_t limit) {
    std::array<std::uint8_t, 16> header{};
    if (limit - at < 8 || read(at, std::span(header.data(), 8)) < 8) return std::nullopt;
    Box box;
    box.start = at;
    std::memcpy(box.type.data(), header.data() + 4, 4);
    std::uint64_t size = BigEndian(header.data(), 4);
    box.content = at + 8;
    if (size == 1) {  // a 64-bit size follows the type
        if (limit - at < 16 || read(at + 8, std::span(header.data() + 8, 8)) < 8)
            return std::nullopt;
        size = BigEndian(header.data() + 8, 8);
        box.content = at + 16;
    } else if (size == 0) {  // up to the end of its container
        size = limit - at;
    }
    if (size < box.content - at || size > limit - at) return std::nullopt;
    box.end = at + size;
    return box;
}

// The first box of `type` among those from `at` to `end`.
std::optional<Box> FindBox(const ReadBytesAt& read, std::uint64_t at, std::uint64_t end,
                           const char (&type)[5]) {
    for (int i = 0; i < kMaxBoxes && at < end; ++i) {
        const std::optional<Box> box = ReadBox(read, at, end);
        if (!box) return std::nullopt;
        if (std::memcmp(box->type.data(), type, 4) == 0) return box;
        at = box->end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<platform::FileTime> MovieCreationTime(std::uint64_t size, const ReadBytesAt& read) {
    const std::optional<Box> movie = FindBox(read, 0, size, "moov");
    if (!movie) return std::nullopt;
    const std::optional<Box> header = FindBox(read, movie->content, movie->end, "mvhd");
    if (!header) return std::nullopt;
    // Version and flags, then the creation time: 32 bits in version 0, 64 in version 1.
    std::array<std::uint8_t, 12> fields{};
    const std::uint64_t available = header->end - header->content;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(available, 12));
    if (read(header->content, std::span(fields.data(), wanted)) < wanted || wanted < 8)
        return std::nullopt;
    std::uint64_t created = 0;
    if (fields[0] == 0) {
        created = BigEndian(fields.data() + 4, 4);
    } else if (fields[0] == 1 && wanted >= 12) {
        created = BigEndian(fields.data() + 4, 8);
    } else {
        return std::nullopt;
    }
    // 0 is what a recorder writes when its clock was never set; before 1970 is no video.
    if (created <= kMovieEpochToUnix) return std::nullopt;
    const std::uint64_t unixSeconds = created - kMovieEpochToUnix;
    constexpr std::uint64_t kLatest = static_cast<std::uint64_t>(
        (std::numeric_limits<std::int64_t>::max() - platform::kUnixEpochTicks) /
        platform::kTicksPerSecond);
    if (unixSeconds > kLatest) return std::nullopt;
    return platform::FileTimeFromUnix(static_cast<std::int64_t>(unixSeconds));
}

std::optional<platform::FileTime> MovieCreationTime(std::span<const std::uint8_t> bytes) {
    return MovieCreationTime(
        bytes.size(), [bytes](std::uint64_t offset, std::span<std::uint8_t> into) {
            if (offset >= bytes.size()) return std::size_t{0};
            const std::size_t count =
                std::min<std::size_t>(into.size(), bytes.size() - static_cast<std::size_t>(offset));
            std::memcpy(into.data(), bytes.data() + offset, count);
            return count;
        });
}

bool LooksLikeIsoMedia(std::span<const std::uint8_t> head) {
    return head.size() >= 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0;
}

}  // namespace rivenor::media
