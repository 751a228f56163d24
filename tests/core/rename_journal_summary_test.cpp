// Whether undo is offered is answered from a few lines kept beside the journal, without
// reading the journal; a summary that is missing, unreadable or does not fit the journal
// any more tells nothing, and the journal itself answers.

#include "rename/rename_journal_summary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rename/rename_journal.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;

class JournalSummaryTest : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        dir.Create({"a.txt", "b.txt", "c.txt"});
        RenameOptions options = Options(1);
        options.TargetText = u"n";
        ASSERT_EQ(Run(options), RunStatus::Done);
    }
    std::u16string Journal() const { return JournalPath(dir.Folder()); }
    std::u16string Summary() const { return JournalSummaryPath(Journal()); }

    // HasUndo, and whether it read the journal to answer.
    std::pair<bool, bool> HasUndoReadingJournal() const {
        bool read = false;
        const std::string journal = EncodeUtf8Escaped(Journal());
        platform::ScopedFaultHook look([&](platform::FsCall call, std::string_view path) {
            if (call == platform::FsCall::OpenRead && path == journal) read = true;
            return 0;
        });
        const bool offered = HasUndo(dir.Folder());
        return {offered, read};
    }
};

TEST_F(JournalSummaryTest, AFinishedRunIsOfferedFromItsSummaryAlone) {
    const std::optional<JournalSummary> summary = ReadJournalSummary(dir.Folder());
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->files, 3);
    ASSERT_EQ(summary->probes.size(), 3u);
    EXPECT_EQ(summary->probes.back().name, u"nc.txt");
    EXPECT_EQ(ParseJournalSummary(FormatJournalSummary(*summary)), summary);
    EXPECT_EQ(HasUndoReadingJournal(), std::make_pair(true, false));

    // The undo that takes everything back leaves neither.
    host = {};
    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_FALSE(platform::PathExists(Journal()));
    EXPECT_FALSE(platform::PathExists(Summary()));
    EXPECT_FALSE(HasUndo(dir.Folder()));
}

TEST_F(JournalSummaryTest, ASummaryThatCannotTellLeavesTheAnswerToTheJournal) {
    std::string summary;
    ASSERT_TRUE(platform::ReadWholeFile(Summary(), summary));
    std::string journal;
    ASSERT_TRUE(platform::ReadWholeFile(Journal(), journal));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool offered;
    } cases[] = {
        {"missing", [&] { ASSERT_TRUE(platform::DeleteFile(Summary())); }, true},
        {"not a summary",
         [&] { ASSERT_TRUE(platform::ReplaceFileContents(Summary(), "\xff\r\n")); }, true},
        {"cut short",
         [&] { ASSERT_TRUE(platform::ReplaceFileContents(Summary(), summary.substr(0, 60))); },
         true},
        {"a probe outside the folder",
         [&] {
             std::string hostile = summary;
             const std::size_t at = hostile.find("P\tna.txt");
             ASSERT_NE(at, std::string::npos);
             hostile.replace(at, 8, "P\t../na.txt");
             ASSERT_TRUE(platform::ReplaceFileContents(Summary(), hostile));
         },
         true},
        // The journal grew since (a killed run continued it): the summary is of another.
        {"journal changed since",
         [&] { ASSERT_TRUE(platform::ReplaceFileContents(Journal(), journal + "G\t0\r\n")); },
         true},
        // Every file renamed back by hand: the summary's files are not found, and the
        // journal says there is nothing to take back.
        {"files renamed back by hand",
         [&] {
             for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
                 ASSERT_TRUE(
                     platform::RenameNoReplace(dir.Path(std::string("n") + name), dir.Path(name)));
             }
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::ReplaceFileContents(Summary(), summary));
        ASSERT_TRUE(platform::ReplaceFileContents(Journal(), journal));
        c.change();
        EXPECT_EQ(HasUndoReadingJournal(), std::make_pair(c.offered, true));
    }
}

TEST_F(JournalSummaryTest, AnyChangeOfTheJournalDropsTheSummaryUntilItIsClosedAgain) {
    dir.WriteFile("a.txt", "created since");  // in the way of na.txt
    host = {};
    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);  // b and c go back
    // The undo's own records are in the journal now: only the journal can tell.
    EXPECT_FALSE(platform::PathExists(Summary()));
    EXPECT_EQ(HasUndoReadingJournal(), std::make_pair(true, true));

    // A new run replaces the journal and has a summary of its own again.
    ASSERT_TRUE(platform::DeleteFile(dir.Path("a.txt")));
    RenameOptions options = Options(1);
    options.TargetText = u"x";
    ASSERT_EQ(Run(options), RunStatus::Done);
    const std::optional<JournalSummary> summary = ReadJournalSummary(dir.Folder());
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->files, 3);
    EXPECT_EQ(HasUndoReadingJournal(), std::make_pair(true, false));
}

TEST(JournalSummaryFormat, OnlyAWholeSummaryOfKnownLinesIsRead) {
    JournalSummary summary;
    summary.journalSize = 1234;
    summary.journalModified = -5;
    summary.folder = u"/data/写真/";
    summary.recorded = platform::FolderIdentity{7, 8, 9};
    summary.files = 300000;
    summary.probes = {{u"a%20 写.txt", {1, 2, 3, 4}}, {u"ｂ.txt", {5, 6, 7, 8}}};
    const std::string text = FormatJournalSummary(summary);
    EXPECT_EQ(ParseJournalSummary(text), summary);
    for (std::size_t cut = 0; cut < text.size(); ++cut)
        EXPECT_FALSE(ParseJournalSummary(text.substr(0, cut)).has_value()) << cut;
    EXPECT_FALSE(ParseJournalSummary(text + "Z\r\n").has_value());
    std::string unknown = text;
    unknown.insert(unknown.find("N\t"), "Q\t1\r\n");
    EXPECT_FALSE(ParseJournalSummary(unknown).has_value());
}

}  // namespace
}  // namespace rivenor::testing
