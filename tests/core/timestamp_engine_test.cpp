/*
 * Checks the batch and single-object time changes against real files in a temporary folder, then
 * the wording of their result messages without files. The fixture pins the time zone to Berlin and
 * owns a host that records messages, picker reads and stop queries. A typical file test creates a
 * tree, sets its entries to one old time, runs ApplyTimestamps, and compares the returned counts
 * with what moved off that time on disk. The order matters: creating an entry also moves its
 * parent folder's last write, so the old time has to be set after the tree is built.
 */
#include "timestamp/timestamp_engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_times.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/date_time_text.h"

namespace rivenor {
namespace {

namespace fs = std::filesystem;
using platform::FileTime;
using platform::FileTimeFromUnix;
using platform::LocalDateTime;
using rivenor::testing::TempFolder;

// No picked time in these tests equals this one, so a last write that differs from it means the
// entry was changed.
constexpr FileTime kBaseline = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
constexpr LocalDateTime kJulyNoon{2024, 7, 15, 12, 0, 0};
// Berlin is two hours ahead of UTC in July: 12:00 - 2 h = 10:00. The local and UTC constants match
// only once the time zone is pinned.
constexpr FileTime kJulyNoonUtc = FileTimeFromUnix(1721037600);  // 10:00:00 UTC
constexpr LocalDateTime kJanuaryNoon{2024, 1, 15, 12, 0, 0};
// In January the lead is one hour: 12:00 - 1 h = 11:00.
constexpr FileTime kJanuaryNoonUtc = FileTimeFromUnix(1705316400);  // 11:00:00 UTC

// The batch's host and its run control.
class RecordingHost : public TimestampHost, public RunControl {
public:
    std::vector<MessageBoxRequest> messages;
    int walkStopQueries = 0;  // the stop queries before the picked times are read
    int pickedReads = 0;
    // Runs inside the engine's call and may rewrite the request, the way a window hands over its
    // picker values.
    std::function<void(TimestampRequest&)> onReadPicked;
    int stopQueries = 0;
    int stopAt = 0;  // the stop query at which the user stops the run; 0: never

    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
    void ReadPickedTimes(TimestampRequest& request) override {
        // The snapshot is taken at the first read only. Stop queries go on once files are being
        // changed, so the final total would mix the two phases.
        if (pickedReads == 0) walkStopQueries = stopQueries;
        ++pickedReads;
        if (onReadPicked) onReadPicked(request);
    }
    // The count is raised before it is compared, so the first query is number 1 and a stopAt of 0
    // can't match. The answer is true for that single query; asked again, it would say to go on,
    // so a run has to remember the stop.
    bool StopRequested() override { return ++stopQueries == stopAt; }
};

class TimestampEngine : public ::testing::Test {
protected:
    TempFolder temp;
    RecordingHost host;

    // Without the fixed zone, the expected UTC values would depend on the machine's own setting.
    void SetUp() override { rivenor::testing::PinBerlinTimeZone(); }

    // Gives every entry of the tree, and the folder itself, an old time to compare with.
    void SetBaseline() const {
        // The folder is included so that Changed() can tell whether a batch wrongly touched its
        // own target.
        SetTimes(temp.Folder(), kBaseline);
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            // generic_string() gives '/' separators on all platforms, the form in which the tests
            // write their paths.
            SetTimes(temp.Path(fs::relative(entry.path(), temp.path()).generic_string()),
                     kBaseline);
        }
    }

    static void SetTimes(const std::u16string& path, FileTime time) {
        platform::FileTimesHandle handle;
        // ASSERT_TRUE returns from this helper only. The test is marked as failed, but the calling
        // code runs on.
        ASSERT_TRUE(
            handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
    }

    static platform::FileTimes TimesOf(const std::u16string& path) {
        platform::FileTimes times;
        // EXPECT is used since ASSERT can't return from a function that has a value to give back.
        // After a failed read, the caller gets the default times and the test still fails.
        EXPECT_TRUE(platform::ReadFileTimes(path, platform::kOpenFolderFlag, times).ok());
        return times;
    }

    // Relative paths ('/') of the entries whose last write moved off the baseline;
    // "." stands for the folder itself.
    std::set<std::string> Changed() const {
        // Meaningful only after SetBaseline(), since a file freshly created has a current last
        // write and would count as changed. A set makes the comparison independent of the order in
        // which the directory is listed.
        std::set<std::string> changed;
        if (TimesOf(temp.Folder()).lastWrite != kBaseline) changed.insert(".");
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            const std::string relative = fs::relative(entry.path(), temp.path()).generic_string();
            if (TimesOf(temp.Path(relative)).lastWrite != kBaseline) changed.insert(relative);
        }
        return changed;
    }

    TimestampRequest Batch(bool includeFolders, bool includeSubfolders) const {
        TimestampRequest request;
        request.Target = temp.Folder();
        request.TargetMode = TimesTarget::FolderContents;
        request.SetLastWrite = true;
        request.LastWriteLocal = kJulyNoon;
        request.IncludeFolders = includeFolders;
        request.IncludeSubfolders = includeSubfolders;
        // Folders can't be opened for their times without this flag;
        // SingleChangeOfFolderAndItsFailures shows the failure with flags of 0.
        request.OpenFlags = platform::kOpenFolderFlag;
        return request;
    }

    // The path may end in '/', as "sub/" does, to name a folder as the one object to change.
    TimestampRequest Single(const std::string& relative, LocalDateTime when = kJulyNoon) const {
        TimestampRequest request;
        request.Target = temp.Path(relative);
        request.TargetMode = TimesTarget::OneObject;
        request.SetLastWrite = true;
        request.LastWriteLocal = when;
        request.OpenFlags = platform::kOpenFolderFlag;
        return request;
    }
};

// One combination of the two options with the paths it should change, written as Changed() returns
// them. The size of the set doubles as the expected count.
struct ScopeCase {
    bool includeFolders;
    bool includeSubfolders;
    std::set<std::string> changed;
};

// GoogleTest finds this by argument-dependent lookup and prints the two options in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const ScopeCase& c, std::ostream* os) {
    *os << "folders=" << c.includeFolders << " subfolders=" << c.includeSubfolders;
}

// WithParamInterface is added by itself because TimestampEngine already derives from Test;
// TestWithParam would bring in a second Test base.
class BatchScope : public TimestampEngine, public ::testing::WithParamInterface<ScopeCase> {};

// Hidden entries change like the others; the folder itself never does.
TEST_P(BatchScope, ChangesExactlyTheEntriesInScope) {
    const ScopeCase& c = GetParam();
    temp.Create({"a.txt", ".hidden", "sub/b.txt", "sub/deep/c.txt", ".hdir/d.txt", "empty/"});
    SetBaseline();

    // The one object is passed both as host and as run control, so messages, picker reads and stop
    // queries end up in the same record.
    const TimestampResult result =
        ApplyTimestamps(Batch(c.includeFolders, c.includeSubfolders), host, host);

    // None of the expected sets holds ".", so a batch that changed its own target folder would
    // fail here.
    EXPECT_EQ(Changed(), c.changed);
    EXPECT_EQ(result.Changed, static_cast<std::int32_t>(c.changed.size()));
    EXPECT_EQ(result.Failed, 0);
    EXPECT_TRUE(host.messages.empty());
    // One stop query per folder walked.
    EXPECT_EQ(host.walkStopQueries, c.includeSubfolders ? 5 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    FoldersAndSubfolders, BatchScope,
    ::testing::Values(
        ScopeCase{false, false, {"a.txt", ".hidden"}},
        ScopeCase{true, false, {"a.txt", ".hidden", "sub", ".hdir", "empty"}},
        ScopeCase{false, true, {"a.txt", ".hidden", "sub/b.txt", "sub/deep/c.txt", ".hdir/d.txt"}},
        ScopeCase{true,
                  true,
                  {"a.txt", ".hidden", "sub", "sub/b.txt", "sub/deep", "sub/deep/c.txt", ".hdir",
                   ".hdir/d.txt", "empty"}}),
    [](const auto& info) {
        // Test name suffixes must be unique and free of punctuation, so the two flags are spelled
        // out, for instance "FilesOnlyWithSubfolders".
        return std::string(info.param.includeFolders ? "Folders" : "FilesOnly") +
               (info.param.includeSubfolders ? "WithSubfolders" : "DirectlyUnder");
    });

// The request asks for the last write only, yet the last access has to receive the same value.
TEST_F(TimestampEngine, LastWriteCarriesLastAccessAndWholeSeconds) {
    temp.Create({"a.txt"});
    SetBaseline();
    ApplyTimestamps(Batch(false, false), host, host);
    const platform::FileTimes times = TimesOf(temp.Path("a.txt"));
    EXPECT_EQ(times.lastWrite, kJulyNoonUtc);
    EXPECT_EQ(times.lastAccess, kJulyNoonUtc);
    EXPECT_EQ(times.lastWrite.ticks % platform::kTicksPerSecond, 0);
}

// Where creation times cannot be set, a creation-only run changes nothing and says so;
// with both kinds only the last-write pair changes.
TEST_F(TimestampEngine, NeverClaimsCreationTimesItCannotSet) {
    if (platform::CanSetCreationTime()) GTEST_SKIP() << "creation times can be set here";
    temp.Create({"a.txt", "b.txt"});
    SetBaseline();

    TimestampRequest creationOnly = Batch(false, false);
    creationOnly.SetLastWrite = false;
    creationOnly.SetCreation = true;
    creationOnly.CreationLocal = kJanuaryNoon;
    TimestampResult result = ApplyTimestamps(creationOnly, host, host);
    EXPECT_EQ(result.Changed, 0);
    // Both files matched and neither could be given a creation time, so they count as failed and
    // aren't passed over in silence.
    EXPECT_EQ(result.Failed, 2);
    EXPECT_TRUE(Changed().empty());

    TimestampRequest both = creationOnly;
    both.SetLastWrite = true;
    both.LastWriteLocal = kJulyNoon;
    result = ApplyTimestamps(both, host, host);
    // The creation time is still requested here. A file whose last write was set counts as changed
    // even though the creation part had no effect.
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(TimesOf(temp.Path("a.txt")).lastWrite, kJulyNoonUtc);
}

TEST_F(TimestampEngine, CountsObjectsThatCouldNotBeChangedApart) {
    temp.Create({"a.txt", "b.txt", "sub/c.txt"});
    SetBaseline();
    // The hook receives paths as narrow strings, so the UTF-16 path is encoded once, up front, for
    // the comparison.
    const std::string seamPath = EncodeUtf8Escaped(temp.Path("b.txt"));
    // A returned error number makes the call fail with it, and 0 lets it through. The hook is
    // installed after SetBaseline(), which sets times itself and would be refused at b.txt.
    // Changed() can run under it because it only reads times.
    platform::ScopedFaultHook hook([&](platform::FsCall call, std::string_view path) {
        return call == platform::FsCall::SetTimes && path == seamPath ? EACCES : 0;
    });
    const TimestampResult result = ApplyTimestamps(Batch(false, true), host, host);
    EXPECT_EQ(result.Changed, 2);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(Changed(), (std::set<std::string>{"a.txt", "sub/c.txt"}));
}

TEST_F(TimestampEngine, ImmutableFileCountsAsFailed) {
    temp.Create({"a.txt", "locked.txt"});
    SetBaseline();
    const std::string locked = (temp.path() / "locked.txt").string();
    // The attribute needs privileges and a file system that supports it, hence the skip. It is set
    // after the baseline, since an immutable file would refuse that as well.
    if (std::system(("chattr +i '" + locked + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "chattr +i is not available here";
    }
    const TimestampResult result = ApplyTimestamps(Batch(false, false), host, host);
    // Cleared before the checks, with no statement in between that could leave the test early: an
    // immutable file can't be deleted along with its folder.
    std::system(("chattr -i '" + locked + "'").c_str());
    EXPECT_EQ(result.Changed, 1);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(Changed(), (std::set<std::string>{"a.txt"}));
}

// A link met in the walk has its own times changed; what it points to, outside the
// chosen folder, is never touched, and a link to a folder is never walked into.
// Links change themselves, never what they lead to; where the volume cannot promise that
// (FUSE), they are left alone, counted as not changed, and the message says why.
class LinkTimes : public TimestampEngine {
protected:
    // Withdraws a forced answer even when the test failed or was skipped, so that it doesn't carry
    // over into the tests that follow.
    void TearDown() override { platform::ForceLinkTimesSafeForTesting(std::nullopt); }

    // Shared by both link tests. The volume's answer, real or forced, selects which outcome is
    // expected; the targets outside the folder must keep their times in either case.
    void Check() {
        TempFolder outside;
        outside.Create({"file.txt", "folder/inner.txt"});
        // Within this namespace, testing:: is rivenor::testing; GoogleTest's own is written
        // ::testing. The skip returns from Check() only, which is enough because both tests call
        // it as their last statement.
        if (!testing::MakeFileLink(outside.path() / "file.txt", temp.path() / "file-link") ||
            !testing::MakeFolderLink(outside.path() / "folder", temp.path() / "folder-link")) {
            GTEST_SKIP() << "no symbolic links here";
        }
        temp.Create({"a.txt"});
        SetTimes(outside.Path("file.txt"), kBaseline);
        SetTimes(outside.Path("folder"), kBaseline);
        SetTimes(outside.Path("folder/inner.txt"), kBaseline);
        // SetBaseline() isn't used here because it would set times on the links as well, before it
        // is known whether that is safe. The folder is done after the links and a.txt exist, as
        // creating them moves its last write.
        SetTimes(temp.Folder(), kBaseline);
        SetTimes(temp.Path("a.txt"), kBaseline);
        // Where the volume might follow them, the test leaves the links alone too (sshfs
        // to this very machine would wait for itself on a link into its own mount).
        const bool safe = platform::LinkTimesSafe(temp.Folder());
        if (safe) {
            for (const char* name : {"file-link", "folder-link"})
                SetTimes(temp.Path(name), kBaseline);
        }
        // Read before the batch, because links that were left out of the baseline carry the time
        // of their creation. The last two time checks compare with these values.
        const FileTime fileLink = TimesOf(temp.Path("file-link")).lastWrite;
        const FileTime folderLink = TimesOf(temp.Path("folder-link")).lastWrite;

        const TimestampResult result = ApplyTimestamps(Batch(true, true), host, host);

        for (const char* name : {"file.txt", "folder", "folder/inner.txt"}) {
            EXPECT_EQ(TimesOf(outside.Path(name)).lastWrite, kBaseline) << name;
        }
        EXPECT_EQ(TimesOf(temp.Path("a.txt")).lastWrite, kJulyNoonUtc);
        if (safe) {
            // a.txt and the two links make 3. Walking into folder-link would add inner.txt and
            // give 4.
            EXPECT_EQ(result.Changed, 3);
            EXPECT_EQ(TimesOf(temp.Path("file-link")).lastWrite, kJulyNoonUtc);
            EXPECT_EQ(TimesOf(temp.Path("folder-link")).lastWrite, kJulyNoonUtc);
            return;
        }
        EXPECT_EQ(result.Changed, 1);
        EXPECT_EQ(result.Failed, 2);
        // The links are counted twice on purpose: LinksLeft says how many of the Failed objects
        // were links left alone. Adding the two would give 4 objects that don't exist.
        EXPECT_EQ(result.LinksLeft, 2);
        EXPECT_EQ(TimesOf(temp.Path("file-link")).lastWrite, fileLink);
        EXPECT_EQ(TimesOf(temp.Path("folder-link")).lastWrite, folderLink);
        const auto message = TimestampResultMessage(result, false);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text,
                  u"1件のファイルを変更しましたが、\r\n2件のファイルを変更出来ませんでした。\r\n"
                  u"2件のリンクはこのドライブでは安全に変更出来ないため、変更しませんでした。");
        EXPECT_EQ(message->icon, MessageIcon::Warning);
    }
};

TEST_F(LinkTimes, ChangeThemselvesAndLeadNowhere) { Check(); }

TEST_F(LinkTimes, AreLeftAloneWhereTheVolumeMightFollowThem) {
    // Set before Check(), which asks for the same answer to choose its expectations. This runs the
    // cautious branch even on a volume whose links are safe to change.
    platform::ForceLinkTimesSafeForTesting(false);
    Check();
}

TEST_F(TimestampEngine, NothingMatchedIsReportedOnce) {
    // The tree holds folders only and the batch leaves folders out, so the walk succeeds without a
    // match.
    temp.Create({"only/folders/"});
    SetBaseline();
    const TimestampResult result = ApplyTimestamps(Batch(false, true), host, host);
    EXPECT_EQ(result.Status, RunStatus::NothingFound);
    EXPECT_EQ(result.Matched(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              (MessageBoxRequest{u"該当するファイルがありませんでした。", MessageButtons::Ok,
                                 MessageIcon::Warning, DefaultButton::First}));
    EXPECT_EQ(host.pickedReads, 0);
    // The engine has already shown its message, so the result must yield none; otherwise the user
    // would be told twice.
    EXPECT_FALSE(TimestampResultMessage(result, false).has_value());
    EXPECT_TRUE(Changed().empty());
}

// A folder removed since the window listed it is not a folder without matches.
TEST_F(TimestampEngine, BatchOverAFolderThatIsGoneSaysItCannotBeRead) {
    TimestampRequest request = Batch(false, true);
    request.Target = temp.Path("gone");
    // The message names the folder with a trailing separator although the request gave it without
    // one.
    const std::u16string message = u"'" + platform::WithTrailingSeparator(temp.Path("gone")) +
                                   u"' フォルダが読み込めないため、処理は行いません。";
    const TimestampResult result = ApplyTimestamps(request, host, host);
    EXPECT_EQ(result.Status, RunStatus::Failed);
    EXPECT_EQ(result.Matched(), 0);
    EXPECT_EQ(host.pickedReads, 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, message);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);

    host.messages.clear();
    // The check can also be made without a batch. It shows the error itself for a missing folder
    // and stays silent for a readable one.
    EXPECT_EQ(CheckBatchFolder(temp.Path("gone"), host), RunStatus::Failed);
    EXPECT_EQ(host.messages.size(), 1u);
    host.messages.clear();
    EXPECT_EQ(CheckBatchFolder(temp.Folder(), host), RunStatus::Done);
    EXPECT_TRUE(host.messages.empty());
}

// The window reads the pickers after the walk, so that value is the one applied.
TEST_F(TimestampEngine, PickedTimesAreReadAfterTheWalk) {
    temp.Create({"a.txt"});
    SetBaseline();
    host.onReadPicked = [this](TimestampRequest& request) {
        // The one query so far belongs to the walk of the single folder; the one before a.txt
        // hasn't been made yet.
        EXPECT_EQ(host.stopQueries, 1);
        request.LastWriteLocal = kJanuaryNoon;
    };
    ApplyTimestamps(Batch(false, false), host, host);
    EXPECT_EQ(TimesOf(temp.Path("a.txt")).lastWrite, kJanuaryNoonUtc);
}

// The user stops a batch of four files in two folders: asked once per folder of the walk
// (queries 1 and 2), then before each file (3 to 6). Nothing after the stop changes.
TEST_F(TimestampEngine, StoppedBatchChangesNothingAfterTheStopAndSaysWhatItDid) {
    struct Case {
        int stopAt;
        RunStatus status;
        std::int32_t changed, notTried;
        int pickedReads;
        const char16_t* message;
    };
    constexpr char16_t kNothingChanged[] =
        u"日時の変更を中止しました。\r\nファイルの日時は変更していません。";
    // Stopped at query 1 or 2, the walk is incomplete, so no file counts as not tried and the
    // pickers aren't read. Stopped at 3, the list of four is known and none is changed. Stopped at
    // 5, queries 3 and 4 have let two files through, which leaves two; at 6 it is three and one.
    const Case cases[] = {
        {1, RunStatus::Stopped, 0, 0, 0, kNothingChanged},
        {2, RunStatus::Stopped, 0, 0, 0, kNothingChanged},
        {3, RunStatus::Stopped, 0, 4, 1, kNothingChanged},
        {5, RunStatus::Stopped, 2, 2, 1,
         u"2件のファイルを変更した所で中止しました。\r\n2件のファイルは変更していません。"},
        {6, RunStatus::Stopped, 3, 1, 1,
         u"3件のファイルを変更した所で中止しました。\r\n1件のファイルは変更していません。"},
        {0, RunStatus::Done, 4, 0, 1, u"4件のファイルを変更しました。"},
    };
    temp.Create({"a.txt", "d.txt", "sub/b.txt", "sub/c.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        // Each round starts from old times and a new host, since the round before changed files
        // and used up stop queries. stopAt has to be set after the host is replaced.
        SetBaseline();
        host = RecordingHost();
        host.stopAt = c.stopAt;
        const TimestampResult result = ApplyTimestamps(Batch(false, true), host, host);
        EXPECT_EQ(result.Status, c.status);
        EXPECT_EQ(result.Changed, c.changed);
        EXPECT_EQ(result.Failed, 0);
        EXPECT_EQ(result.NotTried, c.notTried);
        // Only the number is compared, not the names, so the test doesn't depend on the order in
        // which the walk finds the files.
        EXPECT_EQ(Changed().size(), static_cast<std::size_t>(c.changed));
        EXPECT_EQ(host.pickedReads, c.pickedReads);
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(TimestampResultMessage(result, false),
                  (MessageBoxRequest{c.message, MessageButtons::Ok, MessageIcon::Information,
                                     DefaultButton::First}));
    }
}

// With several threads the stop is still asked on the calling thread, before each of its
// objects; the other threads finish the object in hand. Every file is counted once: as
// changed, or as not tried. The calling thread's first run holds 64 files, so the rest
// of that run is never tried.
TEST_F(TimestampEngine, StoppedBatchOnSeveralThreadsCountsEveryFileOnce) {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    temp.Create(names);
    SetBaseline();
    // Query 1 is the walk's and queries 2 to 11 belong to the calling thread's files, so it has
    // finished nine when the stop comes. The host counts in a plain int, which is sound only
    // because the other threads don't ask.
    host.stopAt = 1 + 10;  // the walk's one folder, then the tenth file
    TimestampRequest request = Batch(false, false);
    request.Threads = 4;
    const TimestampResult result = ApplyTimestamps(request, host, host);
    EXPECT_EQ(result.Status, RunStatus::Stopped);
    EXPECT_EQ(result.Failed, 0);
    // How many files the other threads finish varies from run to run; the sum must not.
    EXPECT_EQ(result.Changed + result.NotTried, 400);
    // Of the calling thread's 64 files nine are done, so at least 55 remain untried whatever the
    // other threads achieve.
    EXPECT_GE(result.NotTried, 64 - 9);
    EXPECT_EQ(Changed().size(), static_cast<std::size_t>(result.Changed));
}

// A stopped batch that met files it could not change, and links it left alone.
TEST(TimestampTexts, StoppedBatchNamesFailuresAndWhatWasLeft) {
    // With all counts set, the lines come in a fixed order: changed, failed, not tried, links
    // left. The failures turn the icon from Information into Warning.
    TimestampResult result;
    result.Status = RunStatus::Stopped;
    result.Changed = 1234;
    result.Failed = 2;
    result.LinksLeft = 1;
    result.NotTried = 3;
    EXPECT_EQ(TimestampResultMessage(result, false),
              (MessageBoxRequest{u"1234件のファイルを変更した所で中止しました。\r\n"
                                 u"2件のファイルを変更出来ませんでした。\r\n"
                                 u"3件のファイルは変更していません。\r\n"
                                 u"1件のリンクはこのドライブでは安全に変更出来ないため、"
                                 u"変更しませんでした。",
                                 MessageButtons::Ok, MessageIcon::Warning, DefaultButton::First}));
    // Several single changes, the last ones never tried.
    TimestampResult sum;
    // The first two members are the changed and the failed count, so this adds two changed files.
    // The stop itself is then set on the sum directly.
    sum += TimestampResult{2, 0};
    sum.Status = RunStatus::Stopped;
    sum.NotTried = 5;
    EXPECT_EQ(TimestampResultMessage(sum, false)->text,
              u"2件のファイルを変更した所で中止しました。\r\n5件のファイルは変更していません。");
}

TEST_F(TimestampEngine, ManyFilesAllChange) {
    std::vector<std::string> names;
    for (int i = 0; i < 250; ++i) names.push_back("f" + std::to_string(i) + ".txt");
    temp.Create(names);
    SetBaseline();
    const TimestampResult result = ApplyTimestamps(Batch(false, false), host, host);
    EXPECT_EQ(result.Changed, 250);
    // The files on disk are counted too, so a total that is right while some file was missed or
    // changed twice would not pass.
    EXPECT_EQ(Changed().size(), 250u);
}

// A picked local time, the UTC time it must be stored as, and the end of the text that shows it
// again.
struct SeasonCase {
    LocalDateTime picked;
    FileTime utc;
    const char16_t* shown;
};

// A pick in either daylight-saving season lands with that season's offset, and the
// question of the individual change shows it back with the same digits.
TEST_F(TimestampEngine, PicksLandWithTheOffsetOfTheirSeason) {
    // The third pick falls before summer time begins, so 09:03:07 is stored as 08:03:07 UTC. Its
    // single digits also check that month, day and time are padded with zeros.
    const SeasonCase cases[] = {
        {kJulyNoon, kJulyNoonUtc, u"\r\n更新日時 = 2024/07/15 12:00:00\r\n\r\n"},
        {kJanuaryNoon, kJanuaryNoonUtc, u"\r\n更新日時 = 2024/01/15 12:00:00\r\n\r\n"},
        {{2024, 3, 5, 9, 3, 7},
         FileTimeFromUnix(1709625787),
         u"\r\n更新日時 = 2024/03/05 09:03:07\r\n\r\n"},
    };
    temp.Create({"a.txt"});
    for (const auto& c : cases) {
        const TimestampResult result = ApplyTimestamps(Single("a.txt", c.picked), host, host);
        EXPECT_EQ(result.Changed, 1);
        EXPECT_EQ(TimesOf(temp.Path("a.txt")).lastWrite, c.utc);
        const std::u16string shown =
            CurrentTimesText(temp.Path("a.txt"), platform::kOpenFolderFlag);
        // Only the label is checked, since the creation time is the file's own and some file
        // systems don't keep one. The last-write line is compared in full, at the end.
        EXPECT_TRUE(shown.starts_with(u"作成日時 = "));
        EXPECT_TRUE(shown.ends_with(c.shown));
    }
}

TEST_F(TimestampEngine, QuestionShowsTheBirthTimeInLocalTime) {
    temp.Create({"a.txt"});
    const auto creation = TimesOf(temp.Path("a.txt")).creation;
    if (!creation) GTEST_SKIP() << "this file system keeps no birth time";
    const std::u16string shown = CurrentTimesText(temp.Path("a.txt"), platform::kOpenFolderFlag);
    const std::u16string expected =
        u"作成日時 = " + FormatDateTime(*platform::FileTimeToLocal(*creation)) + u"\r\n";
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    // A path that can't be read gives "unknown" for both times, so the question can still be
    // shown.
    EXPECT_EQ(CurrentTimesText(temp.Path("missing"), 0),
              u"作成日時 = 不明\r\n更新日時 = 不明\r\n\r\n");
}

TEST_F(TimestampEngine, SingleChangeOfFolderAndItsFailures) {
    temp.Create({"sub/inner.txt"});
    SetBaseline();
    EXPECT_EQ(ApplyTimestamps(Single("sub/"), host, host).Changed, 1);
    // Changing a folder as a single object must leave the file inside it alone.
    EXPECT_EQ(Changed(), (std::set<std::string>{"sub"}));

    TimestampRequest noFolderFlag = Single("sub/inner.txt");
    noFolderFlag.Target = temp.Path("sub/");
    noFolderFlag.OpenFlags = 0;
    // The first change moved sub off the baseline, so it is set again before checking that the
    // failing requests change nothing.
    SetBaseline();
    EXPECT_EQ(ApplyTimestamps(noFolderFlag, host, host).Failed, 1);
    EXPECT_EQ(ApplyTimestamps(Single("gone.txt"), host, host).Failed, 1);
    EXPECT_TRUE(Changed().empty());
    // A failed single change shows no message itself; it is reported through the result, which
    // lets a caller add up several before speaking.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TimestampEngine, InvalidPickedValueChangesNothing) {
    temp.Create({"a.txt"});
    SetBaseline();
    const TimestampResult result =
        ApplyTimestamps(Single("a.txt", {2024, 2, 30, 0, 0, 0}), host, host);
    // There is no 30 February, so the value is refused before a.txt is counted: nothing matched
    // and nothing failed. The engine shows the error itself.
    EXPECT_EQ(result.Status, RunStatus::NothingFound);
    EXPECT_EQ(result.Matched(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              (MessageBoxRequest{u"指定された日時が正しくありません。", MessageButtons::Ok,
                                 MessageIcon::Error, DefaultButton::First}));
    EXPECT_TRUE(Changed().empty());
}

TEST_F(TimestampEngine, ProgressIsThrottledByTheClock) {
    temp.Create({"a", "b", "c", "d", "e"});
    using Clock = std::chrono::steady_clock;
    struct Case {
        std::chrono::seconds step;
        std::vector<std::pair<int, int>> reports;
    };
    // With a clock that stands still the 250 ms never pass, and only the first and last reports
    // appear. With one second per look the interval has always passed, so each of the five files
    // is reported.
    const Case cases[] = {
        {std::chrono::seconds(0), {{0, 5}, {5, 5}}},
        {std::chrono::seconds(1), {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    };
    for (const auto& c : cases) {
        // The throttle's clock moves on by the step at each look.
        class Progress : public RunControl {
        public:
            explicit Progress(std::chrono::seconds step) : step_(step) {}
            std::vector<std::pair<int, int>> reports;

        protected:
            void ShowProgress(std::int64_t done, std::int64_t total) override {
                reports.emplace_back(static_cast<int>(done), static_cast<int>(total));
            }
            // Reading the clock is what advances it, which makes the throttle repeatable without
            // waiting. The member is mutable because the overridden function is const.
            Clock::time_point Now() const override { return now_ += step_; }
            std::chrono::milliseconds ProgressInterval() const override {
                return std::chrono::milliseconds(250);
            }

        private:
            std::chrono::seconds step_;
            mutable Clock::time_point now_{};
        } progress(c.step);
        ApplyTimestamps(Batch(false, false), host, progress);
        const std::vector<std::pair<int, int>>& reports = progress.reports;
        EXPECT_EQ(reports, c.reports) << c.step.count();
    }
}

TEST(TimestampTexts, ProgressCaption) {
    // The caption groups digits in thousands, unlike the result messages, which write 1234 without
    // a separator.
    EXPECT_EQ(TimestampProgressCaption(1234, 50000), u"日時を変更中・・・ 1,234／50,000");
    EXPECT_EQ(TimestampProgressCaption(0, 7), u"日時を変更中・・・ 0／7");
}

TEST(TimestampTexts, ResultMessages) {
    struct Case {
        std::int32_t changed, failed;
        bool single;
        const char16_t* text;
        MessageIcon icon;
    };
    // A failed single change gets the Error icon, while a batch with failures gets Warning even if
    // no file was changed. In that last case the text says how many files matched.
    const Case cases[] = {
        {1, 0, true, u"変更しました。", MessageIcon::Information},
        {0, 1, true, u"変更することが出来ませんでした。", MessageIcon::Error},
        {3, 0, false, u"3件のファイルを変更しました。", MessageIcon::Information},
        {2, 1, false, u"2件のファイルを変更しましたが、\r\n1件のファイルを変更出来ませんでした。",
         MessageIcon::Warning},
        {0, 4, false, u"4件のファイルが該当しましたが、\r\n変更することが出来ませんでした。",
         MessageIcon::Warning},
    };
    for (const auto& c : cases) {
        TimestampResult result;
        result.Changed = c.changed;
        result.Failed = c.failed;
        const auto message = TimestampResultMessage(result, c.single);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(*message,
                  (MessageBoxRequest{c.text, MessageButtons::Ok, c.icon, DefaultButton::First}));
    }
    // An empty result, with nothing changed and nothing failed, has no message.
    EXPECT_FALSE(TimestampResultMessage({}, true).has_value());
}

// A volume that could not keep the picked time: what it would keep, and what changed.
TEST(TimestampTexts, NotStoredMessages) {
    // The texts contain local times, and a plain TEST doesn't run the fixture's SetUp(), so the
    // zone is pinned here.
    rivenor::testing::PinBerlinTimeZone();
    const std::u16string head = u"指定された日時はこのドライブでは記録出来ません。\r\n";
    const std::u16string hint =
        u"（2500/06/15 12:00:00 は 2446/05/11 00:38:55 として記録されます。）\r\n";
    const struct {
        std::int32_t changed;
        bool restored, known;
        std::u16string text;
    } cases[] = {
        {0, true, true, head + hint + u"ファイルの日時は変更していません。"},
        {5, true, true, head + hint + u"5件のファイルを変更した所で中止しました。"},
        {0, false, true, head + hint + u"1件のファイルの日時を元に戻せませんでした。"},
        {2, false, true,
         head + hint + u"2件のファイルを変更した所で中止しました。\r\n" +
             u"1件のファイルの日時を元に戻せませんでした。"},
        {0, true, false, head + u"ファイルの日時は変更していません。"},
    };
    // Failed is 1 for the file that stopped the run, yet the text doesn't list it as an ordinary
    // failure. Without the two times the hint is dropped, and a file that couldn't be put back
    // adds a line of its own.
    for (const auto& c : cases) {
        TimestampResult result;
        result.Changed = c.changed;
        result.Failed = 1;
        result.NotStored = true;
        result.Restored = c.restored;
        if (c.known) {
            result.Picked = FileTimeFromUnix(16739517600);                 // 2500-06-15 10:00 UTC
            // The difference is 15032385535, which is 22:38:55 UTC on 10 May 2446 and therefore
            // 00:38:55 on 11 May in Berlin, as the hint shows.
            result.StoredAs = FileTimeFromUnix(17179869183 - 2147483648);  // ext4's last second
        }
        // The wording and icon must be the same for a single change and a batch.
        for (const bool single : {true, false}) {
            EXPECT_EQ(TimestampResultMessage(result, single),
                      (MessageBoxRequest{c.text, MessageButtons::Ok, MessageIcon::Error,
                                         DefaultButton::First}));
        }
    }
    // Several single changes: the one that stopped them decides the message.
    TimestampResult sum;
    sum += TimestampResult{2, 0};
    TimestampResult stopped;
    stopped.Failed = 1;
    stopped.NotStored = true;
    // Adding must carry NotStored over into the sum; otherwise the message would be the usual one
    // for two changed files and one failure. No times are set, so there is no hint.
    sum += stopped;
    EXPECT_EQ(TimestampResultMessage(sum, false)->text,
              head + u"2件のファイルを変更した所で中止しました。");
}

// The individual change over several files adds the results up.
TEST(TimestampTexts, ResultsAddUp) {
    // Starting from an empty result, 1 + 0 + 1 files are changed and 0 + 1 + 0 failed, so three
    // separate outcomes read like one batch.
    TimestampResult sum;
    sum += TimestampResult{1, 0};
    sum += TimestampResult{0, 1};
    sum += TimestampResult{1, 0};
    EXPECT_EQ(TimestampResultMessage(sum, false)->text,
              u"2件のファイルを変更しましたが、\r\n1件のファイルを変更出来ませんでした。");
}

}  // namespace
}  // namespace rivenor
