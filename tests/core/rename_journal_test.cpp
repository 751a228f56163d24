// The undo journal of runs over many files: records go out a batch at a time, ahead of
// their renames. Whatever happens in the middle of a batch, each record ends up with the
// outcome of its rename, and the run can be taken back.

#include "rename/rename_journal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rename/rename_plan.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;
using platform::FsCall;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The faults below strike at files 50, 51, 70 and 100, so plain renames lie before and after each
// of them. FileName has room for three digits, so the number must stay below 1000.
constexpr int kFiles = 150;

// Pads to three digits, so 7 gives "f007.txt" and the names sort in the order of their numbers. A
// number of four digits would make 3 - digits.size() wrap round, and the string constructor would
// throw.
std::string FileName(int n) {
    std::string digits = std::to_string(n);
    return "f" + std::string(3 - digits.size(), '0') + digits + ".txt";
}

// Thrown from the fault hook to leave RunRename at a chosen rename, as if the process had ended
// there. Its own type lets EXPECT_THROW tell it from an error the engine raises itself.
struct Killed : std::runtime_error {
    Killed() : std::runtime_error("killed") {}
};

// Each test starts with 150 files whose contents are their own names. Reading a renamed file
// therefore tells which file ended up under that name.
class JournalTest : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        std::vector<std::string> names;
        for (int n = 1; n <= kFiles; ++n) names.push_back(FileName(n));
        dir.Create(names);
    }
    // True when the seam path names `name` in the renamed folder.
    bool Names(std::string_view path, const std::string& name) const {
        // The hook gets paths in escaped UTF-8, so the folder is encoded the same way. The whole
        // path is compared, which keeps a file of the same name in another folder from matching.
        return path == EncodeUtf8Escaped(dir.Folder()) + name;
    }
};

// Failures in the middle of a batch make records already written ahead wrong, because the numbers
// shift. The journal is compared with the report first, then put to use by an undo.
TEST_F(JournalTest, EachRecordTellsWhatBecameOfItsRename) {
    const Files before = dir.Snapshot();
    RenameOptions options = Options(2);
    options.TargetText = u"n";
    options.DigitsText = u"3";
    auto journalWrites = std::make_shared<int>(0);
    RenameReport report;
    {
        // Two files locked in the middle of a batch, one removed just before its turn.
        platform::ScopedFaultHook faults([&](FsCall call, std::string_view path) {
            // The hook counts this write and then lets it through: returning 0 leaves the call
            // alone, while an errno value makes it fail.
            if (call == FsCall::Write && path.ends_with(".journal")) ++*journalWrites;
            if (call != FsCall::Rename) return 0;
            if (Names(path, "f050.txt") || Names(path, "f051.txt")) return EACCES;
            // The hook runs before the rename itself, so the file vanishes after planning and the
            // real call then fails on a missing source. No error is injected here.
            if (Names(path, "f100.txt")) std::filesystem::remove(dir.path() / "f100.txt");
            return 0;
        });
        // The hook ends with this block, so the undo further down runs without faults.
        ASSERT_EQ(RunRename(options, host, &report), RunStatus::Done);
    }
    EXPECT_EQ(report.Counts, (RenameCounts{kFiles - 3, 3}));
    // The numbers the failed ones could not use go to the next.
    EXPECT_EQ(dir.ReadFile("n050.txt"), "f052.txt");
    // Numbers shift by two after f051 and by three after f100: f099 becomes n097, f100 fails at
    // n098, f101 takes n098, and so f150 ends at n147.
    EXPECT_EQ(dir.ReadFile("n147.txt"), "f150.txt");
    for (const TargetOutcome& target : report.Targets) {
        const bool refused = target.OldName == u"f050.txt" || target.OldName == u"f051.txt" ||
                             target.OldName == u"f100.txt";
        EXPECT_EQ(target.Outcome, refused ? RenameOutcome::Failed : RenameOutcome::Renamed)
            << EncodeUtf8Strict(target.OldName);
    }
    // Far fewer writes than renames.
    EXPECT_LT(*journalWrites, kFiles / 4);

    const std::optional<Journal> journal = ReadJournal(dir.Folder());
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->Finished);
    Pairs done, renamed, failed;
    for (const JournalEntry& entry : journal->Entries) {
        // The run came to its end, so a record still without an outcome would mean that a batch
        // was closed without its results.
        ASSERT_NE(entry.Outcome, JournalEntry::Result::Unknown) << EncodeUtf8Strict(entry.From);
        (entry.Outcome == JournalEntry::Result::Done ? done : failed)
            .emplace_back(entry.From, entry.To);
    }
    for (const TargetOutcome& target : report.Targets) {
        if (target.Outcome == RenameOutcome::Renamed)
            renamed.emplace_back(target.OldName, target.NewName);
    }
    // Vectors compare in order, so the journal must list the successful renames in the same
    // sequence as the report, with the names finally used and not those first planned.
    EXPECT_EQ(done, renamed);
    // Each rename tried and refused is there as failed, among renames planned and never tried.
    for (const auto& tried : Pairs{
             {u"f050.txt", u"n050.txt"}, {u"f051.txt", u"n050.txt"}, {u"f100.txt", u"n098.txt"}}) {
        // The failed list may hold more than these three. When f050 fails, later records written
        // with the old numbers are given up as well, so this looks for members and does not
        // compare the whole list.
        EXPECT_NE(std::find(failed.begin(), failed.end(), tried), failed.end())
            << EncodeUtf8Strict(tried.first);
    }

    // A fresh host drops the messages and answers left from the run before.
    host = {};
    RenameCounts undone;
    ASSERT_EQ(UndoLastRun(dir.Folder(), host, &undone), RunStatus::Done);
    Files expected = before;
    // The test itself deleted this file, so no undo can bring it back.
    expected.erase("f100.txt");
    EXPECT_EQ(dir.Snapshot(), expected);
    // The 147 renames that happened are taken back. Records marked as failed are passed over and
    // do not count as failures of the undo.
    EXPECT_EQ(undone, (RenameCounts{kFiles - 3, 0}));
}

// A kill leaves records whose outcome was not written down. The undo has to find out from the
// folder which of those renames took place.
TEST_F(JournalTest, ARunKilledInTheMiddleOfABatchIsTakenBackCompletely) {
    const Files before = dir.Snapshot();
    // Rule 3 moves files in two steps, through names such as "~070". The cases stop it once while
    // files still leave their own names and twice while they leave the parked ones.
    struct Case {
        std::int16_t rule;
        const char* killedAt;  // the first rename from this name does not happen
    } cases[] = {{1, "f070.txt"}, {3, "f070.txt"}, {3, "~070"}, {3, "~150"}};
    for (const Case& c : cases) {
        RenameOptions options = Options(c.rule);
        options.TargetText = u"x_";
        {
            platform::ScopedFaultHook kill([&](FsCall call, std::string_view path) -> int {
                // Throwing before the call means that this rename does not happen, although its
                // record may already be in the journal.
                if (call == FsCall::Rename && Names(path, c.killedAt)) throw Killed();
                return 0;
            });
            EXPECT_THROW(RunRename(options, host), Killed) << c.killedAt;
        }
        // The source is still there, so the kill came before its rename. For the "~" names it also
        // shows that parking had been reached.
        ASSERT_TRUE(dir.Exists(c.killedAt)) << c.killedAt;
        host = {};
        ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done) << c.killedAt;
        // The cases share one folder, so a complete undo is also what gives the next case its
        // starting point.
        EXPECT_EQ(dir.Snapshot(), before) << c.rule << " " << c.killedAt;
        EXPECT_FALSE(HasUndo(dir.Folder())) << c.killedAt;
    }
}

// Reads both ways of noting outcomes: a D or X line right after its record, and an O line with the
// index of a first record followed by one letter for each record from there on.
TEST_F(JournalTest, JournalsWithAnOutcomeLineAfterEachRecordStillRead) {
    const std::string folder = EscapeJournalName(dir.Folder());
    // "O 3 XD" gives record 3 the X and record 4 the D. Of the three O lines after it, 9 is past
    // the five records, record 0 already has its D, and "?" is no outcome, so they change nothing.
    const std::string journal =
        "Rivenor rename journal 1\r\nF\t" + folder +
        "\r\n"
        "R\ta\tb\t1\t2\t3\t4\r\nD\r\n"
        "R\tc\td\t1\t5\t3\t4\r\nX\r\n"
        "R\te\tf\t1\t6\t3\t4\r\n"  // killed here
        "R\tg\th\t1\t7\t3\t4\r\n"
        "R\ti\tj\t1\t8\t3\t4\r\n"
        "O\t3\tXD\r\n"
        "O\t9\tD\r\nO\t0\tX\r\nO\t4\t?\r\n"  // no such record, known, no letter
        "E\r\n";
    // No run comes before this in the test, so the folder for journals has to be made by hand.
    ASSERT_TRUE(platform::CreateFolders(data.Folder() + u"undo"));
    ASSERT_TRUE(platform::ReplaceFileContents(JournalPath(dir.Folder()), journal));
    const std::optional<Journal> read = ReadJournal(dir.Folder());
    ASSERT_TRUE(read);
    std::vector<JournalEntry::Result> outcomes;
    for (const JournalEntry& entry : read->Entries) outcomes.push_back(entry.Outcome);
    using R = JournalEntry::Result;
    // Record 2 has neither a line of its own nor a place in an O line, and stays Unknown even
    // though the journal is finished.
    EXPECT_EQ(outcomes, (std::vector{R::Done, R::Failed, R::Unknown, R::Failed, R::Done}));
    // The second number after the names is the file number, here 8 in the record of i and j.
    EXPECT_EQ(read->Entries[4].Identity.file, 8u);
    EXPECT_TRUE(read->Finished);
}

// A folder reached by other paths: through a link, or after it was renamed.
class FolderIdentityTest : public RenameTest {
protected:
    // Folder paths are passed on with a separator at the end, as TempFolder::Folder() gives them,
    // so that a file name can be appended directly.
    static std::u16string WithSeparator(const std::filesystem::path& path) {
        return path.u16string() + std::u16string(platform::PathSeparatorString());
    }
};

// The journal has to be found by what the folder is, not by the path it was reached through. Each
// case has a folder of its own, renames through one path and undoes through another.
TEST_F(FolderIdentityTest, ARunIsTakenBackThroughAnyPathToItsFolder) {
    struct Case {
        const char* what;
        const char* runThrough;   // "real" or "link"
        const char* undoThrough;  // "real", "link" or "moved" (real, renamed after the run)
    } cases[] = {
        {"run through a link, undone through the folder", "link", "real"},
        {"run through the folder, undone through a link", "real", "link"},
        {"folder renamed after the run", "real", "moved"},
    };
    // A folder renamed is only known again by its creation time.
    platform::FolderIdentity probe;
    // Just the creation time is of interest here: 0 means the system does not tell it, and the
    // "moved" case is then skipped.
    ASSERT_TRUE(platform::GetFolderIdentity(data.Folder(), probe));
    for (const Case& c : cases) {
        TempFolder root;
        root.Create({"real/a.txt", "real/b.txt"});
        const bool linked = MakeFolderLink(root.path() / "real", root.path() / "link");
        if (!linked &&
            (c.runThrough == std::string("link") || c.undoThrough == std::string("link"))) {
            continue;  // no links here (Windows without the privilege)
        }
        if (c.undoThrough == std::string("moved") && probe.created == 0) continue;
        RenameOptions options = Options(1);
        options.Folder = WithSeparator(root.path() / c.runThrough);
        options.TargetText = u"n";
        host = {};
        ASSERT_EQ(Run(options), RunStatus::Done) << c.what;
        // The names are read through the real folder whichever path the run took, which shows that
        // the link led to the same files.
        ASSERT_EQ(root.Names("real"), (std::vector<std::string>{"na.txt", "nb.txt"})) << c.what;
        if (c.undoThrough == std::string("moved")) {
            // Moving the folder changes its path and leaves its identity, so the path written in
            // the journal no longer leads anywhere.
            std::filesystem::rename(root.path() / "real", root.path() / "moved");
        }
        const std::u16string folder = WithSeparator(root.path() / c.undoThrough);
        ASSERT_TRUE(HasUndo(folder)) << c.what;
        host = {};
        ASSERT_EQ(UndoLastRun(folder, host), RunStatus::Done) << c.what;
        // The question names the path the undo was called with, even where the journal was written
        // through another one.
        EXPECT_EQ(
            host.messages.front().text,
            u"'" + folder + u"' フォルダで最後に行った2件の変換を\r\n\r\n元に戻してよろしいですか?")
            << c.what;
        EXPECT_EQ(host.LastMessage(), Info(u"2件の変換を元に戻しました。")) << c.what;
        EXPECT_EQ(root.Names(c.undoThrough), (std::vector<std::string>{"a.txt", "b.txt"}))
            << c.what;
        EXPECT_FALSE(HasUndo(folder)) << c.what;
        // The path of the run offers nothing either. In the "moved" case that folder no longer
        // exists, and asking about it must simply give false.
        EXPECT_FALSE(HasUndo(options.Folder)) << c.what;
    }
}

// Device and file number match in all five cases. What differs is the creation time or, where that
// is unknown, the path the journal was written through.
TEST_F(FolderIdentityTest, AJournalWithTheFoldersNumberIsItsOwnOnlyWhenItCanBeToldFromALaterOne) {
    dir.Create({"na.txt"});
    TempFolder other;
    std::u16string removed;
    {
        // The folder is deleted when this block ends, which leaves a path that was valid once and
        // now leads nowhere.
        TempFolder gone;
        removed = gone.Folder();
    }
    platform::FolderIdentity folder;
    platform::FileIdentity file;
    ASSERT_TRUE(platform::GetFolderIdentity(dir.Folder(), folder));
    ASSERT_TRUE(platform::GetFileIdentity(dir.Path("na.txt"), file));
    // The folder's numbers (a volume may hand them on to a folder made later) with:
    struct Case {
        const char* what;
        std::int64_t created;  // 0: unknown
        std::u16string writtenThrough;
        bool belongs;
    } cases[] = {
        {"its creation time", folder.created, dir.Folder(), true},
        {"another creation time", folder.created - 1, dir.Folder(), false},
        {"no creation time, written through its path", 0, dir.Folder(), true},
        {"no creation time, written through a path now gone", 0, removed, false},
        {"no creation time, written through another folder's path", 0, other.Folder(), false},
    };
    ASSERT_TRUE(platform::CreateFolders(data.Folder() + u"undo"));
    for (const Case& c : cases) {
        // With folder.created at 0 the second case would hold -1 and is skipped. The first then
        // holds 0 as well and passes as a journal without a creation time, written through the
        // folder's own path.
        if (c.created != 0 && folder.created == 0) continue;  // no creation times of folders
        // The K line carries device, file number and creation time of the folder. The record's
        // size and modified time stay 0, and the undo must be offered all the same.
        const std::string journal =
            "Rivenor rename journal 1\r\nF\t" + EscapeJournalName(c.writtenThrough) + "\r\nK\t" +
            std::to_string(folder.device) + "\t" + std::to_string(folder.file) + "\t" +
            std::to_string(c.created) + "\r\nR\ta.txt\tna.txt\t" + std::to_string(file.device) +
            "\t" + std::to_string(file.file) + "\t0\t0\r\nO\t0\tD\r\nE\r\n";
        // Each case overwrites the same journal, so the file is found every time and its contents
        // alone decide whether it belongs to the folder.
        ASSERT_TRUE(platform::ReplaceFileContents(JournalPath(dir.Folder()), journal)) << c.what;
        EXPECT_EQ(ReadJournal(dir.Folder()).has_value(), c.belongs) << c.what;
        EXPECT_EQ(HasUndo(dir.Folder()), c.belongs) << c.what;
        if (!c.belongs) {
            host = {};
            // The record names na.txt with its true identity, so taking a foreign journal for this
            // folder's own would rename the file to a.txt.
            EXPECT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::NothingFound) << c.what;
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"na.txt"})) << c.what;
        }
    }
}

// Earlier versions named the journal after the folder's path: FNV-1a over its UTF-16
// units as the platform compares names, low byte first, in 16 hex digits.
std::u16string LegacyJournalPath(const TempFolder& data, const std::u16string& folder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : platform::FolderNameKey(folder)) {
        // Each unit goes in as two bytes, so U+5199 adds 0x99 and then 0x51. The product is meant
        // to wrap at 64 bits; another order or width would give another file name.
        hash = (hash ^ (c & 0xFFu)) * 1099511628211ull;
        hash = (hash ^ (c >> 8)) * 1099511628211ull;
    }
    // Sixteen hex digits and the closing null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(hash));
    return data.Folder() + u"undo" + std::u16string(platform::PathSeparatorString()) +
           DecodeUtf8Escaped(hex) + u".journal";
}

// These journals lie under the old name and have no K line, so the path in the F line has to tell
// whose they are.
TEST_F(FolderIdentityTest, JournalsOfEarlierVersionsAreStillFoundAndBrokenOnesHarmNothing) {
    dir.Create({"na.txt", "nb.txt"});
    platform::FileIdentity a, b;
    ASSERT_TRUE(platform::GetFileIdentity(dir.Path("na.txt"), a));
    ASSERT_TRUE(platform::GetFileIdentity(dir.Path("nb.txt"), b));
    // The order of the four numbers is part of the format: device, file, size, modified.
    const auto record = [](const char* from, const char* to, const platform::FileIdentity& id) {
        return std::string("R\t") + from + "\t" + to + "\t" + std::to_string(id.device) + "\t" +
               std::to_string(id.file) + "\t" + std::to_string(id.size) + "\t" +
               std::to_string(id.modified) + "\r\n";
    };
    const std::u16string legacy = LegacyJournalPath(data, dir.Folder());
    ASSERT_TRUE(platform::CreateFolders(data.Folder() + u"undo"));

    // Cut short, not a journal, another folder's: nothing to take back.
    for (const std::string& broken :
         {std::string("Rivenor rename jour"), std::string("\xff\xfe\r\n\r\n\t%%%\r\n"),
          "Rivenor rename journal 1\r\nF\t/elsewhere/\r\n" + record("a.txt", "na.txt", a)}) {
        // The third text is well formed and its record fits an existing file. Its F line alone
        // keeps it from being used here.
        ASSERT_TRUE(platform::ReplaceFileContents(legacy, broken));
        EXPECT_FALSE(HasUndo(dir.Folder()));
        host = {};
        EXPECT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::NothingFound);
        // This is the single message, so the user is not asked to confirm an undo that has nothing
        // to do.
        EXPECT_EQ(host.messages, (std::vector{Info(u"元に戻せる変換はありません。")}));
    }

    ASSERT_TRUE(platform::ReplaceFileContents(
        legacy, "Rivenor rename journal 1\r\nF\t" + EscapeJournalName(dir.Folder()) + "\r\n" +
                    record("a.txt", "na.txt", a) + "D\r\n" + record("b.txt", "nb.txt", b) +
                    "D\r\nE\r\n"));
    EXPECT_TRUE(HasUndo(dir.Folder()));
    host = {};
    RenameCounts undone;
    ASSERT_EQ(UndoLastRun(dir.Folder(), host, &undone), RunStatus::Done);
    EXPECT_EQ(undone, (RenameCounts{2, 0}));
    // The contents are still the names the files were created with, which shows that each file got
    // the right name back.
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "na.txt"}, {"b.txt", "nb.txt"}}));
    // The journal has to go from its old path. Left there, it would be found again and offer the
    // same undo twice.
    EXPECT_FALSE(platform::PathExists(legacy));
    EXPECT_FALSE(HasUndo(dir.Folder()));
}

}  // namespace
}  // namespace rivenor::testing
