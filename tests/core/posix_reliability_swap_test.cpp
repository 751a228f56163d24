// Another process swaps a file or folder of the chosen tree for a symbolic link to
// something outside it while a job runs. The jobs never follow such a link: nothing
// outside the chosen folder is changed, and nothing of it is listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/file_times.h"
#include "reliability_fixture.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;
using platform::FsCall;

constexpr platform::FileTime kOld = platform::FileTimeFromUnix(978307200);

// When `call` first concerns a path ending with `name` (a folder's path may end with a
// separator), the entry `relative` below `base` is replaced by a link to `target`.
platform::FaultHook SwapForLink(FsCall call, std::string name, fs::path base, std::string relative,
                                fs::path target) {
    auto done = std::make_shared<bool>(false);
    return [=](FsCall c, std::string_view path) {
        if (*done || c != call) return 0;
        if (!path.ends_with("/" + name) && !path.ends_with("/" + name + "/")) return 0;
        *done = true;
        fs::remove_all(base / relative);
        fs::create_symlink(target, base / relative);
        return 0;
    };
}

class QuietTimestampHost : public TimestampHost {
public:
    int ShowMessage(const MessageBoxRequest&) override { return kAnswerOk; }
    void SetFocus(const FocusRequest&) override {}
};

class SwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        chosen.Create({"a.txt", "b.txt", "sub/c.txt"});
        outside.Create({"precious.txt", "folder/inner.txt"});
        for (const char* path : {"", "precious.txt", "folder", "folder/inner.txt"}) {
            platform::FileTimesHandle handle;
            ASSERT_TRUE(handle
                            .Open(outside.Path(path), platform::TimesAccess::ReadWrite,
                                  platform::kOpenFolderFlag)
                            .ok());
            ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
        }
    }
    // Paths below `outside` whose times moved, "" for the folder itself.
    std::set<std::string> ChangedOutside() const {
        std::set<std::string> changed;
        for (const char* path : {"", "precious.txt", "folder", "folder/inner.txt"}) {
            platform::FileTimes times;
            EXPECT_TRUE(
                platform::ReadFileTimes(outside.Path(path), platform::kOpenFolderFlag, times).ok());
            if (times.lastWrite != kOld) changed.insert(path);
        }
        return changed;
    }
    TimestampResult Batch() {
        TimestampRequest request;
        request.Target = chosen.Folder();
        request.SetLastWrite = true;
        request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
        request.IncludeFolders = true;
        request.IncludeSubfolders = true;
        request.OpenFlags = platform::kOpenFolderFlag;
        QuietTimestampHost host;
        return ApplyTimestamps(request, host);
    }

    TempFolder chosen;
    TempFolder outside;
};

TEST_F(SwapTest, TimestampBatchNeverChangesWhatASwappedInLinkLeadsTo) {
    const struct {
        const char* what;
        FsCall when;
        std::string onName;
        std::string swapped;
        std::string target;
    } cases[] = {
        {"a file, just before its times are set", FsCall::SetTimes, "b.txt", "b.txt",
         "precious.txt"},
        {"a folder, just before its times are set", FsCall::SetTimes, "sub", "sub", "folder"},
        {"a folder, just before the walk reads it", FsCall::OpenDir, "sub", "sub", "folder"},
    };
    for (const auto& c : cases) {
        SetUp();
        platform::ScopedFaultHook swap(
            SwapForLink(c.when, c.onName, chosen.path(), c.swapped, outside.path() / c.target));
        const TimestampResult result = Batch();
        EXPECT_GE(result.Changed, 3) << c.what;
        EXPECT_EQ(ChangedOutside(), std::set<std::string>{}) << c.what;
        fs::remove_all(chosen.path() / "sub");
        fs::remove_all(chosen.path() / "b.txt");
    }
}

TEST_F(SwapTest, NameListNeverListsWhatASwappedInLinkLeadsTo) {
    TempFolder out;
    RecordingCaption caption;
    ListHost host(caption);
    platform::ScopedFaultHook swap(
        SwapForLink(FsCall::OpenDir, "sub", chosen.path(), "sub", outside.path() / "folder"));
    const NameListRequest request{out.Path("list.txt"), chosen.Folder(), ListedKind::Files,
                                  SubfolderScope::Whole, AttributeFilter::All};
    ASSERT_EQ(WriteNameList(request, host, host), RunStatus::Done);
    std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    lines.erase(lines.begin(), lines.begin() + 4);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{Encoded(chosen.Path("a.txt")),
                                               Encoded(chosen.Path("b.txt"))}));
}

// A folder on the way to an object, swapped for a link after the walk: the object's
// folder is looked up from the chosen folder with no link followed, so the link leads
// nowhere and what lies behind it keeps its times.
TEST_F(SwapTest, AFolderOnTheWaySwappedAfterTheWalkIsRefused) {
    outside.WriteFile("folder/c.txt", "theirs");
    platform::FileTimesHandle handle;
    ASSERT_TRUE(
        handle.Open(outside.Path("folder/c.txt"), platform::TimesAccess::ReadWrite, 0).ok());
    ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
    platform::ScopedFaultHook swap(
        SwapForLink(FsCall::SetTimes, "c.txt", chosen.path(), "sub", outside.path() / "folder"));
    Batch();
    platform::FileTimes times;
    ASSERT_TRUE(platform::ReadFileTimes(outside.Path("folder/c.txt"), 0, times).ok());
    EXPECT_EQ(times.lastWrite, kOld);
}

// The chosen folder is a link, pointed at another folder with the same names after the
// walk: the objects are told by the folder the walk read, so none of the other folder's
// changes, and each counts as failed.
TEST_F(SwapTest, ChosenLinkRetargetedAfterTheWalkChangesNothingBehindIt) {
    outside.Create({"a.txt", "b.txt", "sub/c.txt"});
    for (const char* path : {"a.txt", "b.txt", "sub", "sub/c.txt"}) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(handle
                        .Open(outside.Path(path), platform::TimesAccess::ReadWrite,
                              platform::kOpenFolderFlag)
                        .ok());
        ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
    }
    TempFolder links;
    const fs::path link = links.path() / "chosen";
    fs::create_directory_symlink(chosen.path(), link);
    struct RetargetingHost : QuietTimestampHost {
        fs::path link, target;
        void ReadPickedTimes(TimestampRequest&) override {
            fs::remove(link);
            fs::create_directory_symlink(target, link);
        }
    } host;
    host.link = link;
    host.target = outside.path();
    TimestampRequest request;
    request.Target = link.u16string();
    request.SetLastWrite = true;
    request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
    request.IncludeFolders = true;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    const TimestampResult result = ApplyTimestamps(request, host);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_EQ(result.Failed, 4);
    for (const char* path : {"a.txt", "b.txt", "sub", "sub/c.txt"}) {
        platform::FileTimes times;
        ASSERT_TRUE(
            platform::ReadFileTimes(outside.Path(path), platform::kOpenFolderFlag, times).ok());
        EXPECT_EQ(times.lastWrite, kOld) << path;
    }
}

// The list file is replaced in one step: a link put in its place meanwhile is replaced
// itself, and the file it pointed to keeps its content.
TEST_F(SwapTest, ListFileSwappedForALinkMeanwhileNeverWritesThroughIt) {
    TempFolder out;
    out.WriteFile("list.txt", "old list\r\n");
    RecordingCaption caption;
    ListHost host(caption);
    platform::ScopedFaultHook swap(SwapForLink(FsCall::OpenDir, "sub", out.path(), "list.txt",
                                               outside.path() / "precious.txt"));
    const NameListRequest request{out.Path("list.txt"), chosen.Folder(), ListedKind::Files,
                                  SubfolderScope::Whole, AttributeFilter::All};
    ASSERT_EQ(WriteNameList(request, host, host), RunStatus::Done);
    EXPECT_EQ(outside.ReadFile("precious.txt"), "precious.txt");
    EXPECT_FALSE(fs::is_symlink(out.path() / "list.txt"));
    EXPECT_EQ(SplitLines(out.ReadFile("list.txt")).size(), 7u);
    EXPECT_TRUE(HiddenEntries(out).empty());
}

}  // namespace
}  // namespace rivenor::testing
