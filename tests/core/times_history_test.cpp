// Timestamp batches in the folder's history: taken back and carried out again in turn with
// the rename runs around them, each object found again by who it is, every batch kept in
// its own journal, and all of it read from the store alone (as after a restart).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"
#include "support/time_zone.h"
#include "timestamp/times_journal.h"
#include "timestamp/times_undo.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;
using platform::ChangeState;
using platform::FileTime;

// Lies far from the July and May times below, so a file put back to it cannot be confused with one
// that still carries a batch's time.
constexpr FileTime kOld = platform::FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
// Local clock values, as the picker gives them; the tests convert them with LocalToFileTime before
// comparing them with file times.
constexpr platform::LocalDateTime kJulyNoon{2024, 7, 15, 12, 0, 0};
constexpr platform::LocalDateTime kMayMorning{2025, 5, 1, 8, 30, 0};

// Lets timestamp batches speak through the same scripted host as the rename runs, so the questions
// and messages of both end up in one list in the order they were shown.
class TimesHost : public TimestampHost {
public:
    explicit TimesHost(ScriptedHost& host) : host_(host) {}
    int ShowMessage(const MessageBoxRequest& request) override {
        return host_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { host_.SetFocus(request); }

private:
    // Only a reference is held: the scripted host must outlive this adapter, which Batch creates
    // anew for each call.
    ScriptedHost& host_;
};

class TimesHistoryTest : public RenameTest {
protected:
    // The base sets up the folder and the host first. Registering makes timestamp batches
    // steppable from the history; without it StepHistory would have no stepper for changes of that
    // kind.
    void SetUp() override {
        RenameTest::SetUp();
        PinBerlinTimeZone();
        RegisterTimesHistory();
    }
    void TearDown() override {
        // The stepper is registered process-wide, so it is taken out again before the base cleans
        // up and does not stay behind for the next test.
        platform::SetChangeStepper(platform::ChangeKind::Times, nullptr);
        RenameTest::TearDown();
    }

    // The folder flag lets the helper open folders as well as files. The creation time is passed
    // empty and so stays as it was.
    void SetOld(const std::string& name) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(
            handle.Open(dir.Path(name), platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag)
                .ok());
        ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
    }
    FileTime Written(const std::string& name) const {
        platform::FileTimes times;
        EXPECT_TRUE(platform::ReadFileTimes(dir.Path(name), platform::kOpenFolderFlag, times).ok());
        return times.lastWrite;
    }
    // Puts the text in front of the names of the txt files: a.txt becomes 1a.txt with "1", and
    // then 21a.txt with "2". The names thus show which runs are in effect.
    RunStatus RunAdding(const std::u16string& text) {
        RenameOptions options = Options(1);
        options.TargetText = text;
        options.ExtensionFilter = u"txt";
        return Run(options);
    }
    // Sets only the last write time of what is directly in the folder. The batch enters the
    // history by itself, as the state strings of the tests show.
    RunStatus Batch(const platform::LocalDateTime& when) {
        TimestampRequest request;
        request.Target = dir.Folder();
        request.SetLastWrite = true;
        request.LastWriteLocal = when;
        request.OpenFlags = platform::kOpenFolderFlag;
        TimesHost timesHost(host);
        return ApplyTimestamps(request, timesHost).Status;
    }
    // Takes the same step as the menu, which picks the change to act on from the history, be it a
    // rename run or a timestamp batch.
    RunStatus Step(HistoryStep step) {
        return StepHistory(dir.Folder(), step, host, nullptr, Unwatched());
    }
    // Gives one letter per change, the oldest first: D for done, U for undone and P for any other
    // state. DDU means that the newest of three changes has been taken back.
    std::string States() const {
        std::string states;
        for (const platform::Change& change : platform::ReadChanges(dir.Folder()))
            states += change.State == ChangeState::Done     ? 'D'
                      : change.State == ChangeState::Undone ? 'U'
                                                            : 'P';
        return states;
    }
};

TEST_F(TimesHistoryTest, BatchesGoBackAndForthInTurnWithTheRunsAroundThem) {
    dir.Create({"a.txt", "b.txt"});
    SetOld("a.txt");
    SetOld("b.txt");
    const FileTime july = *platform::LocalToFileTime(kJulyNoon);
    struct Case {
        const char* what;
        // Held as a function so that the step runs in the loop below and not while the table is
        // being built.
        std::function<RunStatus()> step;
        std::vector<std::string> names;
        FileTime written;
        std::string states;
        std::u16string message;  // the last one shown
    } cases[] = {
        {"run 1", [&] { return RunAdding(u"1"); }, {"1a.txt", "1b.txt"}, kOld, "D", {}},
        {"batch", [&] { return Batch(kJulyNoon); }, {"1a.txt", "1b.txt"}, july, "DD", {}},
        {"run 2", [&] { return RunAdding(u"2"); }, {"21a.txt", "21b.txt"}, july, "DDD", {}},
        {"undo run 2",
         [&] { return Step(HistoryStep::Undo); },
         {"1a.txt", "1b.txt"},
         july,
         "DDU",
         u"2件の変換を元に戻しました。"},
        {"undo the batch",
         [&] { return Step(HistoryStep::Undo); },
         {"1a.txt", "1b.txt"},
         kOld,
         "DUU",
         u"2件のファイルの日時を元に戻しました。"},
        {"undo run 1",
         [&] { return Step(HistoryStep::Undo); },
         {"a.txt", "b.txt"},
         kOld,
         "UUU",
         u"2件の変換を元に戻しました。"},
        {"redo run 1",
         [&] { return Step(HistoryStep::Redo); },
         {"1a.txt", "1b.txt"},
         kOld,
         "DUU",
         u"2件の変換をやり直しました。"},
        {"redo the batch",
         [&] { return Step(HistoryStep::Redo); },
         {"1a.txt", "1b.txt"},
         july,
         "DDU",
         u"2件のファイルの日時の変更をやり直しました。"},
        {"redo run 2",
         [&] { return Step(HistoryStep::Redo); },
         {"21a.txt", "21b.txt"},
         july,
         "DDD",
         u"2件の変換をやり直しました。"},
    };
    // The rows form one sequence, each starting from the folder and history the row before left.
    // Undo takes the newest change still done, giving DDU, DUU, UUU; redo takes the oldest undone
    // one, giving DUU, DDU, DDD.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded messages, so the last message checked below belongs to this step.
        host = {};
        // Stops at the first failing row, because the later ones would start from the wrong state.
        // The names are asserted too, since the times are then read through them.
        ASSERT_EQ(c.step(), RunStatus::Done);
        ASSERT_EQ(dir.Names(), c.names);
        EXPECT_EQ(Written(c.names[0]), c.written);
        EXPECT_EQ(Written(c.names[1]), c.written);
        EXPECT_EQ(States(), c.states);
        // The first three rows are not undo or redo steps and expect no particular message.
        if (!c.message.empty()) {
            ASSERT_FALSE(host.messages.empty());
            EXPECT_EQ(host.LastMessage().text, c.message);
        }
    }
    // The undo's and the redo's questions say what they take.
    host = {};
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    // Each undo shows a question and then a result, so two of them make four messages. Index 2 is
    // the second undo's question, the one about the batch; the first undo took run 2.
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[2].text, u"'" + dir.Folder() +
                                         u"' フォルダで最後に行った2件の日時の変更を\r\n\r\n"
                                         u"元に戻してよろしいですか?");
    host = {};
    // Run 1 is still done at this point, so the oldest undone change, and the one redone, is the
    // batch.
    ASSERT_EQ(Step(HistoryStep::Redo), RunStatus::Done);
    EXPECT_EQ(host.messages[0].text, u"'" + dir.Folder() +
                                         u"' フォルダで元に戻した2件の日時の変更を\r\n\r\n"
                                         u"やり直してよろしいですか?");
}

// Each batch keeps its own journal, so the older one can be taken back after the newer;
// nothing but the store is read, as after the program was started again. A file replaced
// since is skipped and counted, by the undo and by the redo, and never written.
TEST_F(TimesHistoryTest, OlderBatchesStayUndoableAndReplacedFilesAreNeverWritten) {
    dir.Create({"a.txt", "b.txt", "c.txt"});
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) SetOld(name);
    const FileTime july = *platform::LocalToFileTime(kJulyNoon);
    const FileTime may = *platform::LocalToFileTime(kMayMorning);
    ASSERT_EQ(Batch(kJulyNoon), RunStatus::Done);
    // The second batch finds the files at the July time, so its journal has to remember July as
    // the old value, not the first baseline.
    ASSERT_EQ(Batch(kMayMorning), RunStatus::Done);

    // Started again: the history and the journals are all there is.
    platform::SetChangeStepper(platform::ChangeKind::Times, nullptr);
    RegisterTimesHistory();
    const std::vector<platform::Change> changes = platform::ReadChanges(dir.Folder());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Kind, platform::ChangeKind::Times);
    EXPECT_EQ(changes[0].What,
              u"タイムスタンプの変更: 指定した日時（更新日時 2024/07/15 12:00:00）");
    EXPECT_EQ(changes[1].What,
              u"タイムスタンプの変更: 指定した日時（更新日時 2025/05/01 08:30:00）");
    EXPECT_EQ(changes[1].Objects, 3);
    // This is the time at which the batch was recorded, kept apart from the time it wrote to the
    // files.
    EXPECT_EQ(changes[1].When, (platform::LocalDateTime{2024, 3, 1, 9, 5, 42}));
    EXPECT_NE(changes[0].Journal, changes[1].Journal);
    const std::vector<TimesChangeLine> lines = TimesOfChange(dir.Folder(), changes[1].Journal);
    std::vector<std::u16string> texts;
    for (const TimesChangeLine& line : lines) texts.push_back(TimesChangeLineText(line));
    // Sorted because the order of the lines in the journal is no part of what is checked.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::u16string>{
                         u"a.txt: 更新日時 2024/07/15 12:00:00 → 2025/05/01 08:30:00",
                         u"b.txt: 更新日時 2024/07/15 12:00:00 → 2025/05/01 08:30:00",
                         u"c.txt: 更新日時 2024/07/15 12:00:00 → 2025/05/01 08:30:00"}));

    // Another file takes b.txt's name between the batch and its undo.
    fs::remove(dir.path() / "b.txt");
    // A file system may give a new file the inode number of the one just removed, so the different
    // length is a second sign that it is another file.
    dir.WriteFile("b.txt", "another file, longer than the one before");
    // Read after the replacement and before the undo: the later checks show that none of the
    // following steps writes to the new file.
    const FileTime replaced = Written("b.txt");
    host = {};
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    EXPECT_EQ(host.LastMessage().text,
              u"2件のファイルの日時を元に戻しました。\r\n"
              u"1件のファイルは変更後に削除または置き換えられたため、元に戻しませんでした。");
    EXPECT_EQ(host.LastMessage().icon, MessageIcon::Warning);
    // The first undo takes the May batch, which brings the file back to July; only the second one
    // reaches the baseline.
    EXPECT_EQ(Written("a.txt"), july);
    EXPECT_EQ(Written("b.txt"), replaced);
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    EXPECT_EQ(Written("a.txt"), kOld);
    EXPECT_EQ(Written("c.txt"), kOld);
    EXPECT_EQ(Written("b.txt"), replaced);
    EXPECT_EQ(States(), "UU");
    EXPECT_FALSE(HasTimesUndo(dir.Folder()));

    host = {};
    ASSERT_EQ(Step(HistoryStep::Redo), RunStatus::Done);
    EXPECT_EQ(host.LastMessage().text,
              u"2件のファイルの日時の変更をやり直しました。\r\n"
              u"1件のファイルは元に戻した後に削除または置き換えられたため、やり直しませんでした。");
    // Redo begins with the older batch, so the file passes through July again before the next redo
    // brings May.
    EXPECT_EQ(Written("a.txt"), july);
    EXPECT_EQ(Written("b.txt"), replaced);
    ASSERT_EQ(Step(HistoryStep::Redo), RunStatus::Done);
    EXPECT_EQ(Written("c.txt"), may);
    EXPECT_EQ(States(), "DD");
    // The timestamp page's 元に戻す takes the newest batch, as the menu does.
    host = {};
    ASSERT_TRUE(HasTimesUndo(dir.Folder()));
    EXPECT_EQ(UndoTimestampBatch(dir.Folder(), platform::kOpenFolderFlag, host), RunStatus::Done);
    EXPECT_EQ(Written("c.txt"), july);
    EXPECT_EQ(States(), "DU");
}

// The page's 元に戻す takes only a batch that is the newest change: a run after it goes
// back first, through the menu.
TEST_F(TimesHistoryTest, ThePagesUndoLeavesABatchARunCameAfter) {
    dir.Create({"a.txt"});
    SetOld("a.txt");
    ASSERT_EQ(Batch(kJulyNoon), RunStatus::Done);
    ASSERT_EQ(RunAdding(u"1"), RunStatus::Done);
    // The batch is still done and has its journal, but the rename run is now the newest change,
    // and that alone makes the answer false.
    EXPECT_FALSE(HasTimesUndo(dir.Folder()));
    host = {};
    EXPECT_EQ(UndoTimestampBatch(dir.Folder(), platform::kOpenFolderFlag, host),
              RunStatus::NothingFound);
    EXPECT_EQ(host.LastMessage().text, u"元に戻せる日時の変更はありません。");
    // Neither change was touched: the refused undo did not reach past the run to the batch below
    // it.
    EXPECT_EQ(States(), "DD");
}

// A batch whose journal was cut short can never be taken back: the undo forgets it and
// takes the change before it.
TEST_F(TimesHistoryTest, ABatchWithAJournalCutShortGivesWayToTheChangeBeforeIt) {
    dir.Create({"a.txt"});
    SetOld("a.txt");
    ASSERT_EQ(RunAdding(u"1"), RunStatus::Done);
    ASSERT_EQ(Batch(kJulyNoon), RunStatus::Done);
    const std::u16string journal = platform::ReadChanges(dir.Folder()).back().Journal;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(journal, bytes).ok());
    // Drops everything from the last E line on. A journal without that line counts as incomplete,
    // even though the lines before it are intact.
    ASSERT_TRUE(platform::ReplaceFileContents(journal, bytes.substr(0, bytes.rfind("E\r\n"))).ok());
    host = {};
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    // A single step both drops the batch and undoes the rename, so the message speaks of one
    // conversion and not of times.
    EXPECT_EQ(host.LastMessage().text, u"1件の変換を元に戻しました。");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
    // One letter is left: the batch has been removed from the history altogether, not marked as
    // undone.
    EXPECT_EQ(States(), "U");
}

}  // namespace
}  // namespace rivenor::testing
