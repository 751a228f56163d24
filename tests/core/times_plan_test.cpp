/*
 * Checks that a planned timestamp batch and the batch itself agree. Each planning test has
 * PlanTimestamps fill a plan from a small tree with known times; the comparison tests then hand
 * that plan to ApplyTimestamps and compare the disk with what was planned. The plan must come from
 * the folder as it stands when the batch starts: if the contents differ, the batch is refused
 * before it writes. The last test makes the journal unwritable to show that a batch which could
 * not be undone does not start.
 */
#include "timestamp/times_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/change_history.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/times_journal.h"

namespace rivenor {
namespace {

namespace fs = std::filesystem;
using platform::FileTime;
using platform::FileTimeFromUnix;
using rivenor::testing::TempFolder;

constexpr FileTime kBaseline = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
constexpr platform::LocalDateTime kJulyNoon{2024, 7, 15, 12, 0, 0};
// The same noon in UTC: Berlin is two hours ahead in July, so this is 10:00 UTC.
constexpr FileTime kJulyNoonUtc = FileTimeFromUnix(1721037600);

// Passes everything on to a scripted host. Its own record is also called messages, hence the
// doubled name in the tests.
class Host : public TimestampHost {
public:
    rivenor::testing::ScriptedHost messages;
    int ShowMessage(const MessageBoxRequest& request) override {
        return messages.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages.SetFocus(request); }
};

void SetTimes(const std::u16string& path, FileTime time) {
    platform::FileTimesHandle handle;
    ASSERT_TRUE(
        handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
    ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
}

FileTime LastWrite(const std::u16string& path) {
    platform::FileTimes times;
    EXPECT_TRUE(platform::ReadFileTimes(path, platform::kOpenFolderFlag, times).ok());
    return times.lastWrite;
}

// The tree holds four files and two folders: two files and one folder directly under the root, the
// rest below sub. The counts expected by the tests follow from this layout.
class TimesPlanTest : public ::testing::Test {
protected:
    TempFolder temp;
    Host host;

    void SetUp() override {
        rivenor::testing::PinBerlinTimeZone();
        temp.Create({"IMG_20240715_103000.jpg", "notes.txt", "sub/", "sub/VID-20240716-WA0001.mp4",
                     "sub/deep/", "sub/deep/plain.mp4"});
        // Done after the whole tree exists, because creating an entry updates the time of the
        // folder it is put in. The iterator does not return the root, so the root is set on its
        // own.
        SetTimes(temp.Folder(), kBaseline);
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            SetTimes(temp.Path(fs::relative(entry.path(), temp.path()).generic_string()),
                     kBaseline);
        }
    }

    TimestampRequest Batch(bool folders, bool subfolders) const {
        TimestampRequest request;
        request.Target = temp.Folder();
        request.SetLastWrite = true;
        request.LastWriteLocal = kJulyNoon;
        request.IncludeFolders = folders;
        request.IncludeSubfolders = subfolders;
        request.OpenFlags = platform::kOpenFolderFlag;
        return request;
    }

    // Every entry below the folder, relative, with its last write.
    std::map<std::string, FileTime> Times() const {
        std::map<std::string, FileTime> times;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            const std::string relative = fs::relative(entry.path(), temp.path()).generic_string();
            times[relative] = LastWrite(temp.Path(relative));
        }
        return times;
    }

    // What the plan says each entry will have.
    std::map<std::string, FileTime> Planned(const TimesPlan& plan) const {
        // Starts from the times now on disk, so entries the plan leaves alone, or does not list,
        // keep their present value in the expectation. It must therefore be called before the
        // batch runs.
        std::map<std::string, FileTime> times = Times();
        const std::u16string root = temp.Folder();
        for (std::size_t i = 0; i < plan.Entries.size(); ++i) {
            const PlanEntry& entry = plan.Entries[i];
            if (entry.Outcome != PlanOutcome::Changes || !entry.New().lastWrite) continue;
            // Turns the full path into the key Times() uses. A folder's path can end in a
            // separator, which is dropped so that sub/ and sub do not become two keys.
            std::u16string relative = plan.PathOf(i).substr(root.size());
            if (relative.back() == platform::PathSeparator()) relative.pop_back();
            times[fs::path(relative).generic_string()] = *entry.New().lastWrite;
        }
        return times;
    }
};

struct PlanCase {
    const char* name;
    TimeSource source;
    bool folders, subfolders;
    // In order: entries that change, entries without a date, and entries that cannot be changed.
    PlanCounts counts;
};

class PreviewEqualsBatch : public TimesPlanTest, public ::testing::WithParamInterface<PlanCase> {};

// What the preview shows is what the batch then does, object for object.
TEST_P(PreviewEqualsBatch, ForEveryScopeAndSource) {
    const PlanCase& c = GetParam();
    TimestampRequest request = Batch(c.folders, c.subfolders);
    request.Source = c.source;
    request.ShiftSeconds = 3600;

    TimesPlan plan;
    // Set before planning, so that the plan also keeps the state in which it found each entry. The
    // same plan then goes to the batch as what the user was shown.
    plan.KeepStates = true;
    // Planning gets a copy, so the batch below starts from the request as it was filled in.
    TimestampRequest planning = request;
    ASSERT_EQ(PlanTimestamps(planning, host, Unwatched(), plan), RunStatus::Done);
    EXPECT_EQ(CountPlan(plan), c.counts);
    const std::map<std::string, FileTime> expected = Planned(plan);

    const TimestampResult result = ApplyTimestamps(request, host, Unwatched(), &plan);
    EXPECT_EQ(result.Status, RunStatus::Done);
    EXPECT_EQ(result.Changed, c.counts.Changes);
    EXPECT_EQ(result.NoTimes, c.counts.NoDate);
    // Compares the whole tree, so a write outside the chosen scope fails the test as well.
    EXPECT_EQ(Times(), expected);
    // With nothing to report before the start, the batch asks and shows nothing by itself.
    EXPECT_TRUE(host.messages.messages.empty());
    if (c.source == TimeSource::NameDate) {
        // 2024-07-15 10:30:00 in Berlin (summer time)
        EXPECT_EQ(expected.at("IMG_20240715_103000.jpg"), FileTimeFromUnix(1721032200));
    }
}

// The counts come from the tree: picked times reach the 2 files under the root, or 4 files and 2
// folders when everything is included. Name dates find 2 of the 4 files in the tree. In the last
// case only one file under the root has a date, while notes.txt and the folder sub have none,
// giving 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewEqualsBatch,
    ::testing::Values(
        PlanCase{"PickedFilesDirectlyUnder", TimeSource::Picked, false, false, {2, 0, 0}},
        PlanCase{"PickedWholeTreeWithFolders", TimeSource::Picked, true, true, {6, 0, 0}},
        PlanCase{"ShiftedFilesOfTheTree", TimeSource::Shift, false, true, {4, 0, 0}},
        PlanCase{"NameDatesOfTheTree", TimeSource::NameDate, false, true, {2, 2, 0}},
        PlanCase{"NameDatesWithFolders", TimeSource::NameDate, true, false, {1, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimesPlanTest, PickedTimesArePlannedInUtcForEveryTarget) {
    TimestampRequest request = Batch(false, false);
    TimesPlan plan;
    plan.KeepStates = true;
    ASSERT_EQ(PlanTimestamps(request, host, Unwatched(), plan), RunStatus::Done);
    // Asserted because the loop below indexes both entries and states, which run in parallel.
    ASSERT_EQ(plan.Entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The picked local noon is already converted in the plan, while the state beside it still
        // holds the time found on disk.
        EXPECT_EQ(plan.Entries[i].New().lastWrite, kJulyNoonUtc);
        EXPECT_EQ(plan.States[i].Now.lastWrite, kBaseline);
    }
    EXPECT_EQ(PlanSummaryLines(CountPlan(plan)),
              std::vector<std::u16string>{u"2件のファイルの日時を変更します。"});
}

TEST(TimesPlanTexts, SummaryLines) {
    // A count above zero gets a line of its own, in the order of the counts. When all are zero, a
    // single line says that no file matched.
    EXPECT_EQ(PlanSummaryLines({3, 2, 1}),
              (std::vector<std::u16string>{u"3件のファイルの日時を変更します。",
                                           u"2件のファイルは日時が見つからないため、変更しません。",
                                           u"1件のファイルは変更出来ません。"}));
    EXPECT_EQ(PlanSummaryLines({}), std::vector<std::u16string>{u"該当するファイルがありません。"});
}

// A batch started from a preview does nothing when the folder is no longer as shown.
TEST_F(TimesPlanTest, ChangesSinceThePreviewAreRefused) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a file added", [&] { temp.Create({"new.jpg"}); }},
        {"a file removed", [&] { fs::remove(temp.path() / "notes.txt"); }},
        {"a file replaced",
         [&] {
             fs::remove(temp.path() / "notes.txt");
             temp.WriteFile("notes.txt", "other");
             SetTimes(temp.Path("notes.txt"), kBaseline);
         }},
        {"a file written", [&] { temp.WriteFile("notes.txt", "longer content"); }},
    };
    // All rounds share one folder, so each plans it anew, as the round before left it.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        TimestampRequest request = Batch(false, false);
        TimesPlan plan;
        plan.KeepStates = true;
        TimestampRequest planning = request;
        ASSERT_EQ(PlanTimestamps(planning, host, Unwatched(), plan), RunStatus::Done);
        change();
        // Taken after the change and before the batch, so a difference later on can only come from
        // the batch.
        const std::map<std::string, FileTime> before = Times();
        // Forgets the messages of earlier rounds; the count of one below is for this round alone.
        host.messages.messages.clear();
        const TimestampResult result = ApplyTimestamps(request, host, Unwatched(), &plan);
        EXPECT_EQ(result.Status, RunStatus::Outdated);
        ASSERT_EQ(host.messages.messages.size(), 1u);
        EXPECT_EQ(host.messages.LastMessage().text,
                  u"プレビューの後でフォルダの内容が変わりました。プレビューを更新しました。");
        EXPECT_EQ(Times(), before);
        // The refusal comes before the journal is written, so no undo is offered for a batch that
        // did nothing.
        EXPECT_FALSE(ReadTimesJournal(temp.Folder()));
    }
}

// Nothing changes that could not be taken back.
TEST_F(TimesPlanTest, BatchDoesNotStartWhenItsJournalCannotBeWritten) {
    // The hook is given paths in UTF-8.
    const std::u8string folder = fs::path(platform::ChangeStoreFolder()).u8string();
    const std::string store(folder.begin(), folder.end());
    // Only the creation of files inside the change store fails, with EACCES; returning 0 lets all
    // other calls through, so the tree itself stays readable and writable. The hook refers to the
    // local store string, which must live until the hook is cleared.
    platform::SetFaultHook([&](platform::FsCall call, std::string_view path) {
        return call == platform::FsCall::CreateFile && path.starts_with(store) ? EACCES : 0;
    });
    const std::map<std::string, FileTime> before = Times();
    const TimestampResult result = ApplyTimestamps(Batch(true, true), host);
    // Cleared before the checks, which use the file system themselves and must not meet the
    // simulated error.
    platform::ClearFaultHook();
    EXPECT_EQ(result.Status, RunStatus::Failed);
    // The journal is opened before the first file is touched, so a failure there leaves the whole
    // tree as it was.
    EXPECT_EQ(Times(), before);
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.LastMessage().text,
              u"日時を元に戻すための記録「" + platform::ChangeStoreBase(temp.Folder()) +
                  u".times-new」を書き込めないため、処理は行いません。");
    EXPECT_EQ(host.messages.LastMessage().icon, MessageIcon::Error);
    EXPECT_FALSE(ReadTimesJournal(temp.Folder()));
}

}  // namespace
}  // namespace rivenor
