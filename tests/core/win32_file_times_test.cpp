// File times on Windows, checked against what the system itself reports: folders open
// with backup semantics only, the handle asks for attribute access alone (so read-only
// files and files another program holds are still changed), and creation times are set
// where the file system keeps them.

#include <gtest/gtest.h>

#include "platform/file_times.h"
#include "platform/win32/win32_api.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

constexpr FileTime kOld = FileTimeFromUnix(978307200);      // 2001-01-01 00:00:00 UTC
constexpr FileTime kNewer = FileTimeFromUnix(1721037600);   // 2024-07-15 10:00:00 UTC
constexpr FileTime kCreated = FileTimeFromUnix(946684800);  // 2000-01-01 00:00:00 UTC

// The times as the system reports them, through a handle of its own.
struct SystemTimes {
    FileTime creation, lastAccess, lastWrite;
};

SystemTimes SystemTimesOf(const std::u16string& path) {
    win32::ScopedHandle file(CreateFileW(win32::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr));
    EXPECT_TRUE(file.valid()) << GetLastError();
    FILETIME c{}, a{}, w{};
    EXPECT_TRUE(GetFileTime(file.get(), &c, &a, &w));
    const auto ticks = [](const FILETIME& t) {
        return FileTime{
            static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime)};
    };
    return {ticks(c), ticks(a), ticks(w)};
}

FsResult Write(const std::u16string& path, const FileTimeChange& change,
               std::uint32_t flags = kOpenFolderFlag) {
    FileTimesHandle handle;
    if (FsResult opened = handle.Open(path, TimesAccess::ReadWrite, flags); !opened) return opened;
    return handle.Set(change);
}

TEST(Win32FileTimes, LastWriteOfAFileAndOfAFolderReadsBack) {
    TempFolder dir;
    dir.Create({"a.txt", "sub/"});
    for (const char* name : {"a.txt", "sub\\"}) {
        ASSERT_TRUE(Write(dir.Path(name), {std::nullopt, kNewer, kOld}).ok()) << name;
        const SystemTimes times = SystemTimesOf(dir.Path(name));
        EXPECT_EQ(times.lastWrite, kOld) << name;
        EXPECT_EQ(times.lastAccess, kNewer) << name;
        FileTimes read;
        ASSERT_TRUE(ReadFileTimes(dir.Path(name), kOpenFolderFlag, read).ok());
        EXPECT_EQ(read.lastWrite, kOld);
        EXPECT_EQ(read.creation, times.creation);
    }
    // Without backup semantics a folder does not open, as CreateFileW answers.
    EXPECT_EQ(Write(dir.Path("sub"), {std::nullopt, kNewer, kNewer}, 0).error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(SystemTimesOf(dir.Path("sub")).lastWrite, kOld);
    EXPECT_EQ(Write(dir.Path("missing.txt"), {std::nullopt, kOld, kOld}).error,
              ERROR_FILE_NOT_FOUND);
}

TEST(Win32FileTimes, OnlyTheGivenTimesChange) {
    TempFolder dir;
    dir.Create({"a.txt"});
    ASSERT_TRUE(Write(dir.Path("a.txt"), {std::nullopt, kOld, kOld}).ok());
    ASSERT_TRUE(Write(dir.Path("a.txt"), {std::nullopt, std::nullopt, kNewer}).ok());
    const SystemTimes times = SystemTimesOf(dir.Path("a.txt"));
    EXPECT_EQ(times.lastWrite, kNewer);
    EXPECT_EQ(times.lastAccess, kOld);
}

TEST(Win32FileTimes, ReadOnlyAndHeldFilesStillChange) {
    TempFolder dir;
    dir.Create({"ro.txt", "held.txt"});
    ASSERT_TRUE(
        SetFileAttributesW(win32::Wide(dir.Path("ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(Write(dir.Path("ro.txt"), {std::nullopt, kOld, kOld}).ok());
    EXPECT_EQ(SystemTimesOf(dir.Path("ro.txt")).lastWrite, kOld);
    SetFileAttributesW(win32::Wide(dir.Path("ro.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);

    // Another program writing the file and sharing nothing.
    win32::ScopedHandle held(CreateFileW(win32::Wide(dir.Path("held.txt")).c_str(), GENERIC_WRITE,
                                         0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
    ASSERT_TRUE(held.valid());
    EXPECT_TRUE(Write(dir.Path("held.txt"), {std::nullopt, kOld, kOld}).ok());
    held.reset();
    EXPECT_EQ(SystemTimesOf(dir.Path("held.txt")).lastWrite, kOld);
}

// Wine keeps no creation time of its own and ignores a new one.
TEST(Win32FileTimes, CreationTimeIsSetWithTheOthers) {
    if (!testing::CreationTimeSettable()) GTEST_SKIP() << "creation times are not kept here";
    ASSERT_TRUE(CanSetCreationTime());
    TempFolder dir;
    dir.Create({"a.txt", "sub/"});
    for (const char* name : {"a.txt", "sub\\"}) {
        ASSERT_TRUE(Write(dir.Path(name), {kCreated, kOld, kOld}).ok());
        EXPECT_EQ(SystemTimesOf(dir.Path(name)).creation, kCreated) << name;
    }
}

// A FILETIME of 0 means "leave as it is" to SetFileTime; the instant it stands for is set
// 100 ns later and read back as set, never silently kept as the old time.
TEST(Win32FileTimes, TheFirstInstantOf1601IsSetNotLeftAlone) {
    TempFolder dir;
    dir.Create({"a.txt"});
    // Wine keeps no time before 1970 (it stores the time of the call instead), but it
    // still leaves a time alone when given 0.
    const FileTime second{kTicksPerSecond};
    ASSERT_TRUE(Write(dir.Path("a.txt"), {std::nullopt, second, second}).ok());
    const bool keeps1601 = SystemTimesOf(dir.Path("a.txt")).lastWrite == second;
    ASSERT_TRUE(Write(dir.Path("a.txt"), {std::nullopt, kOld, kOld}).ok());
    ASSERT_TRUE(Write(dir.Path("a.txt"), {std::nullopt, FileTime{0}, FileTime{0}}).ok());
    const SystemTimes times = SystemTimesOf(dir.Path("a.txt"));
    EXPECT_NE(times.lastWrite, kOld);
    EXPECT_NE(times.lastAccess, kOld);
    if (!keeps1601) GTEST_SKIP() << "no times of 1601 are kept here";
    EXPECT_EQ(times.lastWrite, FileTime{1});
    EXPECT_EQ(times.lastAccess, FileTime{1});
    EXPECT_TRUE(TimeStoredAsGiven(FileTime{0}, times.lastWrite));
}

// Zone rules are those of the local year (a zone whose offset changed at New Year), as
// GetTimeZoneInformationForYear documents them, fed through the seam.
TEST(Win32FileTimes, TimesAroundNewYearUseTheRulesOfTheLocalYear) {
    struct Case {
        std::int64_t utc;
        int biasBefore, biasAfter;  // minutes, UTC = local + bias, in 2024 and in 2025
        LocalDateTime local;
    };
    const Case cases[] = {
        {1735651800, -540, -600, {2024, 12, 31, 22, 30, 0}},  // 13:30 UTC, still 2024 there
        {1735659000, -540, -600, {2025, 1, 1, 1, 30, 0}},     // 15:30 UTC, 2025 by 2024's rules
        {1735696800, 240, 300, {2024, 12, 31, 22, 0, 0}},     // 02:00 UTC, 2024 by 2025's rules
    };
    for (const Case& c : cases) {
        win32::ForceZoneRulesForTesting([&](int year, TIME_ZONE_INFORMATION& rules) {
            rules = TIME_ZONE_INFORMATION{};
            rules.Bias = year <= 2024 ? c.biasBefore : c.biasAfter;
            return true;
        });
        const std::optional<LocalDateTime> local = FileTimeToLocal(FileTimeFromUnix(c.utc));
        win32::ForceZoneRulesForTesting({});
        ASSERT_TRUE(local) << c.utc;
        EXPECT_EQ(local->year, c.local.year) << c.utc;
        EXPECT_EQ(local->month, c.local.month) << c.utc;
        EXPECT_EQ(local->day, c.local.day) << c.utc;
        EXPECT_EQ(local->hour, c.local.hour) << c.utc;
        EXPECT_EQ(local->minute, c.local.minute) << c.utc;
    }
}

}  // namespace
}  // namespace rivenor::platform
