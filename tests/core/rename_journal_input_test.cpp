// A journal is input like any other file: one whose records name anything but entries of
// its own folder is refused whole, with a message naming it, and left as it is; no file
// moves into or out of the folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "rename/rename_journal.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

class JournalInputTest : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        dir.Create({"a.txt", "b.txt", "sub/"});
        outside.Create({"secret.txt"});
        RenameOptions options = Options(1);
        options.TargetText = u"n";
        ASSERT_EQ(Run(options), RunStatus::Done);  // na.txt, nb.txt, and a journal
    }

    std::string Record(const std::string& from, const std::string& to,
                       const platform::FileIdentity& id) const {
        return "R\t" + from + "\t" + to + "\t" + std::to_string(id.device) + "\t" +
               std::to_string(id.file) + "\t" + std::to_string(id.size) + "\t" +
               std::to_string(id.modified) + "\r\n";
    }
    platform::FileIdentity IdentityOf(const std::u16string& path) const {
        platform::FileIdentity id;
        EXPECT_TRUE(platform::GetFileIdentity(path, id));
        return id;
    }
    // The outside folder as a path from the renamed one ("../…").
    std::string Outside() const {
        return std::filesystem::relative(outside.path(), dir.path()).generic_string();
    }

    TempFolder outside;
};

TEST_F(JournalInputTest, RecordsNamingAnythingButAnEntryOfTheFolderRefuseTheWholeJournal) {
    const platform::FileIdentity na = IdentityOf(dir.Path("na.txt"));
    const platform::FileIdentity secret = IdentityOf(outside.Path("secret.txt"));
    const std::string absolute = EncodeUtf8Escaped(outside.Folder()) + "stolen_a.txt";
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"old name up and out", Record(Outside() + "/stolen_a.txt", "na.txt", na)},
        {"old name as a full path", Record(absolute, "na.txt", na)},
        {"new name outside, pulled in", Record("secret.txt", Outside() + "/secret.txt", secret)},
        {"into a subfolder", Record("sub/a.txt", "na.txt", na)},
        {"the folder itself", Record(".", "na.txt", na)},
        {"its parent", Record("..", "na.txt", na)},
        {"new name ..", Record("a.txt", "..", na)},
        {"a NUL in the name", Record("a%0000.txt", "na.txt", na)},
        {"an empty name", Record("", "na.txt", na)},
        {"a record that is not one", "R\ta.txt\tna.txt\t1\r\n"},
    };
    const std::u16string path = JournalPath(dir.Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A plain record beside it: refused too, as the journal is refused whole.
        const std::string journal = "Rivenor rename journal 1\r\nF\t" +
                                    EscapeJournalName(dir.Folder()) + "\r\n" +
                                    Record("b.txt", "nb.txt", IdentityOf(dir.Path("nb.txt"))) +
                                    c.record + "O\t0\tDD\r\nE\r\n";
        ASSERT_TRUE(platform::ReplaceFileContents(path, journal));
        const Files inside = dir.Snapshot();
        const Files beyond = outside.Snapshot();

        EXPECT_TRUE(HasUndo(dir.Folder()));  // offered, so that the user learns why not
        host = {};
        EXPECT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Failed);
        EXPECT_EQ(
            host.messages,
            (std::vector{Error(u"元に戻すための記録「" + path +
                               u"」に、このフォルダのファイル名ではない名前があるため、"
                               u"元に戻す処理は行いません。\r\n記録はそのまま残してあります。")}));
        EXPECT_EQ(dir.Snapshot(), inside);
        EXPECT_EQ(outside.Snapshot(), beyond);
        std::string left;
        ASSERT_TRUE(platform::ReadWholeFile(path, left));
        EXPECT_EQ(left, journal);
    }

    // A later run starts a journal of its own, which undoes as usual.
    RenameOptions options = Options(1);
    options.TargetText = u"x";
    ASSERT_EQ(Run(options), RunStatus::Done);
    host = {};
    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), (Files{{"na.txt", "a.txt"}, {"nb.txt", "b.txt"}}));
    EXPECT_EQ(outside.Snapshot(), (Files{{"secret.txt", "secret.txt"}}));
}

}  // namespace
}  // namespace rivenor::testing
