// Dates taken read from real files: JPEG, TIFF and DNG written by exiftool, HEIC made
// from them by heif-enc, MP4 and MOV whose movie header exiftool dated, and broken files.

#include "media/date_taken.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/movie_header.h"
#include "support/media_samples.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {
namespace {

using platform::FileTime;
using platform::FileTimeFromUnix;
using rivenor::testing::TempFolder;

// 2024-07-15 10:30:00 in Berlin (CEST), and in UTC.
constexpr FileTime kBerlin1030 = FileTimeFromUnix(1721032200);
constexpr FileTime kUtc1030 = FileTimeFromUnix(1721039400);

class DateTaken : public ::testing::Test {
protected:
    TempFolder temp;

    void SetUp() override { rivenor::testing::PinBerlinTimeZone(); }

    std::string Native(const std::string& name) const { return (temp.path() / name).string(); }

    // Runs a tool on files of the folder; the test fails when it fails.
    void Run(const std::string& command) const {
        const std::string line =
            "cd '" + temp.path().string() + "' && " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }
    // `file` made from `sample` with these exiftool assignments.
    void Exif(const std::string& file, const std::string& sample, const std::string& tags) const {
        temp.WriteFile(file, sample);
        if (!tags.empty()) Run("exiftool -q -overwrite_original " + tags + " " + file);
    }
    std::optional<FileTime> Read(const std::string& name) const {
        return media::ReadDateTaken(temp.Path(name));
    }
};

struct TagCase {
    const char* tags;
    std::optional<FileTime> taken;
};

TEST_F(DateTaken, JpegTagsOffsetsAndTheirPrecedence) {
    const TagCase cases[] = {
        {"'-DateTimeOriginal=2024:07:15 10:30:00'", kBerlin1030},
        {"'-CreateDate=2024:07:15 10:30:00'", kBerlin1030},
        // The original time wins over the digitized one, whichever was written first.
        {"'-CreateDate=2023:01:01 00:00:00' '-DateTimeOriginal=2024:07:15 10:30:00'", kBerlin1030},
        {"'-DateTimeOriginal=2024:07:15 10:30:00' '-CreateDate=2023:01:01 00:00:00'", kBerlin1030},
        {"'-DateTimeOriginal=2024:07:15 10:30:00' '-OffsetTimeOriginal=+00:00'", kUtc1030},
        {"'-DateTimeOriginal=2024:07:15 19:30:00' '-OffsetTimeOriginal=+09:00'", kUtc1030},
        // Each offset belongs to its own time.
        {"'-CreateDate=2024:07:15 05:00:00' '-OffsetTimeDigitized=-05:30'", kUtc1030},
        {"'-CreateDate=2024:07:15 10:30:00' '-OffsetTimeOriginal=+09:00'", kBerlin1030},
        // Only the file's own modification date: no date taken.
        {"'-ModifyDate=2024:07:15 10:30:00'", std::nullopt},
        {"", std::nullopt},  // no Exif at all
    };
    int i = 0;
    for (const TagCase& c : cases) {
        const std::string name = "p" + std::to_string(i++) + ".jpg";
        Exif(name, rivenor::testing::PlainJpeg(), c.tags);
        EXPECT_EQ(Read(name), c.taken) << c.tags;
    }
}

TEST_F(DateTaken, HeicTiffDngPngAndWebp) {
    Exif("seed.jpg", rivenor::testing::PlainJpeg(),
         "'-DateTimeOriginal=2024:07:15 19:30:00' '-OffsetTimeOriginal=+09:00'");
    Run("heif-enc -o photo.heic seed.jpg");
    EXPECT_EQ(Read("photo.heic"), kUtc1030);
    Exif("photo.tif", rivenor::testing::TinyTiff(), "'-DateTimeOriginal=2024:07:15 10:30:00'");
    EXPECT_EQ(Read("photo.tif"), kBerlin1030);
    Exif("photo.dng", rivenor::testing::TinyTiff(),
         "-DNGVersion=1.4.0.0 '-DateTimeOriginal=2024:07:15 10:30:00'");
    EXPECT_EQ(Read("photo.dng"), kBerlin1030);
    Exif("photo.png", rivenor::testing::TinyPng(), "'-DateTimeOriginal=2024:07:15 10:30:00'");
    EXPECT_EQ(Read("photo.png"), kBerlin1030);
    Exif("photo.webp", rivenor::testing::SmallWebp(), "'-DateTimeOriginal=2024:07:15 10:30:00'");
    EXPECT_EQ(Read("photo.webp"), kBerlin1030);
    // A HEIC from a JPEG without Exif has no date.
    Exif("plain.jpg", rivenor::testing::PlainJpeg(), "");
    Run("heif-enc -o plain.heic plain.jpg");
    EXPECT_EQ(Read("plain.heic"), std::nullopt);
}

TEST_F(DateTaken, MoviesByTheirHeader) {
    // exiftool writes QuickTime dates in UTC.
    for (const char* name : {"clip.mp4", "clip.mov", "clip.m4v", "clip.3gp"}) {
        const char* brand = std::string(name).ends_with(".mov")   ? "qt  "
                            : std::string(name).ends_with(".3gp") ? "3gp4"
                                                                  : "isom";
        Exif(name, rivenor::testing::MovieFile(brand),
             "'-QuickTime:CreateDate=2024:07:15 10:30:00'");
        EXPECT_EQ(Read(name), kUtc1030) << name;
    }
    temp.WriteFile("unset.mp4", rivenor::testing::MovieFile("isom"));
    temp.WriteFile("unset.mov", rivenor::testing::MovieFile("qt  "));
    EXPECT_EQ(Read("unset.mp4"), std::nullopt);
    EXPECT_EQ(Read("unset.mov"), std::nullopt);
}

// A JPEG whose APP1 segment holds `tiff` as its Exif block.
std::string JpegWithExif(const std::string& tiff) {
    const std::string plain = rivenor::testing::PlainJpeg();
    std::string segment = "Exif";
    segment += std::string(2, '\0');
    segment += tiff;
    std::string jpeg = plain.substr(0, 2);  // SOI
    jpeg += "\xFF\xE1";
    jpeg += static_cast<char>((segment.size() + 2) >> 8);
    jpeg += static_cast<char>((segment.size() + 2) & 0xFF);
    return jpeg + segment + plain.substr(2);
}

std::string Little(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// One IFD entry: tag, type, count, value or offset.
std::string Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    return Little(tag, 2) + Little(type, 2) + Little(count, 4) + Little(value, 4);
}

TEST_F(DateTaken, BrokenOrHostileFilesGiveNoDate) {
    // Truncated inside the Exif block.
    Exif("full.jpg", rivenor::testing::PlainJpeg(), "'-DateTimeOriginal=2024:07:15 10:30:00'");
    const std::string full = temp.ReadFile("full.jpg");
    temp.WriteFile("truncated.jpg", full.substr(0, 40));
    // IFD0 whose Exif pointer and next-IFD link lead back to itself.
    const std::string header = std::string("II*\0", 4) + Little(8, 4);
    temp.WriteFile("loop.jpg",
                   JpegWithExif(header + Little(1, 2) + Entry(0x8769, 4, 1, 8) + Little(8, 4)));
    // An Exif IFD claiming a DateTimeOriginal of four billion bytes, and one claiming
    // 65,535 entries.
    temp.WriteFile("huge.jpg",
                   JpegWithExif(header + Little(1, 2) + Entry(0x8769, 4, 1, 26) + Little(0, 4) +
                                Little(1, 2) + Entry(0x9003, 2, 0xFFFFFFF0u, 44) + Little(0, 4)));
    temp.WriteFile("entries.jpg",
                   JpegWithExif(header + Little(0xFFFF, 2) + Entry(0x8769, 4, 1, 8)));
    // Not media at all, empty, a folder, a FIFO (which must not block), and gone.
    temp.WriteFile("text.jpg", "hello");
    temp.WriteFile("empty.jpg", "");
    temp.Create({"folder.jpg/"});
    ASSERT_EQ(::mkfifo(Native("fifo.jpg").c_str(), 0600), 0);
    // A movie box claiming more than the file holds, and a header cut short.
    std::string movie = rivenor::testing::MovieFile("isom", 3'800'000'000u);
    temp.WriteFile("cut.mp4", movie.substr(0, movie.size() - 60));
    for (const char* name : {"truncated.jpg", "loop.jpg", "huge.jpg", "entries.jpg", "text.jpg",
                             "empty.jpg", "folder.jpg", "fifo.jpg", "gone.jpg", "cut.mp4"}) {
        EXPECT_EQ(Read(name), std::nullopt) << name;
    }
}

TEST_F(DateTaken, BatchSetsPhotosAndVideosAndCountsTheRest) {
    Exif("photo.jpg", rivenor::testing::PlainJpeg(), "'-DateTimeOriginal=2024:07:15 10:30:00'");
    Exif("clip.mp4", rivenor::testing::MovieFile("isom"),
         "'-QuickTime:CreateDate=2024:07:15 08:30:00'");
    Exif("plain.jpg", rivenor::testing::PlainJpeg(), "");
    class Host : public TimestampHost {
    public:
        int ShowMessage(const MessageBoxRequest&) override { return kAnswerOk; }
        void SetFocus(const FocusRequest&) override {}
    } host;
    TimestampRequest request;
    request.Target = temp.Folder();
    request.SetLastWrite = true;
    request.Source = TimeSource::DateTaken;
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(result.NoTimes, 1);
    platform::FileTimes times;
    ASSERT_TRUE(platform::ReadFileTimes(temp.Path("photo.jpg"), 0, times).ok());
    EXPECT_EQ(times.lastWrite, kBerlin1030);
    ASSERT_TRUE(platform::ReadFileTimes(temp.Path("clip.mp4"), 0, times).ok());
    EXPECT_EQ(times.lastWrite, kBerlin1030);
}

}  // namespace
}  // namespace rivenor
