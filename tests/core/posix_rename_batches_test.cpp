// Runs over many files, made a batch at a time, where files that refuse their rename
// (immutable ones, without any fault hook) end a batch in the middle: the run still says
// exactly what became of each file, records it, and can be taken back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rename/rename_journal.h"
#include "rename/rename_plan.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Must be at least 555, the highest locked number below, and at most 999, the most that Numbered
// can pad.
constexpr int kFiles = 600;

// Pads to three digits so that names sort in number order: 7 with "f" and ".txt" gives "f007.txt".
// The width is an unsigned subtraction, so n must have no more than three digits.
std::string Numbered(const char* prefix, int n, const char* suffix) {
    std::string digits = std::to_string(n);
    return prefix + std::string(3 - digits.size(), '0') + digits + suffix;
}

// Makes files immutable for the life of the scope.
class Immutable {
public:
    // After the first chattr that fails, the && skips the remaining paths, so made_ is true only
    // when each file was marked. Paths go to the shell in single quotes and must not contain one.
    explicit Immutable(std::vector<std::string> paths) : paths_(std::move(paths)) {
        made_ = true;
        for (const std::string& path : paths_) {
            made_ = made_ && std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
        }
    }
    // Goes over every path even when made_ is false, because a failure halfway leaves the earlier
    // files marked, and a marked file can't be deleted with its folder.
    ~Immutable() {
        for (const std::string& path : paths_) {
            std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
        }
    }
    bool made() const { return made_; }

private:
    std::vector<std::string> paths_;
    bool made_ = false;
};

class BatchTest : public RenameTest {};

TEST_F(BatchTest, FilesRefusingTheirRenameMidBatchAreToldRecordedAndLeftAsTheyAre) {
    std::vector<std::string> names;
    for (int n = 1; n <= kFiles; ++n) names.push_back(Numbered("f", n, ".txt"));
    dir.Create(names);
    const Files before = dir.Snapshot();
    // Deep in a batch, and two in a row.
    const std::vector<int> locked = {300, 301, 555};
    std::vector<std::string> lockedPaths;
    for (const int n : locked)
        lockedPaths.push_back((dir.path() / Numbered("f", n, ".txt")).string());
    // Stays in force to the end of the test, so the undo below also runs while these files are
    // immutable.
    Immutable immutable(lockedPaths);
    if (!immutable.made()) GTEST_SKIP() << "chattr +i is not available here";

    RenameOptions options = Options(2);
    options.TargetText = u"n";
    options.DigitsText = u"3";
    RenameReport report;
    ASSERT_EQ(RunRename(options, host, &report), RunStatus::Done);
    EXPECT_EQ(report.Counts, (RenameCounts{kFiles - 3, 3}));
    ASSERT_EQ(report.Targets.size(), static_cast<std::size_t>(kFiles));
    // Each locked file keeps its name; its number goes to the next file.
    int number = 0;
    // `number` counts the files renamed so far. At f300 it is 299, so the refused name is n300;
    // f301 is refused the same n300, and f302 finally takes it. The last file, f600, becomes n597.
    // The contents, equal to the original names, show which file ended up where.
    for (int n = 1; n <= kFiles; ++n) {
        const TargetOutcome& target = report.Targets[static_cast<std::size_t>(n - 1)];
        const bool refused = std::find(locked.begin(), locked.end(), n) != locked.end();
        if (!refused) ++number;
        const std::string expected = Numbered("n", refused ? number + 1 : number, ".txt");
        EXPECT_EQ(target.NewName, DecodeUtf8Escaped(expected)) << n;
        EXPECT_EQ(target.Outcome, refused ? RenameOutcome::Failed : RenameOutcome::Renamed) << n;
        const std::string now = refused ? Numbered("f", n, ".txt") : expected;
        EXPECT_EQ(dir.ReadFile(now), Numbered("f", n, ".txt")) << n;
    }
    // Had one rename replaced another file, the folder would now hold fewer names.
    EXPECT_EQ(dir.Names().size(), static_cast<std::size_t>(kFiles));

    const std::optional<Journal> journal = ReadJournal(dir.Folder());
    ASSERT_TRUE(journal);
    std::size_t done = 0;
    // No entry may be left undecided, since the undo needs to know which renames took place.
    for (const JournalEntry& entry : journal->Entries) {
        ASSERT_NE(entry.Outcome, JournalEntry::Result::Unknown);
        done += entry.Outcome == JournalEntry::Result::Done;
    }
    EXPECT_EQ(done, static_cast<std::size_t>(kFiles - 3));

    host = {};
    RenameCounts undone;
    ASSERT_EQ(UndoLastRun(dir.Folder(), host, &undone), RunStatus::Done);
    // The refused files did not move, so the undo has nothing to do for them and counts no
    // failures.
    EXPECT_EQ(undone, (RenameCounts{kFiles - 3, 0}));
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST_F(BatchTest, ReverseOrderOverManyFilesGoesRoundAndBack) {
    std::vector<std::string> names;
    for (int n = 1; n <= kFiles; ++n) names.push_back(Numbered("r", n, ""));
    dir.Create(names);
    const Files before = dir.Snapshot();
    RenameOptions options = Options(3);
    RenameReport report;
    ASSERT_EQ(RunRename(options, host, &report), RunStatus::Done);
    EXPECT_EQ(report.Counts, (RenameCounts{kFiles, 0}));
    // Each new name is still held by another file of the run: r001 must end with the content of
    // r600, and r600 with that of r001. Renaming straight to the final names would overwrite files
    // that are still waiting.
    for (int n = 1; n <= kFiles; ++n) {
        EXPECT_EQ(dir.ReadFile(Numbered("r", n, "")), Numbered("r", kFiles + 1 - n, "")) << n;
    }
    host = {};
    // Going back meets the same occupied names as the run itself, and the snapshot shows that no
    // content was lost or swapped on the way.
    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), before);
}

}  // namespace
}  // namespace rivenor::testing
