// Another process puts a junction or link in the chosen tree after the walk found it.
// Every call that takes a path follows such a link wherever it stands on the path, so each
// object is checked to be where the walk found it: nothing outside the chosen folder has
// its times changed, and nothing of it is listed. Under Wine the link is made on the
// Linux side, which Wine follows as Windows follows a junction.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_times.h"
#include "support/platform_fixtures.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;
using platform::FsCall;

constexpr platform::FileTime kOld = platform::FileTimeFromUnix(978307200);

class QuietTimestampHost : public TimestampHost {
public:
    int ShowMessage(const MessageBoxRequest&) override { return kAnswerOk; }
    void SetFocus(const FocusRequest&) override {}
};

platform::FileTime LastWrite(const std::u16string& path) {
    platform::FileTimes times;
    EXPECT_TRUE(platform::ReadFileTimes(path, platform::kOpenFolderFlag, times).ok());
    return times.lastWrite;
}

class Win32SwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        chosen.Create({"a.txt", "sub/c.txt"});
        outside.Create({"folder/c.txt"});
        for (const char* path : {"folder", "folder/c.txt"}) {
            platform::FileTimesHandle handle;
            ASSERT_TRUE(handle
                            .Open(outside.Path(path), platform::TimesAccess::ReadWrite,
                                  platform::kOpenFolderFlag)
                            .ok());
            ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
        }
        // Whether links can be made here at all, tried once outside the tree.
        linksWork = MakeFolderLinkEvenUnderWine(outside.path() / "folder", staging.path() / "l");
    }

    // When `call` first concerns a path ending with `name`, chosen\sub becomes a link to
    // outside\folder.
    platform::FaultHook SwapSub(FsCall call, std::string name) {
        auto done = std::make_shared<bool>(false);
        return [=, this](FsCall c, std::string_view path) {
            if (*done || c != call) return 0;
            while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
                path.remove_suffix(1);
            if (!path.ends_with("\\" + name) && !path.ends_with("/" + name)) return 0;
            *done = true;
            std::error_code ec;
            fs::remove_all(chosen.path() / "sub", ec);
            if (!ec)
                swapped =
                    MakeFolderLinkEvenUnderWine(outside.path() / "folder", chosen.path() / "sub");
            return 0;
        };
    }

    TempFolder staging;
    TempFolder chosen, outside;
    bool linksWork = false;
    bool swapped = false;
};

TEST_F(Win32SwapTest, AFolderOnTheWaySwappedAfterTheWalkLeadsNowhere) {
    if (!linksWork) GTEST_SKIP() << "no folder links can be made here";
    TimestampRequest request;
    request.Target = chosen.Folder();
    request.SetLastWrite = true;
    request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
    request.IncludeFolders = false;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    QuietTimestampHost host;
    TimestampResult result;
    {
        platform::ScopedFaultHook swap(SwapSub(FsCall::SetTimes, "c.txt"));
        result = ApplyTimestamps(request, host);
    }
    ASSERT_TRUE(swapped);
    EXPECT_EQ(result.Changed, 1);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(LastWrite(outside.Path("folder/c.txt")), kOld);
}

TEST_F(Win32SwapTest, NameListNeverListsWhatASwappedInLinkLeadsTo) {
    if (!linksWork) GTEST_SKIP() << "no folder links can be made here";
    outside.Create({"folder/secret.txt"});
    TempFolder out;
    RecordingCaption caption;
    ListHost host(caption);
    platform::ScopedFaultHook swap(SwapSub(FsCall::OpenDir, "sub"));
    const NameListRequest request{out.Path("list.txt"), chosen.Folder(), ListedKind::Files,
                                  SubfolderScope::Whole, AttributeFilter::All};
    ASSERT_EQ(WriteNameList(request, host, host), RunStatus::Done);
    ASSERT_TRUE(swapped);
    const std::string list = out.ReadFile("list.txt");
    EXPECT_EQ(list.find("secret.txt"), std::string::npos) << list;
    EXPECT_NE(list.find("a.txt"), std::string::npos) << list;
}

// The chosen folder replaced by another one of the same names after the walk: nothing
// of the other one changes, and each object counts as failed.
TEST_F(Win32SwapTest, ChosenFolderReplacedAfterTheWalkChangesNothingOfTheOther) {
    outside.Create({"other/a.txt", "other/sub/c.txt"});
    for (const char* path : {"other/a.txt", "other/sub/c.txt"}) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(handle.Open(outside.Path(path), platform::TimesAccess::ReadWrite, 0).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
    }
    struct ReplacingHost : QuietTimestampHost {
        fs::path chosen, other, aside;
        void ReadPickedTimes(TimestampRequest&) override {
            fs::rename(chosen, aside);
            fs::rename(other, chosen);
        }
    } host;
    host.chosen = chosen.path();
    host.other = outside.path() / "other";
    host.aside = outside.path() / "aside";
    TimestampRequest request;
    request.Target = chosen.Folder();
    request.SetLastWrite = true;
    request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_EQ(result.Failed, 2);
    EXPECT_EQ(LastWrite(chosen.Path("a.txt")), kOld);
    EXPECT_EQ(LastWrite(chosen.Path("sub/c.txt")), kOld);
    fs::rename(chosen.path(), outside.path() / "other");
    fs::rename(outside.path() / "aside", chosen.path());
}

}  // namespace
}  // namespace rivenor::testing
