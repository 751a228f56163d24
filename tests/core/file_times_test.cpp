/*
 * Checks the conversion between local time and file time, and the reading and setting of times on
 * real files, folders and links. The conversions run in a pinned Berlin zone, so their expected
 * seconds hold on any machine. The tests on disk mostly go through two helpers of their fixture,
 * one that opens an object and sets its times and one that reads them back. What a file system may
 * lack, such as birth times or symbolic links, leads to a skip or a condition, not to a failure.
 */
#include "platform/file_times.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

// Two moments in whole seconds and years apart, so a time left unchanged, swapped or rounded
// cannot pass for the other one.
constexpr FileTime kOld = FileTimeFromUnix(978307200);     // 2001-01-01 00:00:00 UTC
constexpr FileTime kNewer = FileTimeFromUnix(1721037600);  // 2024-07-15 10:00:00 UTC

// Conversions depend on the zone; pin it whatever the environment says.
class BerlinTime : public ::testing::Test {
protected:
    // Classes derived from this one get the zone by inheriting SetUp; one that overrides it has to
    // call it, or its results depend on the machine.
    void SetUp() override { rivenor::testing::PinBerlinTimeZone(); }
};

struct ZoneCase {
    LocalDateTime local;
    std::int64_t utcSeconds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZoneCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.local.year << "-" << c.local.month << "-" << c.local.day << " " << c.local.hour << ":"
        << c.local.minute << ":" << c.local.second;
}

class LocalConversion : public BerlinTime, public ::testing::WithParamInterface<ZoneCase> {};

// Each date uses the offset in force on that date, not the one of today.
TEST_P(LocalConversion, UsesTheRulesOfTheDateConcerned) {
    // The way back is checked as well. For example 2024-07-15 12:00 local, two hours ahead of UTC,
    // gives 1721037600 and must return as 12:00, while in January the difference is one hour.
    const ZoneCase& c = GetParam();
    const auto utc = LocalToFileTime(c.local);
    ASSERT_TRUE(utc.has_value());
    EXPECT_EQ(*utc, FileTimeFromUnix(c.utcSeconds));
    const auto back = FileTimeToLocal(*utc);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.local);
}

// 23:59:59 on the last day of 1969 is 22:59:59 UTC, 3601 seconds before 1970. An hour later comes
// -1, which mktime also returns for an error, so a valid time must not be taken for a failure. On
// 27 October 2024, 1:59:59 is the last second before the local hour that occurs twice.
INSTANTIATE_TEST_SUITE_P(
    Seasons, LocalConversion,
    ::testing::Values(ZoneCase{{2024, 7, 15, 12, 0, 0}, 1721037600},    // CEST: 10:00 UTC
                      ZoneCase{{2024, 1, 15, 12, 0, 0}, 1705316400},    // CET: 11:00 UTC
                      ZoneCase{{2024, 10, 27, 1, 59, 59}, 1729987199},  // last second of CEST
                      ZoneCase{{1969, 12, 31, 23, 59, 59}, -3601},      // before 1970
                      ZoneCase{{1970, 1, 1, 0, 59, 59}, -1}),           // time_t of -1
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite. Minutes and seconds are left out, so a new row needs another date or hour.
        const LocalDateTime& t = info.param.local;
        return std::to_string(t.year) + "_" + std::to_string(t.month) + "_" +
               std::to_string(t.day) + "_" + std::to_string(t.hour);
    });

TEST_F(BerlinTime, RefusesValuesThatAreNoCalendarTime) {
    // Each row has one field out of range, which mktime would quietly carry over: 2023-02-29 would
    // become 1 March and 24:00 the next day. The year 1600 is refused although its date exists.
    const LocalDateTime invalid[] = {
        {2023, 2, 29, 0, 0, 0},  {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0},  {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60},
        {1600, 12, 31, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
    };
    for (const auto& t : invalid) {
        EXPECT_FALSE(LocalToFileTime(t).has_value()) << t.year << "-" << t.month << "-" << t.day;
    }
    // The counterpart: a real leap day at its last second is accepted, so the refusals above are
    // not too strict.
    EXPECT_TRUE(LocalToFileTime({2024, 2, 29, 23, 59, 59}).has_value());
}

class FileTimesOnDisk : public ::testing::Test {
protected:
    // A member of the fixture, so each test starts with an empty folder of its own.
    TempFolder temp;

    // The folder flag is the default because it suits files and folders alike. A failure is
    // recorded but does not stop the test, and the times returned are then not meaningful.
    FileTimes Read(const std::string& relative, std::uint32_t flags = kOpenFolderFlag) const {
        FileTimes times;
        EXPECT_TRUE(ReadFileTimes(temp.Path(relative), flags, times).ok()) << relative;
        return times;
    }

    // Failures of opening and of setting come back through the same result, so a test that expects
    // an error does not learn which step refused. The fields of a change are creation, last access
    // and last write, in that order.
    FsResult Write(const std::string& relative, const FileTimeChange& change,
                   std::uint32_t flags = kOpenFolderFlag) const {
        FileTimesHandle handle;
        if (FsResult opened = handle.Open(temp.Path(relative), TimesAccess::ReadWrite, flags);
            !opened) {
            return opened;
        }
        return handle.Set(change);
    }
};

TEST_F(FileTimesOnDisk, SetsLastWriteAndLastAccessInWholeSeconds) {
    temp.Create({"a.txt"});
    // Access and write get different times, so a mix-up of the two fields would show.
    ASSERT_TRUE(Write("a.txt", {std::nullopt, kOld, kNewer}).ok());
    FileTimes times = Read("a.txt");
    EXPECT_EQ(times.lastAccess, kOld);
    EXPECT_EQ(times.lastWrite, kNewer);
    EXPECT_EQ(times.lastWrite.ticks % kTicksPerSecond, 0);

    // An empty field keeps its value.
    ASSERT_TRUE(Write("a.txt", {std::nullopt, std::nullopt, kOld}).ok());
    times = Read("a.txt");
    EXPECT_EQ(times.lastAccess, kOld);
    EXPECT_EQ(times.lastWrite, kOld);
}

TEST_F(FileTimesOnDisk, KeepsSubSecondPartsWhenReading) {
    temp.Create({"a.txt"});
    // The added part goes down to single ticks, so any coarser rounding on the way to the disk or
    // back would make the values differ.
    const FileTime precise{kNewer.ticks + 1234567};
    ASSERT_TRUE(Write("a.txt", {std::nullopt, precise, precise}).ok());
    EXPECT_EQ(Read("a.txt").lastWrite, precise);
}

TEST_F(FileTimesOnDisk, FoldersOpenOnlyWithTheFolderFlag) {
    temp.Create({"sub/"});
    // Flags of 0 must refuse the folder at opening; the same change with the default flag then
    // goes through.
    EXPECT_FALSE(Write("sub/", {std::nullopt, kOld, kOld}, 0).ok());
    EXPECT_TRUE(Write("sub/", {std::nullopt, kOld, kOld}).ok());
    EXPECT_EQ(Read("sub").lastWrite, kOld);
}

// One look gives what the two separate reads give, for a file and a folder alike.
TEST_F(FileTimesOnDisk, IdentityAndTimesTogetherAreThoseReadApart) {
    temp.Create({"a.txt", "sub/"});
    ASSERT_TRUE(Write("a.txt", {std::nullopt, kOld, kNewer}).ok());
    // The loop only reads, so the times set above are still there when the separate reads follow.
    // A missing creation time must be missing in both.
    for (const char* name : {"a.txt", "sub"}) {
        SCOPED_TRACE(name);
        FileIdentity identity, apart;
        FileTimes times;
        ASSERT_TRUE(ReadIdentityAndTimes(temp.Path(name), kOpenFolderFlag, identity, times).ok());
        ASSERT_TRUE(GetFileIdentity(temp.Path(name), apart).ok());
        EXPECT_EQ(identity, apart);
        const FileTimes read = Read(name);
        EXPECT_EQ(times.creation, read.creation);
        EXPECT_EQ(times.lastAccess, read.lastAccess);
        EXPECT_EQ(times.lastWrite, read.lastWrite);
    }
    FileIdentity identity;
    FileTimes times;
    // The combined read obeys the folder flag just as opening does: without it a folder is an
    // error.
    EXPECT_FALSE(ReadIdentityAndTimes(temp.Path("sub"), 0, identity, times).ok());
    EXPECT_FALSE(
        ReadIdentityAndTimes(temp.Path("gone.txt"), kOpenFolderFlag, identity, times).ok());
}

TEST_F(FileTimesOnDisk, ReportsWhatCannotBeDone) {
    temp.Create({"a.txt"});
    // Taken before the attempt, so that a change made only in part would show.
    const FileTime before = Read("a.txt").lastWrite;
    if (!CanSetCreationTime()) {  // Linux file systems; Windows sets creation times
        // Asking for a creation time changes nothing at all, not even the other times.
        EXPECT_FALSE(Write("a.txt", {kOld, kOld, kOld}).ok());
        EXPECT_EQ(Read("a.txt").lastWrite, before);
    }

    EXPECT_FALSE(Write("missing.txt", {std::nullopt, kOld, kOld}).ok());

    // The access is fixed when the handle is opened: Set fails on a handle opened for reading,
    // even though the test may write to the file.
    FileTimesHandle readOnly;
    ASSERT_TRUE(readOnly.Open(temp.Path("a.txt"), TimesAccess::Read, 0).ok());
    EXPECT_FALSE(readOnly.Set({std::nullopt, kOld, kOld}).ok());
}

TEST_F(FileTimesOnDisk, FaultSeamFailsReadsAndWrites) {
    temp.Create({"a.txt", "b.txt"});
    const FileTime before = Read("a.txt").lastWrite;
    // The hook is given paths in escaped UTF-8, while Path returns UTF-16, so the path is
    // converted before the two can be compared.
    const std::string seamPath = EncodeUtf8Escaped(temp.Path("a.txt"));
    // Only a.txt is refused, and only for calls that deal with times; b.txt shows that the hook
    // does not affect its neighbours.
    ScopedFaultHook hook([&](FsCall call, std::string_view path) {
        const bool a = path == seamPath;
        return a && (call == FsCall::SetTimes || call == FsCall::GetTimes) ? EACCES : 0;
    });
    EXPECT_EQ(Write("a.txt", {std::nullopt, kOld, kOld}).error, EACCES);
    FileTimes times;
    EXPECT_EQ(ReadFileTimes(temp.Path("a.txt"), 0, times).error, EACCES);
    EXPECT_TRUE(Write("b.txt", {std::nullopt, kOld, kOld}).ok());
    // The hook's scope lasts until the end of the test, so it is cleared here; otherwise the read
    // below would be refused as well.
    ClearFaultHook();
    EXPECT_EQ(Read("a.txt").lastWrite, before);
}

TEST_F(FileTimesOnDisk, SymbolicLinkItselfChangesNeverItsTarget) {
    temp.Create({"target.txt"});
    if (!rivenor::testing::MakeFileLink(temp.path() / "target.txt", temp.path() / "link")) {
        GTEST_SKIP() << "no symbolic links here";
    }
    // The target gets the old time first. Were the link followed, the newer time written next
    // would land on the target and show there.
    ASSERT_TRUE(Write("target.txt", {std::nullopt, kOld, kOld}).ok());

    ASSERT_TRUE(Write("link", {std::nullopt, kNewer, kNewer}).ok());
    EXPECT_EQ(Read("link").lastWrite, kNewer);
    EXPECT_EQ(Read("target.txt").lastWrite, kOld);
}

// A batch reads back the first object it meets on a volume, and no other object there;
// on an ordinary folder the time is kept as given.
TEST_F(FileTimesOnDisk, WriterReadsBackTheFirstObjectOfAVolumeOnly) {
    temp.Create({"a.txt", "b.txt", "sub/", "sub/c.txt"});
    FileTimesWriter writer;
    const FileTimeChange change{std::nullopt, kNewer, kNewer};
    // One writer serves the whole test, since it remembers which volumes it has already checked; a
    // new one for each file would read back every time.
    const TimesSetOutcome first = writer.Set(temp.Path("a.txt"), kOpenFolderFlag, change);
    EXPECT_TRUE(first.changed());
    EXPECT_EQ(first.readBack, TimesReadBack::Stored);
    // A folder and a file inside it count as the same volume. NotRead speaks only of the writer's
    // own check, so the test reads each time itself.
    for (const char* later : {"b.txt", "sub/", "sub/c.txt"}) {
        const TimesSetOutcome outcome = writer.Set(temp.Path(later), kOpenFolderFlag, change);
        EXPECT_TRUE(outcome.changed()) << later;
        EXPECT_EQ(outcome.readBack, TimesReadBack::NotRead) << later;
        EXPECT_EQ(Read(later).lastWrite, kNewer) << later;
    }
    EXPECT_EQ(writer.Set(temp.Path("missing.txt"), kOpenFolderFlag, change).changed(), false);
}

// FAT keeps last-write times in steps of 2 s: anything closer counts as kept.
TEST(StoredTime, ToleratesTheCoarsestGranularityOnly) {
    // The limit is exclusive and the same in both directions: one tick less than two seconds still
    // counts as stored, two full seconds do not, whether earlier or later.
    const struct {
        std::int64_t offsetTicks;
        bool stored;
    } cases[] = {{0, true},
                 {kTicksPerSecond * 2 - 1, true},
                 {-(kTicksPerSecond * 2 - 1), true},
                 {kTicksPerSecond * 2, false},
                 {-kTicksPerSecond * 2, false},
                 {kTicksPerSecond * 86400, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimeStoredAsGiven(kNewer, {kNewer.ticks + c.offsetTicks}), c.stored)
            << c.offsetTicks;
    }
}

TEST_F(FileTimesOnDisk, ReadsTheBirthTimeWhereTheFileSystemKeepsIt) {
    const std::time_t before = std::time(nullptr);
    temp.Create({"a.txt"});
    const FileTimes times = Read("a.txt");
    if (!times.creation) GTEST_SKIP() << "this file system keeps no birth time";
    // Whole seconds of a coarse clock, which can lag the file system's by a tick just past
    // a second: allow a second on either side.
    EXPECT_GE(*times.creation, FileTimeFromUnix(before - 1));
    // One of the two seconds covers the fraction that time() cuts off, the other the lag: a file
    // created at 10.95 while the clock says 10 is still below the limit of 12.
    EXPECT_LE(*times.creation, FileTimeFromUnix(std::time(nullptr) + 2));
}

}  // namespace
}  // namespace rivenor::platform
