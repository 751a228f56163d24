// Taking a rename run back: every original name and content restored after each rule,
// after a run killed half-way, never over a file that took a name since.

#include "rename/rename_undo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "rename/rename_journal.h"
#include "rename/rename_plan.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;
using platform::FsCall;

// An undo's run control whose parts a test fills in: the progress shown, the stop, the
// caption set, the throttle's clock.
class UndoWatch : public RunControl {
public:
    std::function<void(std::int32_t done, std::int32_t total)> report;
    std::function<bool()> stopRequested;
    std::function<void(std::u16string_view)> captionSet;
    std::function<std::chrono::steady_clock::time_point()> clock;

    bool StopRequested() override { return stopRequested && stopRequested(); }
    void SetCaption(std::u16string_view caption) override {
        if (captionSet) captionSet(caption);
    }

protected:
    void ShowProgress(std::int64_t done, std::int64_t total) override {
        if (report) report(static_cast<std::int32_t>(done), static_cast<std::int32_t>(total));
    }
    std::chrono::steady_clock::time_point Now() const override {
        return clock ? clock() : std::chrono::steady_clock::now();
    }
};

// Stands for the process being killed: thrown from inside a rename call.
struct Killed : std::runtime_error {
    Killed() : std::runtime_error("killed") {}
};

// Kills the run at the first rename whose source is `name`, before it happens.
platform::FaultHook KillAt(const std::string& name) {
    const std::string suffix = EncodeUtf8Strict(platform::PathSeparatorString()) + name;
    return [=](FsCall call, std::string_view path) -> int {
        if (call == FsCall::Rename && path.ends_with(suffix)) throw Killed();
        return 0;
    };
}

class UndoTest : public RenameTest {
protected:
    RunStatus Undo() { return UndoLastRun(dir.Folder(), host, &counts); }
    std::u16string Question(std::int64_t files) const {
        return u"'" + dir.Folder() + u"' フォルダで最後に行った" + FormatDecimal(files) +
               u"件の変換を\r\n\r\n元に戻してよろしいですか?";
    }
    RenameCounts counts;
};

TEST_F(UndoTest, EveryRuleIsTakenBackNameForNameAndByteForByte) {
    struct Case {
        const char* what;
        std::int16_t rule;
        std::function<void(RenameOptions&)> set;
        std::vector<std::u16string> selected;  // empty: the whole folder
    } cases[] = {
        {"replace", 0, [](auto& o) { o.TargetText = u"a", o.ReplacementText = u"b"; }, {}},
        {"add", 1, [](auto& o) { o.TargetText = u"old_"; }, {}},
        {"renumber", 2, [](auto& o) { o.TargetText = u"b"; }, {u"x_y.txt", u"ab.txt", u"a.txt"}},
        {"add into names freed on the way",
         1,
         [](auto& o) { o.TargetText = u"a"; },
         {u"ab.txt", u"b.txt"}},
        {"reverse order, odd count", 3, nullptr, {}},  // the middle one keeps its name
        {"reverse order, even count", 3, nullptr, {u"a.txt", u"b.txt", u"x_y.txt", u"1.txt"}},
        {"delete", 4, [](auto& o) { o.DeleteText = u"_", o.DeleteSide = PartSide::After; }, {}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // Collisions on the way (a.txt -> b.txt, 2.txt -> 1.txt) and chains of names.
        folder.Create({"1.txt", "2.txt", "a.txt", "ab.txt", "b.txt", "x_y.txt", "sub/"});
        folder.WriteFile("b.txt", "other content");
        const Files before = folder.Snapshot();
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        if (c.set) c.set(options);
        host = {};
        RenameReport report;
        ASSERT_EQ(RunRename(options, host, &report), RunStatus::Done) << c.what;
        ASSERT_NE(folder.Snapshot(), before) << c.what;
        ASSERT_TRUE(HasUndo(folder.Folder())) << c.what;
        // Every file that now bears another name goes back.
        std::int64_t files = 0;
        for (const auto& t : report.Targets) {
            files += t.Outcome == RenameOutcome::Renamed && t.NewName != t.OldName;
        }

        host = {};
        ASSERT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"1.txt", "2.txt", "a.txt", "ab.txt",
                                                            "b.txt", "sub", "x_y.txt"}))
            << c.what;
        EXPECT_EQ(counts, (RenameCounts{static_cast<std::int32_t>(files), 0})) << c.what;
        ASSERT_EQ(host.messages.size(), 2u) << c.what;
        EXPECT_EQ(host.messages[0].text, u"'" + folder.Folder() + u"' フォルダで最後に行った" +
                                             FormatDecimal(files) +
                                             u"件の変換を\r\n\r\n元に戻してよろしいですか?")
            << c.what;
        EXPECT_EQ(host.messages[1], Info(FormatDecimal(files) + u"件の変換を元に戻しました。"))
            << c.what;
        // One level: once taken back there is nothing left to undo.
        EXPECT_FALSE(HasUndo(folder.Folder())) << c.what;
    }
}

TEST_F(UndoTest, AsksFirstAndNoChangesNothing) {
    dir.Create({"a.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    ASSERT_EQ(Run(options), RunStatus::Done);
    host = {};
    host.answers = {kAnswerNo};
    EXPECT_EQ(Undo(), RunStatus::Declined);
    EXPECT_EQ(host.messages, (std::vector{YesNo(Question(1), MessageIcon::Question)}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"na.txt"}));
    EXPECT_TRUE(HasUndo(dir.Folder()));
}

TEST_F(UndoTest, OnlyRunsThatRenamedSomethingLeaveAJournalAndNeverInTheFolder) {
    dir.Create({"a.txt", "b.txt"});
    EXPECT_FALSE(HasUndo(dir.Folder()));
    RenameOptions options = Options(0);
    options.TargetText = u"q";  // found nowhere
    ASSERT_EQ(Run(options), RunStatus::Done);
    EXPECT_FALSE(HasUndo(dir.Folder()));
    host = {};
    EXPECT_EQ(Undo(), RunStatus::NothingFound);
    EXPECT_EQ(host.messages, (std::vector{Info(u"元に戻せる変換はありません。")}));

    options.TargetText = u"a";
    options.ReplacementText = u"c";
    ASSERT_EQ(Run(options), RunStatus::Done);
    EXPECT_TRUE(HasUndo(dir.Folder()));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b.txt", "c.txt"}));
    const std::u16string journal = JournalPath(dir.Folder());
    EXPECT_EQ(journal.substr(0, data.Folder().size()), data.Folder());
    EXPECT_TRUE(platform::PathExists(journal));
}

TEST_F(UndoTest, ARunKilledAfterParkingIsTakenBackCompletely) {
    // Killed after the parking, and killed after some of the final renames: the journal
    // holds every original name either way.
    for (const std::string killedAt : {"~1", "~3"}) {
        TempFolder folder;
        folder.Create({"a.txt", "b.txt", "c.txt", "d.txt"});
        folder.WriteFile("b.txt", "bb");
        const Files before = folder.Snapshot();
        RenameOptions options = Options(3);
        options.Folder = folder.Folder();
        options.WriteLog = true;
        {
            platform::ScopedFaultHook kill(KillAt(killedAt));
            EXPECT_THROW(RunRename(options, host), Killed);
        }
        ASSERT_NE(folder.Snapshot(), before);
        ASSERT_TRUE(folder.Exists(killedAt));

        // The user can read the names there too: the journal is plain text.
        std::string journal;
        ASSERT_TRUE(platform::ReadWholeFile(JournalPath(folder.Folder()), journal));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            EXPECT_NE(journal.find(std::string("R\t") + name + "\t~"), std::string::npos) << name;
        }

        host = {};
        ASSERT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done) << killedAt;
        Files after = folder.Snapshot();
        after.erase("Rivenor.log");
        EXPECT_EQ(after, before) << killedAt;
        EXPECT_EQ(counts.FailedCount, 0) << killedAt;
        EXPECT_FALSE(HasUndo(folder.Folder())) << killedAt;
    }
}

TEST_F(UndoTest, ASecondRunAfterAKilledOneKeepsTheOriginalNames) {
    dir.Create({"a", "b", "c"});
    const Files before = dir.Snapshot();
    RenameOptions reverse = Options(3);
    {
        platform::ScopedFaultHook kill(KillAt("~1"));
        EXPECT_THROW(Run(reverse), Killed);
    }
    // Not knowing what happened, the user renames the parked files once more.
    RenameOptions add = Options(1);
    add.TargetText = u"x";
    ASSERT_EQ(Run(add), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x~1", "x~2", "x~3"}));

    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_EQ(counts, (RenameCounts{3, 0}));
}

TEST_F(UndoTest, NeverOverwritesAFileThatTookAnOldNameSince) {
    dir.Create({"a.txt", "b.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"new_";
    ASSERT_EQ(Run(options), RunStatus::Done);
    dir.WriteFile("a.txt", "created since");

    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(),
              (Files{{"a.txt", "created since"}, {"b.txt", "b.txt"}, {"new_a.txt", "a.txt"}}));
    EXPECT_EQ(host.LastMessage(),
              Warning(u"1件の変換を元に戻しましたが、\r\n1件の変換を元に戻せませんでした。\r\n"
                      u"\r\n次のファイルは元の名前に戻っていません。\r\n"
                      u"new_a.txt → a.txt（元の名前が使用中）"));
    // What is left can be taken back once its way is clear.
    ASSERT_TRUE(HasUndo(dir.Folder()));
    ASSERT_TRUE(platform::DeleteFile(dir.Path("a.txt")));
    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(host.messages.front(), YesNo(Question(1), MessageIcon::Question));
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}));
    EXPECT_FALSE(HasUndo(dir.Folder()));
}

TEST_F(UndoTest, FilesChangedSinceGoBackAndFilesRemovedOrReplacedAreSkipped) {
    dir.Create({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    ASSERT_EQ(Run(options), RunStatus::Done);
    // Still the same files: new contents, new times.
    dir.WriteFile("na.txt", "changed since");
    std::filesystem::last_write_time(
        dir.path() / "nb.txt",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // Other files: one removed, one put in the place of another under its name.
    ASSERT_TRUE(platform::DeleteFile(dir.Path("nc.txt")));
    dir.WriteFile("replacement", "replacement");
    std::filesystem::rename(dir.path() / "replacement", dir.path() / "nd.txt");

    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(host.messages.front(), YesNo(Question(3), MessageIcon::Question));
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "changed since"},
                                     {"b.txt", "b.txt"},
                                     {"e.txt", "e.txt"},
                                     {"nd.txt", "replacement"}}));
    EXPECT_EQ(counts, (RenameCounts{3, 0}));
    EXPECT_EQ(host.LastMessage(),
              Warning(u"3件の変換を元に戻しました。\r\n2件のファイルは変換後に削除または置き換え"
                      u"られたため、元に戻しませんでした。\r\n\r\n"
                      u"次のファイルは元の名前に戻っていません。\r\n"
                      u"nc.txt → c.txt（削除または置き換えられた）\r\n"
                      u"nd.txt → d.txt（削除または置き換えられた）"));
    EXPECT_FALSE(HasUndo(dir.Folder()));
    EXPECT_FALSE(platform::PathExists(JournalPath(dir.Folder())));
}

// FAT and exFAT may give a renamed file a new number (a longer name moves its entry), and
// some SMB servers number every file 0: there a file is known again by its name, size
// and last write. Numbers here follow the name, as on FAT, where a test says so.
TEST_F(UndoTest, WhereFileNumbersDoNotLastFilesAreKnownByNameSizeAndLastWrite) {
    enum class Numbers { Real, FollowTheName, AllZero };
    struct Case {
        const char* what;
        const char* fileSystem;  // as the volume names it; empty: as it is
        Numbers numbers;
        Files after;  // b.txt was written since, c.txt's last write set back
        RenameCounts counts;
        bool byName;  // the records carry no number
    } const cases[] = {
        {"lasting numbers: changed files go back too",
         "",
         Numbers::Real,
         Files{{"a.txt", "a.txt"}, {"b.txt", "changed since"}, {"c.txt", "c.txt"}},
         {3, 0},
         false},
        {"FAT32, numbers moving with the name",
         "FAT32",
         Numbers::FollowTheName,
         Files{{"a.txt", "a.txt"},
               {"longer-name-b.txt", "changed since"},
               {"longer-name-c.txt", "c.txt"}},
         {1, 0},
         true},
        {"exFAT, numbers as they are",
         "exFAT",
         Numbers::Real,
         Files{{"a.txt", "a.txt"},
               {"longer-name-b.txt", "changed since"},
               {"longer-name-c.txt", "c.txt"}},
         {1, 0},
         true},
        {"a volume numbering every file 0",
         "",
         Numbers::AllZero,
         Files{{"a.txt", "a.txt"},
               {"longer-name-b.txt", "changed since"},
               {"longer-name-c.txt", "c.txt"}},
         {1, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Create({"a.txt", "b.txt", "c.txt"});
        platform::ReadHooks hooks;
        const std::string fileSystem = c.fileSystem;
        if (!fileSystem.empty()) {
            hooks.fileSystem = [fileSystem](std::string_view, std::string& name) {
                name = fileSystem;
            };
        }
        const Numbers numbers = c.numbers;
        if (numbers != Numbers::Real) {
            hooks.fileNumber = [numbers](std::string_view path, std::uint64_t& file) {
                const std::size_t slash = path.find_last_of("/\\");
                file = numbers == Numbers::AllZero
                           ? 0
                           : std::hash<std::string_view>{}(path.substr(slash + 1)) | 1;
            };
        }
        platform::ScopedReadHooks scoped(std::move(hooks));
        RenameOptions options = Options(1);
        options.Folder = folder.Folder();
        options.TargetText = u"longer-name-";
        host = {};
        ASSERT_EQ(Run(options), RunStatus::Done);
        const std::optional<Journal> journal = ReadJournal(folder.Folder());
        ASSERT_TRUE(journal);
        ASSERT_EQ(journal->Entries.size(), 3u);
        for (const JournalEntry& entry : journal->Entries) {
            EXPECT_EQ(entry.Identity.file == 0, c.byName);
            if (c.byName) {
                EXPECT_EQ(entry.Identity.size, 5u) << "the size is recorded";
            }
        }
        folder.WriteFile("longer-name-b.txt", "changed since");
        std::filesystem::last_write_time(
            folder.path() / "longer-name-c.txt",
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));

        host = {};
        ASSERT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(folder.Snapshot(), c.after);
        EXPECT_EQ(counts, c.counts);
        // Files not known again are never renamed, and not looked for again.
        EXPECT_FALSE(HasUndo(folder.Folder()));
    }
}

// Numbers that change on a volume said to keep them cannot be told from files replaced
// since: nothing is renamed.
TEST_F(UndoTest, NumbersThatChangeUnannouncedRenameNothing) {
    dir.Create({"a.txt", "b.txt"});
    platform::ReadHooks hooks;
    hooks.fileNumber = [](std::string_view path, std::uint64_t& file) {
        file = std::hash<std::string_view>{}(path.substr(path.find_last_of("/\\") + 1)) | 1;
    };
    platform::ScopedReadHooks scoped(std::move(hooks));
    RenameOptions options = Options(1);
    options.TargetText = u"longer-name-";
    ASSERT_EQ(Run(options), RunStatus::Done);
    const Files renamed = dir.Snapshot();
    host = {};
    EXPECT_EQ(Undo(), RunStatus::NothingFound);
    EXPECT_EQ(dir.Snapshot(), renamed);
    EXPECT_EQ(host.LastMessage(),
              Info(u"元に戻せる変換はありません。\r\n2件のファイルは変換後に削除または置き換えら"
                   u"れたため、元に戻しませんでした。"));
}

TEST_F(UndoTest, FilesFoundGoneAreToldOnceAndNeverKeepTheUndoOffered) {
    dir.Create({"a.txt", "b.txt", "c.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    ASSERT_EQ(Run(options), RunStatus::Done);
    dir.WriteFile("a.txt", "created since");  // in the way of na.txt
    ASSERT_TRUE(platform::DeleteFile(dir.Path("nb.txt")));

    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(host.messages.front(), YesNo(Question(2), MessageIcon::Question));
    EXPECT_EQ(host.LastMessage(),
              Warning(u"1件の変換を元に戻しましたが、\r\n1件の変換を元に戻せませんでした。\r\n"
                      u"1件のファイルは変換後に削除または置き換えられたため、元に戻しませんでした。"
                      u"\r\n\r\n次のファイルは元の名前に戻っていません。\r\n"
                      u"na.txt → a.txt（元の名前が使用中）\r\n"
                      u"nb.txt → b.txt（削除または置き換えられた）"));
    // na.txt can still go back once its way is clear.
    EXPECT_TRUE(HasUndo(dir.Folder()));

    // Gone as well now: nothing is left to take back, and nb.txt is not told of again.
    ASSERT_TRUE(platform::DeleteFile(dir.Path("na.txt")));
    EXPECT_FALSE(HasUndo(dir.Folder()));
    host = {};
    EXPECT_EQ(Undo(), RunStatus::NothingFound);
    EXPECT_EQ(host.messages,
              (std::vector{Info(u"元に戻せる変換はありません。\r\n1件のファイルは変換後に削除ま"
                                u"たは置き換えられたため、元に戻しませんでした。")}));
    EXPECT_FALSE(platform::PathExists(JournalPath(dir.Folder())));
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "created since"}, {"c.txt", "c.txt"}}));
}

TEST_F(UndoTest, ReverseOrderIsTakenBackAroundFilesHoldingTheTemporaryNames) {
    dir.Create({"a", "b", "c", "d"});
    const Files before = dir.Snapshot();
    RenameOptions options = Options(3);
    ASSERT_EQ(Run(options), RunStatus::Done);
    // Files made since under the run's own temporary names are no obstacle and stay.
    dir.Create({"~1", "~2", "~rivenor-undo-1"});
    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    Files expected = before;
    for (const char* name : {"~1", "~2", "~rivenor-undo-1"}) expected[name] = name;
    EXPECT_EQ(dir.Snapshot(), expected);
    EXPECT_EQ(counts, (RenameCounts{4, 0}));
}

TEST_F(UndoTest, AReverseOrderRunOfThousandsGoesBackWithAboutOneRenameAFile) {
    constexpr int kCount = 2000;
    std::vector<std::string> names;
    for (int n = 1; n <= kCount; ++n) {
        const std::string digits = std::to_string(n);
        names.push_back("f" + std::string(4 - digits.size(), '0') + digits);
    }
    dir.Create(names);
    const Files before = dir.Snapshot();
    RenameOptions options = Options(3);
    ASSERT_EQ(Run(options), RunStatus::Done);
    ASSERT_EQ(dir.ReadFile("f0001"), "f2000");

    // A clock that moves on a second at each look: every file reports.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    std::vector<std::pair<std::int32_t, std::int32_t>> reports;
    UndoWatch progress;
    progress.report = [&](std::int32_t done, std::int32_t total) {
        reports.emplace_back(done, total);
    };
    progress.clock = [now] { return *now += std::chrono::seconds(1); };
    auto renames = std::make_shared<int>(0);
    host = {};
    {
        platform::ScopedFaultHook count([renames](FsCall call, std::string_view) {
            *renames += call == FsCall::Rename;
            return 0;
        });
        ASSERT_EQ(UndoLastRun(dir.Folder(), host, &counts, progress), RunStatus::Done);
    }
    EXPECT_EQ(dir.Snapshot(), before);
    EXPECT_EQ(counts, (RenameCounts{kCount, 0}));
    EXPECT_EQ(host.LastMessage(), Info(u"2000件の変換を元に戻しました。"));
    // Pairs of names swapped: one of each pair parked, so three renames a pair.
    EXPECT_EQ(*renames, kCount / 2 * 3);
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(kCount) + 1);
    EXPECT_EQ(reports.front(), std::make_pair(0, kCount));
    EXPECT_EQ(reports.back(), std::make_pair(kCount, kCount));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_FALSE(HasUndo(dir.Folder()));
}

// The user stops an undo: the files not yet taken back stay in the journal, no file is
// left under a temporary name, and a second undo takes the rest back.
TEST_F(UndoTest, AStoppedUndoSaysWhatIsLeftAndASecondOneTakesTheRestBack) {
    struct Case {
        const char* what;
        std::int16_t rule;
        int stopAt;  // the stop query from which the user wants a stop
        std::int32_t converted;
    } cases[] = {
        {"add", 1, 3, 2},
        {"add, at once", 1, 1, 0},
        // Asked before each cycle: the first is closed before the stop.
        {"reverse order", 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Create({"a", "b", "c", "d", "e"});
        const Files before = folder.Snapshot();
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = u"n";
        host = {};
        ASSERT_EQ(RunRename(options, host), RunStatus::Done);
        const std::int32_t moved = c.rule == 3 ? 4 : 5;  // the middle one keeps its name

        int queries = 0;
        UndoWatch progress;
        progress.stopRequested = [&] { return ++queries >= c.stopAt; };
        host = {};
        ASSERT_EQ(UndoLastRun(folder.Folder(), host, &counts, progress), RunStatus::Stopped);
        EXPECT_EQ(counts.ConvertedCount, c.converted);
        EXPECT_EQ(counts.FailedCount, 0);
        const std::int32_t left = moved - counts.ConvertedCount;
        ASSERT_GT(left, 0);
        for (const std::string& name : folder.Names())
            EXPECT_FALSE(name.starts_with("~rivenor-undo-")) << name;
        std::u16string text =
            counts.ConvertedCount > 0
                ? FormatDecimal(counts.ConvertedCount) + u"件の変換を元に戻した所で中止しました。"
                : u"元に戻す処理を中止しました。";
        text += u"\r\n" + FormatDecimal(left) + u"件のファイルは元に戻していません。" +
                u"\r\nもう一度「元に戻す」を行うと、残りを元に戻します。";
        EXPECT_EQ(host.LastMessage(), Info(text));
        ASSERT_TRUE(HasUndo(folder.Folder()));

        host = {};
        ASSERT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(host.messages.front().text, u"'" + folder.Folder() + u"' フォルダで最後に行った" +
                                                  FormatDecimal(left) +
                                                  u"件の変換を\r\n\r\n元に戻してよろしいですか?");
        EXPECT_EQ(counts, (RenameCounts{left, 0}));
        EXPECT_EQ(folder.Snapshot(), before);
        EXPECT_FALSE(HasUndo(folder.Folder()));
    }
}

TEST(UndoCaption, CountsAreGroupedAndFullWidthSlashed) {
    EXPECT_EQ(UndoProgressCaption(1234, 50000), u"元に戻し中・・・ 1,234／50,000");
    EXPECT_EQ(UndoProgressCaption(0, 7), u"元に戻し中・・・ 0／7");
}

TEST_F(UndoTest, AnUndoThatIsKilledCanBeRunAgain) {
    dir.Create({"a", "b", "c"});
    const Files before = dir.Snapshot();
    RenameOptions options = Options(3);
    ASSERT_EQ(Run(options), RunStatus::Done);
    // The cycle a <-> c is broken by parking one file; the undo dies right after that.
    {
        platform::ScopedFaultHook kill(KillAt("~rivenor-undo-1"));
        EXPECT_THROW(Undo(), Killed);
    }
    ASSERT_TRUE(dir.Exists("~rivenor-undo-1"));
    host = {};
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST_F(UndoTest, RenamesThatCannotBeRecordedAreNotMade) {
    dir.Create({"a.txt", "b.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    options.ExtensionFilter = u"txt";
    {
        // Any journal: its name ends with ".journal".
        platform::ScopedFaultHook journal([](FsCall call, std::string_view path) {
            return call == FsCall::CreateFile && path.ends_with(".journal") ? ENOSPC : 0;
        });
        ASSERT_EQ(Run(options), RunStatus::Done);
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[1],
              Info(u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"));
    EXPECT_EQ(host.messages[2],
              Warning(u"元に戻すための記録が書き込めないため、変換しなかったファイルがあります。"
                      u"\r\n（" +
                      platform::ChangeStoreBase(dir.Folder()) + u".1.journal）"));
    EXPECT_FALSE(HasUndo(dir.Folder()));
}

TEST(JournalNames, AnyNameComesBackExactly) {
    static constexpr char16_t kWithNul[] = u"\x7F\x01 and NUL \0 inside";
    const std::u16string names[] = {
        u"plain.txt",
        u"全角　スペース.txt",
        u"tab\tcr\rlf\n%41%.txt",
        u"\U0001F600 pair",
        std::u16string(u"lone \xD800 high, lone \xDC80 low, escaped byte \xDCFF"),
        std::u16string(kWithNul, std::size(kWithNul) - 1),
    };
    for (const auto& name : names) {
        const std::string escaped = EscapeJournalName(name);
        EXPECT_EQ(escaped.find_first_of("\t\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(UnescapeJournalName(escaped), name) << escaped;
    }
    EXPECT_EQ(EscapeJournalName(u"a%b\tc"), "a%0025b%0009c");
    EXPECT_EQ(UnescapeJournalName("bad%00"), std::nullopt);
    EXPECT_EQ(UnescapeJournalName("\xff"), std::nullopt);
}

TEST_F(UndoTest, NamesThatAreNotUtf8AreTakenBack) {
    if (!NamesAreBytes()) GTEST_SKIP() << "file names are UTF-16 here";
    dir.Create({"\xff\xfe.txt", "caf\xe9", "ok.txt"});
    const Files before = dir.Snapshot();
    RenameOptions options = Options(3);
    ASSERT_EQ(Run(options), RunStatus::Done);
    ASSERT_NE(dir.Snapshot(), before);
    ASSERT_EQ(Undo(), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace rivenor::testing

namespace rivenor::testing {
namespace {

// Each file that kept its name is named with why, ten at most; the caption is handed back
// before the summary, however the undo ends.
TEST_F(UndoTest, FilesThatStayedAreNamedWithWhyAfterTheCaptionIsHandedBack) {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'l'; ++c) names.push_back(std::string(1, c) + ".txt");
    dir.Create(names);
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    ASSERT_EQ(Run(options), RunStatus::Done);
    for (const std::string& name : names) dir.WriteFile(name, "created since");

    bool ended = false;
    bool endedBeforeSummary = false;
    UndoWatch progress;
    progress.captionSet = [&](std::u16string_view) { ended = true; };
    host = {};
    host.onMessage = [&](const MessageBoxRequest& m) {
        if (m.buttons == MessageButtons::Ok) endedBeforeSummary = ended;
    };
    ASSERT_EQ(UndoLastRun(dir.Folder(), host, &counts, progress), RunStatus::Done);
    EXPECT_TRUE(endedBeforeSummary);
    std::u16string text =
        u"12件の変換を元に戻せませんでした。\r\n\r\n次のファイルは元の名前に戻っていません。";
    // The files renamed last are tried first.
    for (char c = 'l'; c >= 'c'; --c) {
        text += u"\r\nn" + std::u16string(1, static_cast<char16_t>(c)) + u".txt → " +
                std::u16string(1, static_cast<char16_t>(c)) + u".txt（元の名前が使用中）";
    }
    text += u"\r\n他2件";
    EXPECT_EQ(host.LastMessage(), Warning(text));
}

}  // namespace
}  // namespace rivenor::testing
