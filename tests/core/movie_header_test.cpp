#include "media/movie_header.h"

#include <gtest/gtest.h>

#include <string>

#include "support/media_samples.h"

namespace rivenor::media {
namespace {

using platform::FileTimeFromUnix;
using rivenor::testing::IsoBox;

std::optional<platform::FileTime> Read(const std::string& bytes) {
    return MovieCreationTime(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// 2024-07-15 08:30:00 UTC in seconds since 1904.
constexpr std::uint32_t kCreated = 1721032200u + 2082844800u;

TEST(MovieHeader, FindsTheCreationTimeBehindOtherBoxes) {
    const std::string movie = rivenor::testing::MovieFile("isom", kCreated);
    EXPECT_EQ(Read(movie), FileTimeFromUnix(1721032200));
    // A large media box first, then the movie; a box running to the end of the file.
    const std::string ftyp = movie.substr(0, 20);
    const std::string moov = movie.substr(20);
    EXPECT_EQ(Read(ftyp + IsoBox("mdat", std::string(5000, 'x')) + moov),
              FileTimeFromUnix(1721032200));
    std::string toEnd = ftyp + moov;
    toEnd[20] = toEnd[21] = toEnd[22] = toEnd[23] = '\0';
    EXPECT_EQ(Read(toEnd), FileTimeFromUnix(1721032200));
    // Version 1: 64-bit times.
    std::string v1(1, '\1');
    v1 += std::string(3, '\0');
    for (int i = 7; i >= 0; --i)
        v1 += static_cast<char>((std::uint64_t{kCreated} >> (8 * i)) & 0xFF);
    v1 += std::string(8 + 4 + 8, '\0');
    EXPECT_EQ(Read(ftyp + IsoBox("moov", IsoBox("mvhd", v1))), FileTimeFromUnix(1721032200));
}

TEST(MovieHeader, BrokenBoxesGiveNoTime) {
    const std::string movie = rivenor::testing::MovieFile("isom", kCreated);
    std::string tooLong = movie;
    tooLong[20] = '\x7F';  // moov claims more than the file holds
    std::string tooShort = movie;
    tooShort[23] = '\x04';  // smaller than its own header
    std::string unknownVersion = movie;
    unknownVersion[36] = '\x02';
    const std::string cases[] = {
        "",
        movie.substr(0, 30),
        tooLong,
        tooShort,
        unknownVersion,
        rivenor::testing::MovieFile("isom", 0),       // never set
        rivenor::testing::MovieFile("isom", 1000),    // before 1970
        IsoBox("ftyp", "isom") + IsoBox("free", ""),  // no movie
    };
    for (const std::string& bytes : cases) EXPECT_EQ(Read(bytes), std::nullopt) << bytes.size();
}

}  // namespace
}  // namespace rivenor::media
