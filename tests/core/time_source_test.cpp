/*
 * Checks the places a new timestamp can come from: a typed shift, a date in a file name, an EXIF
 * date or a reference file. The first tests call the parsers and the local-time shift directly,
 * with tables; the TimeSources tests then send requests through ApplyTimestamps on files in a
 * temporary folder and read the times back from disk. Expected values are Unix seconds worked out
 * for Berlin, so tests that turn local time into UTC pin that zone first. A file that yields no
 * date is counted in NoTimes and keeps the time it had.
 */
#include "timestamp/time_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "media/exif_date.h"
#include "platform/file_times.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/name_dates.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {
namespace {

using platform::FileTime;
using platform::FileTimeFromUnix;
using platform::LocalDateTime;
using rivenor::testing::TempFolder;

struct ShiftText {
    const char16_t* text;
    // Empty when the text must be refused, which keeps a refusal apart from a valid shift of zero
    // seconds.
    std::optional<std::int64_t> seconds;
};

// The sign covers days and clock together: -1 02:03:04 is -(86400 + 7384) = -93784 seconds, not a
// day back and two hours forward. Without a sign the shift is forward. Hours may pass 24 when no
// days are given, but minutes stop at 59 and the hour needs two digits, so +36:00:00 is read while
// +00:60:00 and +1:00:00 are refused.
TEST(TimeShiftText, ReadsSignedDaysAndClock) {
    const ShiftText cases[] = {
        {u"-01:00:00", -3600},
        {u"+2 00:00:00", 2 * 86400},
        {u"00:30:15", 1815},
        {u" -1 02:03:04 ", -(86400 + 7384)},
        {u"+36:00:00", 36 * 3600},
        {u"+00:60:00", std::nullopt},
        {u"+1:00:00", std::nullopt},
        {u"1 2 00:00:00", std::nullopt},
        {u"-", std::nullopt},
        {u"", std::nullopt},
        {u"+x 00:00:00", std::nullopt},
    };
    for (const ShiftText& c : cases) {
        EXPECT_EQ(ParseTimeShift(c.text), c.seconds)
            << std::filesystem::path(std::u16string(c.text)).string();
    }
}

struct NameCase {
    const char16_t* name;
    std::optional<LocalDateTime> date;
    // False when the name holds a date only. The midnight in the expected value is then a filler,
    // and the caller has to supply the clock.
    bool hasTime;
};

TEST(NameDates, FindsTheFormsCamerasPhonesAndMessengersWrite) {
    const NameCase cases[] = {
        {u"IMG_20240715_103000.jpg", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"20240715_103000.heic", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"PXL_20240715_103000123.jpg", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"PXL_20240715_103000123.MP.jpg", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"2024-07-15 10.30.00.jpg", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"Screenshot_2024-07-15-10-30-00.png", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"Screenshot_20240715-103000.png", LocalDateTime{2024, 7, 15, 10, 30, 0}, true},
        {u"VID-20240715-WA0001.mp4", LocalDateTime{2024, 7, 15, 0, 0, 0}, false},
        {u"IMG-20240715-WA0012.jpg", LocalDateTime{2024, 7, 15, 0, 0, 0}, false},
        {u"2024年7月15日.jpg", LocalDateTime{2024, 7, 15, 0, 0, 0}, false},
        {u"旅行 2024年12月3日 朝.jpg", LocalDateTime{2024, 12, 3, 0, 0, 0}, false},
        {u"2024年7月15日10時5分9秒.jpg", LocalDateTime{2024, 7, 15, 10, 5, 9}, true},
        {u"report 2024-07-15.pdf", LocalDateTime{2024, 7, 15, 0, 0, 0}, false},
        // No date, or digits that only look like one.
        {u"holiday.jpg", std::nullopt, false},
        {u"DSC01234.JPG", std::nullopt, false},
        {u"IMG_20241315_103000.jpg", std::nullopt, false},  // month 13
        {u"IMG_20240230_103000.jpg", std::nullopt, false},  // 30 February
        {u"IMG_20240715_253000.jpg", std::nullopt, false},  // hour 25
        {u"120240715_1030001.jpg", std::nullopt, false},    // longer digit runs
        {u"2024-7-15.jpg", std::nullopt, false},
    };
    for (const NameCase& c : cases) {
        const std::optional<NameDate> found = DateInName(c.name);
        const std::string shown = std::filesystem::path(std::u16string(c.name)).string();
        // Both optionals must agree before either is dereferenced. When both are empty there is
        // nothing more to compare, and the loop goes on to the next name.
        ASSERT_EQ(found.has_value(), c.date.has_value()) << shown;
        if (!found) continue;
        EXPECT_EQ(found->value, *c.date) << shown;
        EXPECT_EQ(found->hasTime, c.hasTime) << shown;
    }
}

struct ExifCase {
    const char* date;
    const char* offset;
    std::optional<FileTime> utc;
};

TEST(ExifDates, ReadOffsetsElseLocalTime) {
    // An EXIF date without an offset is local time, so the expected values hold only in a fixed
    // zone. 10:30 in Berlin in July is 08:30 UTC, or 1721032200; the same clock read as UTC is
    // 1721039400, two hours later.
    rivenor::testing::PinBerlinTimeZone();
    const ExifCase cases[] = {
        {"2024:07:15 10:30:00", "", FileTimeFromUnix(1721032200)},  // CEST
        {"2024:07:15 10:30:00", "+00:00", FileTimeFromUnix(1721039400)},
        {"2024:07:15 10:30:00", "+09:00", FileTimeFromUnix(1721039400 - 9 * 3600)},
        {"2024:07:15 10:30:00", "-05:30", FileTimeFromUnix(1721039400 + 5 * 3600 + 1800)},
        {"2024:07:15 10:30:00", "junk", FileTimeFromUnix(1721032200)},
        {"0000:00:00 00:00:00", "", std::nullopt},
        {"    :  :     :  :  ", "", std::nullopt},
        {"2024:02:30 10:30:00", "", std::nullopt},
        {"2024:07:15 24:00:00", "", std::nullopt},
        {"2024:07:15", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const ExifCase& c : cases) {
        // The offset is subtracted to reach UTC: +09:00 moves the result nine hours earlier and
        // -05:30 five and a half hours later. An offset that cannot be read counts as absent, so
        // the junk row gives the same instant as the empty one.
        EXPECT_EQ(media::ExifDateToFileTime(c.date, c.offset), c.utc) << c.date << " " << c.offset;
    }
}

struct ShiftCase {
    std::int64_t from;  // Unix seconds
    std::int64_t seconds;
    std::int64_t to;
};

// The shift is added to the local clock, not to the UTC instant. One day over the start of
// daylight saving therefore moves the instant by 82800 seconds (23 hours), and one day over its
// end by 90000 (25 hours), while the clock reads the same hour on both days.
TEST(ShiftLocalTime, MovesTheLocalClockAcrossDaylightSavingAndMidnight) {
    rivenor::testing::PinBerlinTimeZone();
    const ShiftCase cases[] = {
        {1711796400, 86400, 1711879200},   // 30 March 12:00 CET + 1 day: 31 March 12:00 CEST
        {1711879200, -86400, 1711796400},  // and back
        {1729978200, 3600, 1729981800},    // 26 October 23:30 + 1 h: 27 October 00:30
        {1729978200, 86400, 1730068200},   // over the end of daylight saving: 27 Oct 23:30
        {1720992600, 3600, 1720996200},    // 14 July 23:30 + 1 h: 15 July 00:30
        {1720996200, -3600, 1720992600},   // and back over midnight
        {1721032200, -3600 - 15 * 60, 1721027700},
    };
    for (const ShiftCase& c : cases) {
        EXPECT_EQ(ShiftLocalTime(FileTimeFromUnix(c.from), c.seconds), FileTimeFromUnix(c.to))
            << c.from << " " << c.seconds;
    }
    // The fraction of a second stays.
    EXPECT_EQ(ShiftLocalTime(FileTimeFromUnix(1720992600, 500'000'000), 60),
              FileTimeFromUnix(1720992660, 500'000'000));
}

// The sources through the engine, on a real folder.
class TimeSources : public ::testing::Test {
protected:
    TempFolder temp;

    // Stands in for the user: it keeps the messages for the tests to inspect and answers OK at
    // once, so a batch runs without a dialog.
    class Host : public TimestampHost {
    public:
        std::vector<MessageBoxRequest> messages;
        int ShowMessage(const MessageBoxRequest& request) override {
            messages.push_back(request);
            return kAnswerOk;
        }
        void SetFocus(const FocusRequest&) override {}
    } host;

    // Runs before the test body, so picked times, name dates and shifts are all converted in the
    // zone the expected values assume.
    void SetUp() override { rivenor::testing::PinBerlinTimeZone(); }

    // Leaves the creation time alone by passing it empty, and puts the given time in the two other
    // places. A failing ASSERT here ends only this helper, not the test that called it.
    void SetLastWrite(const std::string& relative, FileTime time) const {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(handle.Open(temp.Path(relative), platform::TimesAccess::ReadWrite, 0).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
    }
    FileTime LastWrite(const std::string& relative) const {
        platform::FileTimes times;
        // EXPECT is used because ASSERT needs a function that returns void. After a failed read
        // the test goes on with whatever the times then hold.
        EXPECT_TRUE(platform::ReadFileTimes(temp.Path(relative), 0, times).ok());
        return times.lastWrite;
    }
    TimestampRequest Batch(TimeSource source) const {
        TimestampRequest request;
        request.Target = temp.Folder();
        request.SetLastWrite = true;
        // The picker's date is deliberately unlike the dates in the file names: a result on 1
        // January 2024 would show that the picker was used whole, while 09:15 may appear where a
        // name gives a date only.
        request.LastWriteLocal = {2024, 1, 1, 9, 15, 0};
        request.Source = source;
        return request;
    }
};

constexpr FileTime kOld = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC

TEST_F(TimeSources, NameDatesChangeTheirFilesAndCountTheOthers) {
    temp.Create({"IMG_20240715_103000.jpg", "VID-20240715-WA0001.mp4", "holiday.jpg", "notes.txt"});
    for (const char* name :
         {"IMG_20240715_103000.jpg", "VID-20240715-WA0001.mp4", "holiday.jpg", "notes.txt"}) {
        // Creating a file stamps it with the present time, so the known old time has to be set
        // afterwards.
        SetLastWrite(name, kOld);
    }
    const TimestampResult result = ApplyTimestamps(Batch(TimeSource::NameDate), host);
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(result.NoTimes, 2);
    EXPECT_EQ(LastWrite("IMG_20240715_103000.jpg"), FileTimeFromUnix(1721032200));
    // A date only takes its clock from the picker: 09:15.
    EXPECT_EQ(LastWrite("VID-20240715-WA0001.mp4"), FileTimeFromUnix(1721027700));
    EXPECT_EQ(LastWrite("holiday.jpg"), kOld);
    EXPECT_EQ(LastWrite("notes.txt"), kOld);
    const auto message = TimestampResultMessage(result, false);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text,
              u"2件のファイルを変更しました。\r\n"
              u"2件のファイルは日時が見つからないため、変更しませんでした。");
    EXPECT_EQ(message->icon, MessageIcon::Warning);
}

TEST_F(TimeSources, NoFileWithADateChangesNothingAndSaysSo) {
    temp.Create({"a.txt", "b.txt"});
    const TimestampResult result = ApplyTimestamps(Batch(TimeSource::NameDate), host);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_EQ(result.NoTimes, 2);
    const auto message = TimestampResultMessage(result, false);
    ASSERT_TRUE(message);
    // With nothing changed, the message leaves out the line about changed files instead of
    // reporting zero.
    EXPECT_EQ(message->text, u"2件のファイルは日時が見つからないため、変更しませんでした。");
}

TEST_F(TimeSources, ReferenceFileGivesItsTimesLikeTouchR) {
    temp.Create({"reference.txt", "sub/", "sub/a.txt", "sub/b.txt"});
    // The fraction is a whole number of 100-nanosecond steps, the unit of Windows file times, so
    // it can be compared exactly after a round trip through the disk.
    SetLastWrite("reference.txt", FileTimeFromUnix(1721032200, 123'400'000));
    TimestampRequest request = Batch(TimeSource::ReferenceFile);
    // The batch works on the subfolder, which keeps the reference file out of its own batch: two
    // files change, not three.
    request.Target = temp.Path("sub");
    request.ReferencePath = temp.Path("reference.txt");
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(LastWrite("sub/a.txt"), FileTimeFromUnix(1721032200, 123'400'000));
    EXPECT_EQ(LastWrite("sub/b.txt"), FileTimeFromUnix(1721032200, 123'400'000));

    // A reference that is gone refuses the batch before any change.
    request.ReferencePath = temp.Path("gone.txt");
    // The first batch left the reference time here. Without this reset, a refused batch that had
    // still written the file could go unnoticed.
    SetLastWrite("sub/a.txt", kOld);
    const TimestampResult refused = ApplyTimestamps(request, host);
    EXPECT_EQ(refused.Status, RunStatus::NothingFound);
    // The host is not cleared between the two batches, so this count also shows that the
    // successful one displayed nothing.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"基準ファイルの日時が読み取れません。");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(LastWrite("sub/a.txt"), kOld);
}

TEST_F(TimeSources, ShiftMovesEachObjectsOwnTimes) {
    temp.Create({"a.jpg", "b.jpg"});
    SetLastWrite("a.jpg", FileTimeFromUnix(1711796400));  // 30 March 12:00 CET
    SetLastWrite("b.jpg", FileTimeFromUnix(1720992600));  // 14 July 23:30 CEST
    TimestampRequest request = Batch(TimeSource::Shift);
    // One day and one hour is 90000 seconds, applied to the time each file already has, not to the
    // picked one.
    request.ShiftSeconds = *ParseTimeShift(u"+1 01:00:00");
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed, 2);
    // The first file crosses the start of daylight saving: its clock moves 25 hours, but its
    // instant only 24. The second file stays in summer time and moves the full 90000 seconds.
    EXPECT_EQ(LastWrite("a.jpg"), FileTimeFromUnix(1711879200 + 3600));   // 31 March 13:00 CEST
    EXPECT_EQ(LastWrite("b.jpg"), FileTimeFromUnix(1720996200 + 86400));  // 16 July 00:30

    // One object by itself, backwards.
    TimestampRequest single = request;
    single.TargetMode = TimesTarget::OneObject;
    single.Target = temp.Path("a.jpg");
    // The opposite shift crosses the same clock change backwards and lands on the original
    // instant, 30 March 12:00 CET.
    single.ShiftSeconds = *ParseTimeShift(u"-1 01:00:00");
    EXPECT_EQ(ApplyTimestamps(single, host).Changed, 1);
    EXPECT_EQ(LastWrite("a.jpg"), FileTimeFromUnix(1711796400));
}

TEST_F(TimeSources, OneObjectWithoutADateIsCountedNotChanged) {
    temp.Create({"holiday.jpg"});
    SetLastWrite("holiday.jpg", kOld);
    TimestampRequest request = Batch(TimeSource::NameDate);
    request.TargetMode = TimesTarget::OneObject;
    request.Target = temp.Path("holiday.jpg");
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed + result.Failed, 0);
    // An object without a date is neither a change nor a failure; it has a counter of its own.
    EXPECT_EQ(result.NoTimes, 1);
    EXPECT_EQ(LastWrite("holiday.jpg"), kOld);
    const auto message = TimestampResultMessage(result, true);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, u"1件のファイルは日時が見つからないため、変更しませんでした。");
}

TEST_F(TimeSources, PreviewAndBatchShareTheNewTimes) {
    temp.Create({"IMG_20240715_103000.jpg", "VID-20240716-WA0001.mp4", "x.jpg"});
    const TimestampRequest request = Batch(TimeSource::NameDate);
    TimeSourceInputs inputs;
    // The source is prepared once for the whole request, and NewTimesFor then works out one file
    // at a time from those inputs. This is the path a preview takes, without writing anything.
    ASSERT_TRUE(PrepareTimeSource(request, inputs));
    std::vector<ObjectNewTimes> previewed;
    for (const char* name : {"IMG_20240715_103000.jpg", "VID-20240716-WA0001.mp4", "x.jpg"})
        previewed.push_back(NewTimesFor(inputs, temp.Path(name), 0));
    EXPECT_EQ(previewed[0].LastWrite, FileTimeFromUnix(1721032200));
    // The request asks for the last write time only, so the creation time stays empty even though
    // the name holds a date.
    EXPECT_FALSE(previewed[0].Creation);
    EXPECT_EQ(previewed[2].Reason, NoTimesReason::NoNameDate);
    EXPECT_EQ(NoTimesReasonText(previewed[2].Reason), u"ファイル名に日付がありません");
    SetLastWrite("x.jpg", kOld);

    EXPECT_EQ(ApplyTimestamps(request, host).Changed, 2);
    // The values worked out before the batch are compared with what it wrote, so the preview and
    // the batch cannot drift apart unnoticed.
    EXPECT_EQ(LastWrite("IMG_20240715_103000.jpg"), *previewed[0].LastWrite);
    EXPECT_EQ(LastWrite("VID-20240716-WA0001.mp4"), *previewed[1].LastWrite);
    EXPECT_EQ(LastWrite("x.jpg"), kOld);
}

}  // namespace
}  // namespace rivenor
