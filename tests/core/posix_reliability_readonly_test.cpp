// Folders and files that refuse changes. The tests run as root, where permissions stop
// nothing, so the immutable attribute (chattr +i) does it; where the file system has no
// such attribute (tmpfs, overlay) the tests skip.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/file_times.h"
#include "reliability_fixture.h"
#include "rename/rename_preview.h"
#include "rename_test_fixture.h"
#include "settings/settings.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

// Makes a file or folder immutable for one scope. Declared after the folder it lies in,
// so the attribute is gone before the folder is removed.
class Immutable {
public:
    explicit Immutable(const std::filesystem::path& path) : path_(path.string()) {
        // The exit status alone decides whether the lock counts as made. The command's error
        // output is dropped, because a failure here is an expected outcome that leads to a skipped
        // test.
        made_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() {
        // The attribute is cleared only when this object set it. While it stays set, even root
        // cannot remove a locked file or the entries of a locked folder.
        if (made_) std::system(("chattr -i '" + path_ + "'").c_str());
    }
    // A copy would clear the attribute at the end of its own scope, while the first object still
    // counts on it.
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool made() const { return made_; }

private:
    std::string path_;
    bool made_ = false;
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in the test body. It
// ends the whole test, with the remaining cases of its table, not just the current round.
#define SKIP_UNLESS_MADE(immutable) \
    if (!(immutable).made()) GTEST_SKIP() << "chattr +i is not available on this file system"

// The preview foresees each of these: the renames that will fail, or the run's refusal in
// place of its count.
TEST_F(RenameTest, RunsInAFolderThatRefusesChangesRenameNothing) {
    struct Case {
        const char* what;
        std::int16_t rule;
        std::int16_t writeLog;
        bool oldLog;
        RunStatus status;
        std::u16string lastMessage;  // with the folder's path in front when it starts with " "
        // Rows that leave this out lock the folder itself, which then refuses to create, delete or
        // rename entries.
        bool logOnly = false;        // the old log refuses changes, the folder takes them
    } cases[] = {
        {"replace", 0, 0, false, RunStatus::Done,
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"add", 1, 0, false, RunStatus::Done,
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"renumber", 2, 0, false, RunStatus::Done,
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"reverse", 3, 0, false, RunStatus::Done,
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"delete part", 4, 0, false, RunStatus::Done,
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"log cannot be created", 1, 1, false, RunStatus::Stopped,
         u"Rivenor.log が開けないため、処理は行いません。"},
        {"old log cannot be deleted", 1, 1, true, RunStatus::Stopped,
         u"Rivenor.log が削除出来ないため、処理は行いません。"},
        {"old log cannot be deleted, no new log", 1, 0, true, RunStatus::Stopped,
         u"Rivenor.log が削除出来ないため、処理は行いません。"},
        {"an immutable old log in a folder that takes changes", 1, 1, true, RunStatus::Stopped,
         u"Rivenor.log が削除出来ないため、処理は行いません。", true},
        {"an immutable old log, no new log", 1, 0, true, RunStatus::Stopped,
         u"Rivenor.log が削除出来ないため、処理は行いません。", true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // Both names contain "a", which serves as target text and as text to delete, so the count
        // of 2 in the messages fits each of the rules.
        folder.Create({"ab.txt", "xa.txt"});
        if (c.oldLog) folder.WriteFile("Rivenor.log", "old log");
        // Taken once the old log is written, so the comparison after the run covers the log's
        // content as well.
        const Files before = folder.Snapshot();
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = u"a";
        options.ReplacementText = u"b";
        options.DeleteText = u"a";
        options.ExtensionFilter = u"txt";
        options.WriteLog = c.writeLog == 1;
        host = {};
        // The lock comes last in the preparation, since an immutable folder would not take the
        // files created above.
        const Immutable locked(c.logOnly ? folder.path() / "Rivenor.log" : folder.path());
        SKIP_UNLESS_MADE(locked);

        RenameOptions previewOptions = options;
        RenamePreview preview;
        // The preview returns Done even where the run will be stopped. The foreseen refusal is
        // found in preview.Refusal, not in the status.
        ASSERT_EQ(PreviewRename(previewOptions, host, preview), RunStatus::Done) << c.what;
        // This has to be checked before the run, which reports to the same host and adds its own
        // message.
        EXPECT_TRUE(host.messages.empty()) << c.what;
        RenameReport real;
        EXPECT_EQ(RunRename(options, host, &real), c.status) << c.what;
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
        // The status decides how the expected text is built: a stopped run gives an error with the
        // folder's path in front of lastMessage, a finished one an information message with
        // lastMessage alone.
        const bool error = c.status != RunStatus::Done;
        EXPECT_EQ(host.LastMessage(),
                  error ? Error(folder.Folder() + c.lastMessage) : Info(c.lastMessage))
            << c.what;
        if (error) {
            EXPECT_EQ(preview.Refusal, folder.Folder() + c.lastMessage) << c.what;
        } else {
            EXPECT_TRUE(preview.Refusal.empty()) << c.what;
            // A run in which each rename fails still ends as Done, so its report must match the
            // foreseen one outcome by outcome.
            EXPECT_EQ(preview.Report, real) << c.what;
            EXPECT_EQ(PreviewSummaryLines(CountOutcomes(preview.Report)),
                      std::vector<std::u16string>{u"2件のファイルは変換出来ません。"})
                << c.what;
        }
    }
}

TEST_F(NameListWriterTest, ListIntoAFolderThatRefusesChangesKeepsTheOldList) {
    dir.Create({"a.txt", "B/"});
    // Both rounds share the output folder, so the round without an old list has to come first. The
    // lock of the first round ends with its scope, which lets the second one write list.txt.
    for (const bool oldList : {false, true}) {
        if (oldList) out.WriteFile("list.txt", "old list\r\n");
        const Files before = out.Snapshot();
        host.script = {};
        const Immutable locked(out.path());
        SKIP_UNLESS_MADE(locked);

        EXPECT_EQ(Run(Request(1, 1, 2)), RunStatus::Failed) << oldList;
        EXPECT_EQ(out.Snapshot(), before) << oldList;
        EXPECT_TRUE(HiddenEntries(out).empty()) << oldList;
        // Err=1 is EPERM, the error Linux gives for a change in an immutable folder.
        EXPECT_EQ(host.script.LastMessage(),
                  (MessageBoxRequest{u"ファイルの書き込みを失敗しました Err=1", MessageButtons::Ok,
                                     MessageIcon::Error, DefaultButton::First}))
            << oldList;
        // An existing list brings one more message, shown before the error that is checked above.
        EXPECT_EQ(host.script.messages.size(), oldList ? 2u : 1u) << oldList;
    }
}

TEST(SettingsRefusingChanges, SaveFailsAndTheOldFileStays) {
    // The hand-written comment line is part of the old content, so a save that rewrote the file
    // without it would be noticed.
    const std::string old = "[MainForm]\r\nSwitch=1\r\n; mine\r\n";
    const struct {
        const char* what;
        bool file;     // a settings file exists
        bool lockDir;  // the folder is immutable, else the file is
    } cases[] = {
        {"folder, no file yet", false, true},
        {"folder, with its file", true, true},
        {"the file itself", true, false},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        if (c.file) dir.WriteFile("Rivenor.ini", old);
        const std::u16string path = dir.Path("Rivenor.ini");
        const Settings atLoad = LoadSettings(path);
        // SaveSettings gets both the loaded and the current state. The new history entry makes
        // them differ, so there is a change to save.
        Settings current = atLoad;
        current.Log_Output = 0;
        current.WriteHistory[0] = u"2024/01/02 (火) 3:04:05";
        const Immutable locked(c.lockDir ? dir.path() : dir.path() / "Rivenor.ini");
        SKIP_UNLESS_MADE(locked);

        // With only the file locked, the folder still takes new entries, yet the save must fail
        // with the same error. The check for hidden entries below shows that such an attempt
        // leaves nothing behind.
        EXPECT_EQ(SaveSettings(path, atLoad, current).error, EPERM) << c.what;
        EXPECT_EQ(dir.Exists("Rivenor.ini"), c.file) << c.what;
        if (c.file) {
            EXPECT_EQ(dir.ReadFile("Rivenor.ini"), old) << c.what;
        }
        EXPECT_TRUE(HiddenEntries(dir).empty()) << c.what;
        EXPECT_EQ(LoadSettings(path), atLoad) << c.what;
    }
}

// Answers OK to each message and keeps it, so a batch runs without anyone at the screen.
class NoMessages : public TimestampHost {
public:
    std::vector<MessageBoxRequest> messages;
    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
};

// An immutable folder refuses new times for itself; the files in it are not protected by
// that and change like any other.
TEST(TimestampsRefusingChanges, AnImmutableFolderCountsAsFailedAndItsFilesChange) {
    TempFolder dir;
    dir.Create({"a.txt", "locked/b.txt", "open/c.txt"});
    const platform::FileTime old = platform::FileTimeFromUnix(978307200);
    // Creating an entry gives it, and the folder it lies in, the current time. All five therefore
    // get the same old time once the tree is complete, and before the lock, which would refuse it
    // for "locked".
    for (const char* path : {"a.txt", "locked", "locked/b.txt", "open", "open/c.txt"}) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(
            handle.Open(dir.Path(path), platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag)
                .ok());
        ASSERT_TRUE(handle.Set({std::nullopt, old, old}).ok());
    }
    const Immutable locked(dir.path() / "locked");
    SKIP_UNLESS_MADE(locked);

    TimestampRequest request;
    request.Target = dir.Folder();
    request.SetLastWrite = true;
    request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
    request.IncludeFolders = true;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    NoMessages host;
    const TimestampResult result = ApplyTimestamps(request, host);

    // The four are a.txt, locked/b.txt, open and open/c.txt, and the one failure is the folder
    // "locked". The chosen folder itself is not counted.
    EXPECT_EQ(result.Changed, 4);
    EXPECT_EQ(result.Failed, 1);
    // The counts do not tell which entry failed, so the times are read back and the paths that
    // still have the old one are collected.
    std::set<std::string> unchanged;
    for (const char* path : {"a.txt", "locked", "locked/b.txt", "open", "open/c.txt"}) {
        platform::FileTimes times;
        ASSERT_TRUE(platform::ReadFileTimes(dir.Path(path), platform::kOpenFolderFlag, times).ok());
        if (times.lastWrite == old) unchanged.insert(path);
    }
    EXPECT_EQ(unchanged, std::set<std::string>{"locked"});
}

}  // namespace
}  // namespace rivenor::testing
