// The history of a folder's changes: runs, undos and redos in any order, each file found
// again by who it is, the limits of the store, a store that cannot be written, and the
// log told of every undo and redo.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/change_history.h"
#include "rename/rename_journal.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using platform::ChangeState;

// Fixture for the history tests. The helpers keep no state of their own: States and NumberOf read
// the stored history anew at each call, so they show what is on disk and not what a test believes.
class HistoryTest : public RenameTest {
protected:
    // The limits apply to the whole process. Putting the defaults back keeps the tiny limits of
    // one test from dropping changes in the next.
    void TearDown() override {
        platform::SetChangeLimits({});
        RenameTest::TearDown();
    }
    // A run that puts `text` in front of every name.
    RunStatus RunAdding(const std::u16string& text, bool log = false) {
        RenameOptions options = Options(1);
        options.TargetText = text;
        // Keeps the run away from other files in the folder, above all the log it may write there.
        // The filter also shows in the description stored with the change.
        options.ExtensionFilter = u"txt";
        options.WriteLog = log;
        return Run(options);
    }
    // Takes one change back or does one again, and gives NothingFound when there is none in that
    // direction.
    RunStatus Step(HistoryStep step) {
        return StepHistory(dir.Folder(), step, host, nullptr, Unwatched());
    }
    // The states of the folder's changes, oldest first: D done, U undone, P partly undone.
    std::string States() const {
        // "DDUUU" reads as five changes of which the last three are undone: an undo takes the
        // second next, a redo the third.
        std::string states;
        for (const platform::Change& change : platform::ReadChanges(dir.Folder()))
            states += change.State == ChangeState::Done     ? 'D'
                      : change.State == ChangeState::Undone ? 'U'
                                                            : 'P';
        return states;
    }
    // Numbers stay with their changes while positions shift as old ones are dropped, so UndoBackTo
    // needs the number and not the index. An index past the end throws and fails the test.
    std::uint64_t NumberOf(std::size_t index) const {
        return platform::ReadChanges(dir.Folder()).at(index).Number;
    }
};

// One long story and not separate cases: each step starts from the files and history the step
// before it left, so rows can't be reordered or removed alone.
TEST_F(HistoryTest, RunsUndosAndRedosInAnyOrderKeepEveryFileAndState) {
    dir.Create({"a.txt", "b.txt"});
    struct Case {
        const char* what;
        // Called only when its turn comes, because NumberOf has to read the history as it is then;
        // when the table is built there are no changes yet.
        std::function<RunStatus()> step;
        RunStatus status;
        std::vector<std::string> names;
        std::string states;
    } cases[] = {
        {"run 1", [&] { return RunAdding(u"1"); }, RunStatus::Done, {"1a.txt", "1b.txt"}, "D"},
        {"run 2", [&] { return RunAdding(u"2"); }, RunStatus::Done, {"21a.txt", "21b.txt"}, "DD"},
        {"run 3",
         [&] { return RunAdding(u"3"); },
         RunStatus::Done,
         {"321a.txt", "321b.txt"},
         "DDD"},
        {"run 4",
         [&] { return RunAdding(u"4"); },
         RunStatus::Done,
         {"4321a.txt", "4321b.txt"},
         "DDDD"},
        {"run 5",
         [&] { return RunAdding(u"5"); },
         RunStatus::Done,
         {"54321a.txt", "54321b.txt"},
         "DDDDD"},
        {"undo back to the second",
         [&] { return UndoBackTo(dir.Folder(), NumberOf(1), host); },
         RunStatus::Done,
         {"1a.txt", "1b.txt"},
         "DUUUU"},
        {"redo",
         [&] { return Step(HistoryStep::Redo); },
         RunStatus::Done,
         {"21a.txt", "21b.txt"},
         "DDUUU"},
        {"redo again",
         [&] { return Step(HistoryStep::Redo); },
         RunStatus::Done,
         {"321a.txt", "321b.txt"},
         "DDDUU"},
        {"undo",
         [&] { return Step(HistoryStep::Undo); },
         RunStatus::Done,
         {"21a.txt", "21b.txt"},
         "DDUUU"},
        {"a new run drops the undone",
         [&] { return RunAdding(u"x"); },
         RunStatus::Done,
         {"x21a.txt", "x21b.txt"},
         "DDD"},
        {"nothing to redo",
         [&] { return Step(HistoryStep::Redo); },
         RunStatus::NothingFound,
         {"x21a.txt", "x21b.txt"},
         "DDD"},
        {"undo everything",
         [&] { return UndoBackTo(dir.Folder(), NumberOf(0), host); },
         RunStatus::Done,
         {"a.txt", "b.txt"},
         "UUU"},
        {"nothing to undo",
         [&] { return Step(HistoryStep::Undo); },
         RunStatus::NothingFound,
         {"a.txt", "b.txt"},
         "UUU"},
    };
    // Two rules show in the states. Undoing back to a change includes that change: from DDDDD,
    // going back to the second gives DUUUU. A new run drops whatever is undone: DDUUU loses its
    // last three and gains one, giving DDD.
    for (const Case& c : cases) {
        host = {};
        EXPECT_EQ(c.step(), c.status) << c.what;
        EXPECT_EQ(dir.Names(), c.names) << c.what;
        EXPECT_EQ(States(), c.states) << c.what;
        // One change still done is enough for an undo to be offered.
        EXPECT_EQ(HasUndo(dir.Folder()), c.states.find('D') != std::string::npos) << c.what;
        // In these steps the undone changes stand at the end, so the last letter tells whether a
        // redo is left. The string is never empty here, as the first step already makes a change.
        EXPECT_EQ(HasRedo(dir.Folder()), c.states.back() == 'U') << c.what;
    }
    // Contents went along with their files all the way.
    EXPECT_EQ(dir.ReadFile("a.txt"), "a.txt");
    EXPECT_EQ(dir.ReadFile("b.txt"), "b.txt");
}

// Both files are blocked, each in its own way: one because its new name is in use, the other
// because the file under the old name is no longer the one that was undone.
TEST_F(HistoryTest, RedoAsksThenSaysWhatItDidAndNeverOverwritesAFileReplacedSince) {
    dir.Create({"a.txt", "b.txt"});
    ASSERT_EQ(RunAdding(u"n"), RunStatus::Done);
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    // b.txt is another file now; n-a.txt's name is taken by someone else.
    dir.WriteFile("na.txt", "other");
    // Written under another name and then moved over b.txt, so that b.txt becomes a different
    // file. Writing into b.txt directly would change its contents but leave it the same file.
    dir.WriteFile("replacement", "new b");
    std::filesystem::rename(dir.path() / "replacement", dir.path() / "b.txt");
    host = {};
    // Done even though no file was renamed: the refusals reach the user through the warning, not
    // through the status.
    EXPECT_EQ(Step(HistoryStep::Redo), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), (std::map<std::string, std::string>{
                                  {"a.txt", "a.txt"}, {"b.txt", "new b"}, {"na.txt", "other"}}));
    const std::u16string f = dir.Folder();
    // The question counts one conversion, a.txt, since the replaced b.txt is no candidate any
    // more. The warning then lists both, each with its reason.
    EXPECT_EQ(
        host.messages,
        (std::vector{
            YesNo(u"'" + f + u"' フォルダで元に戻した1件の変換を\r\n\r\nやり直してよろしいですか?",
                  MessageIcon::Question),
            Warning(u"1件の変換をやり直せませんでした。\r\n"
                    u"1件のファイルは元に戻した後で削除または置き換えられたため、"
                    u"やり直しませんでした。\r\n\r\n"
                    u"次のファイルは変換後の名前になっていません。\r\n"
                    u"a.txt → na.txt（変換後の名前が使用中）\r\n"
                    u"b.txt → nb.txt（削除または置き換えられた）")}));
    // The change is neither done nor plainly undone after such a redo, although no file moved.
    EXPECT_EQ(States(), "P");
}

TEST_F(HistoryTest, LimitsDropTheOldestChangesAndJournals) {
    dir.Create({"a.txt"});
    // At most three changes; the limit on bytes is set so high that it plays no part yet.
    platform::SetChangeLimits({3, 1ull << 30});
    for (const char16_t* text : {u"1", u"2", u"3", u"4", u"5"})
        ASSERT_EQ(RunAdding(text), RunStatus::Done);
    std::vector<std::uint64_t> numbers;
    for (const platform::Change& change : platform::ReadChanges(dir.Folder()))
        numbers.push_back(change.Number);
    // Five runs with room for three leave the last three. Their numbers are kept, not counted
    // again from 1.
    EXPECT_EQ(numbers, (std::vector<std::uint64_t>{3, 4, 5}));
    // Counts the files in the store itself, as a change dropped from the list must take its
    // journal along.
    const auto journals = [&] {
        int count = 0;
        for (const std::string& name : data.Names("undo")) count += name.ends_with(".journal");
        return count;
    };
    EXPECT_EQ(journals(), 3);

    // Bytes in all: the newest journal stays whatever its size.
    platform::SetChangeLimits({50, 1});
    // One byte is less than any journal, so all but the journal of this run have to go.
    ASSERT_EQ(RunAdding(u"6"), RunStatus::Done);
    EXPECT_EQ(journals(), 1);
    EXPECT_EQ(platform::ReadChanges(dir.Folder()).size(), 1u);
    // Change 1 was dropped long ago. The undo takes back what is left after it, here only the
    // sixth run: 654321a.txt becomes 54321a.txt and goes no further.
    EXPECT_EQ(UndoBackTo(dir.Folder(), 1, host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"54321a.txt"}));
}

// The history has to be written before the first rename; otherwise a full disk would leave renamed
// files that nothing can undo.
TEST_F(HistoryTest, ARunWhoseHistoryCannotBeWrittenRenamesNothing) {
    dir.Create({"a.txt"});
    {
        // Acts as a full disk for one kind of call only, creating a file with ".history" in its
        // path; 0 lets every other call through. It ends with the block, so the checks below read
        // the store undisturbed.
        platform::ScopedFaultHook history([](platform::FsCall call, std::string_view path) {
            return call == platform::FsCall::CreateFile && path.find(".history") != path.npos
                       ? ENOSPC
                       : 0;
        });
        // The status is Done all the same. What tells the user is the warning checked below.
        EXPECT_EQ(RunAdding(u"n"), RunStatus::Done);
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(host.messages.back().icon, MessageIcon::Warning);
    // Journals that the list doesn't name are taken in on reading, so an empty result also means
    // the run left no journal behind.
    EXPECT_TRUE(platform::ReadChanges(dir.Folder()).empty());
}

TEST_F(HistoryTest, JournalsTheListDoesNotNameAreTakenInFirst) {
    dir.Create({"a.txt"});
    ASSERT_EQ(RunAdding(u"n"), RunStatus::Done);
    // A list lost to a power cut: the journal it was to name is taken in.
    const std::u16string base = platform::ChangeStoreBase(dir.Folder());
    ASSERT_TRUE(platform::DeleteFile(base + u".history"));
    // The list is gone, but the change is found again through its journal.
    ASSERT_EQ(platform::ReadChanges(dir.Folder()).size(), 1u);
    EXPECT_EQ(platform::ReadChanges(dir.Folder())[0].Journal, base + u".1.journal");
    // Writing an empty list leaves the journal file in place, which the rename that follows relies
    // on.
    ASSERT_TRUE(platform::WriteChanges(dir.Folder(), {}));
    // As that program left it: one journal, no history beside it.
    ASSERT_TRUE(platform::RenameNoReplace(base + u".1.journal", base + u".journal"));
    ASSERT_TRUE(platform::DeleteFile(base + u".history"));
    // The old journal must enter the history before the new run is added, or it would count as the
    // newer of the two and be undone first.
    ASSERT_EQ(RunAdding(u"m"), RunStatus::Done);
    const std::vector<platform::Change> changes = platform::ReadChanges(dir.Folder());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Journal, base + u".journal");
    // The journal taken in brings no time with it, which shows as year 0. The new run has its
    // time, description and file count.
    EXPECT_EQ(changes[0].When.year, 0);
    EXPECT_EQ(changes[1].What, u"先頭に追加 「m」（拡張子 txt）");
    EXPECT_EQ(changes[1].Objects, 1);
    EXPECT_EQ(changes[1].When, (platform::LocalDateTime{2024, 3, 1, 9, 5, 42}));
    // Undoes both in turn, the newer first: mna.txt to na.txt, then, from the journal taken in, to
    // a.txt.
    EXPECT_EQ(UndoBackTo(dir.Folder(), changes[0].Number, host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
    // The journal of an undone change can still be read, and gives the names as the run changed
    // them, not as the undo did.
    EXPECT_EQ(RenamesOfChange(dir.Folder(), changes[1].Journal),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"na.txt", u"mna.txt"}}));
}

// The log belongs to the run that wrote it. Later steps add to its end as long as it is still that
// file.
TEST_F(HistoryTest, UndoAndRedoAppendToTheRunsLogUnlessItWasReplaced) {
    dir.Create({"a.txt"});
    ASSERT_EQ(RunAdding(u"n", true), RunStatus::Done);
    const std::string written = ReadLog();
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    ASSERT_EQ(Step(HistoryStep::Redo), RunStatus::Done);
    const std::string f = FolderUtf8();
    // The run's own text must stay byte for byte, with one section per step after it, in the order
    // they happened. The log is in the code page and not UTF-8, so the expected text is converted
    // before comparing.
    EXPECT_EQ(ReadLog(), written + InCodePage("\r\n元に戻した変換\r\n" + f + "na.txt → " + f +
                                              "a.txt\r\n\r\nやり直した変換\r\n" + f + "a.txt → " +
                                              f + "na.txt\r\n"));
    // Another log in its place: left alone.
    dir.WriteFile("Rivenor.log", "someone else's");
    // The undo itself succeeds; only the entry in the log is left out.
    ASSERT_EQ(Step(HistoryStep::Undo), RunStatus::Done);
    EXPECT_EQ(ReadLog(), "someone else's");
}

// A change of another engine (a timestamp batch) in the same history: its own stepper takes
// it back, in turn with the runs around it.
TEST_F(HistoryTest, ChangesOfAnotherKindAreTakenBackByTheirOwnEngineInTurn) {
    // The change of the other kind lies between two runs, so going back to the first run has to
    // pass through it.
    dir.Create({"a.txt"});
    ASSERT_EQ(RunAdding(u"1"), RunStatus::Done);
    platform::Change times;
    times.Kind = platform::ChangeKind::Times;
    times.What = u"撮影日時";
    times.Objects = 1;
    // Adding the change also fills in times.Journal, which the next line writes to; the order
    // can't be swapped.
    ASSERT_TRUE(platform::AddChange(dir.Folder(), times));
    ASSERT_TRUE(platform::ReplaceFileContents(times.Journal, "times"));
    ASSERT_EQ(RunAdding(u"2"), RunStatus::Done);
    ASSERT_EQ(States(), "DDD");

    std::vector<std::string> calls;
    // Registered for the whole process and holding a reference to calls, so it has to be removed
    // before this test ends.
    platform::SetChangeStepper(
        platform::ChangeKind::Times,
        [&](const std::u16string& folder, const platform::Change& change, bool undo, bool quiet,
            MessageHost&, RunControl&, std::vector<std::u16string>* lines, platform::StepCounts*) {
            calls.push_back(std::string(undo ? "undo" : "redo") + (quiet ? " quiet" : ""));
            platform::Change changed = change;
            // The stepper records the new state itself; the "UUU" below depends on it for the
            // middle change.
            changed.State = undo ? ChangeState::Undone : ChangeState::Done;
            (void)platform::UpdateChange(folder, changed);
            // The caller may pass no list. When it does, these lines become this change's part of
            // the joint message.
            if (lines) *lines = {u"1件の日時を元に戻しました。"};
            return RunStatus::Done;
        });
    host = {};
    EXPECT_EQ(UndoBackTo(dir.Folder(), NumberOf(0), host), RunStatus::Done);
    platform::SetChangeStepper(platform::ChangeKind::Times, nullptr);
    // Called once and quietly: the engine shows nothing itself, so the user gets one message for
    // all three changes.
    EXPECT_EQ(calls, (std::vector<std::string>{"undo quiet"}));
    EXPECT_EQ(States(), "UUU");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
    // Newest change first, the order in which they were undone, each under its description.
    EXPECT_EQ(host.LastMessage().text,
              u"■ 先頭に追加 「2」（拡張子 txt）\r\n1件の変換を元に戻しました。\r\n\r\n"
              u"■ 撮影日時\r\n1件の日時を元に戻しました。\r\n\r\n"
              u"■ 先頭に追加 「1」（拡張子 txt）\r\n1件の変換を元に戻しました。");
}

}  // namespace
}  // namespace rivenor::testing
