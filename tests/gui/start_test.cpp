// The main window started on the folder or files of the command line.

#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "gui/form1_fixture.h"
#include "gui/main_window/command_line.h"

namespace rivenor::testing {
namespace {

class StartTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"work/z.txt", "given/a.txt", "given/b.txt", "given/c.txt", "given/sub/",
                     "elsewhere/a.txt"});
    }
};

TEST_F(StartTest, FolderAndFilesOpenAndSelectAsIfDropped) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::u16string> selected;
    };
    // The two files are given as c then a but expected as a then c, the order of the list. In the
    // third case elsewhere/a.txt must not select given/a.txt, which has the same name.
    const Case cases[] = {
        {"a folder", {}, {}},
        {"two files", {"given/c.txt", "given/a.txt"}, {u"a.txt", u"c.txt"}},
        {"a file of another folder", {"given/b.txt", "elsewhere/a.txt"}, {u"b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form1Options options = Options();
        options.startFolder = temp.Path("given");
        for (const std::string& file : c.files) options.startFiles.push_back(temp.Path(file));
        Open(std::move(options));
        EXPECT_EQ(Find<QWidget>("Dir1"), static_cast<QWidget*>(FolderView()));
        EXPECT_EQ(FolderView()->Path(), temp.Path("given"));
        EXPECT_EQ(FileView()->Path(), temp.Path("given"));
        EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt"}));
        EXPECT_EQ(SelectedNames(), c.selected);
        EXPECT_TRUE(host.messages.empty());
        form.reset();
    }
}

TEST_F(StartTest, UnreadablePathsAreReportedAfterTheWindowIsShown) {
    Form1Options options = Options();
    options.startNotice = UnreadablePathMessage({temp.Path("none")});
    Open(std::move(options));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(
        host.messages[0].text,
        temp.Path("none") +
            u"\n\n指定されたファイルまたはフォルダが見つからないか、読み取ることが出来ません。");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    // No start folder was set here, so the window is on the fixture's work folder.
    EXPECT_EQ(FileView()->Path(), Work());
}

// As the program starts on `rivenor given/b.txt given/.secret.txt elsewhere/a.txt`: the
// hidden file and the file of another folder are named once the window shows, and a run
// acts on exactly what File1 shows selected.
TEST_F(StartTest, HiddenFilesAndFilesOfAnotherFolderAreNamedNotDropped) {
    temp.Create({"given/.secret.txt"});
    // The relative arguments are resolved against temp.Folder(), so the outcome does not depend on
    // the directory the tests run in.
    const CommandLine line =
        ParseCommandLine({QStringLiteral("rivenor"), QStringLiteral("given/b.txt"),
                          QStringLiteral("given/.secret.txt"), QStringLiteral("elsewhere/a.txt")},
                         temp.Folder());
    Form1Options options = Options();
    options.startFolder = line.start.folder;
    options.startFiles = line.start.files;
    options.startNotice = StartPathsMessage(line.start);
    Open(std::move(options));

    EXPECT_EQ(FileView()->Path(), temp.Path("given"));
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"b.txt"});
    ASSERT_EQ(host.messages.size(), 1u);
    // The notice names the file of the other folder before the hidden one, though the arguments
    // came the other way round.
    EXPECT_EQ(host.messages[0].text,
              temp.Path("elsewhere/a.txt") + u"\n\n開いたフォルダ'" + temp.Path("given") +
                  u"'のファイルではないため、使用しませんでした。\n\n" +
                  temp.Path("given/.secret.txt") +
                  u"\n\n隠しファイルのため、一覧に表示されず、選択されていません。");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);

    Rule(1)->click();
    TargetText()->setText(QStringLiteral("Z_"));
    Find<QPushButton>("Command1")->click();
    // Only b.txt has gained the prefix; the other three must still be found under their old names.
    for (const char* name :
         {"given/Z_b.txt", "given/a.txt", "given/.secret.txt", "elsewhere/a.txt"})
        EXPECT_TRUE(std::filesystem::exists(temp.path() / name)) << name;
}

TEST_F(StartTest, TimestampPageFromTheCommandLineIsNotSaved) {
    struct Case {
        const char* what;
        bool userSwitches;
        std::string saved;
    };
    const Case cases[] = {
        {"page kept", false, ""},
        {"page changed by the user", true, "[MainForm]\r\nSwitch=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings left by one case would spoil the check for a missing file in another; remove
        // does nothing when there is no file.
        std::filesystem::remove(temp.path() / "settings/rivenor.ini");
        Form1Options options = Options();
        options.startOnTimestampPage = true;
        Form1& window = Open(std::move(options));
        EXPECT_EQ(window.Mode(), 1);
        EXPECT_TRUE(TimestampMode()->isChecked());
        window.SaveScreenshots(QString::fromStdU16String(temp.Path("shot")));
        if (c.userSwitches) {
            // Going away and back ends on the page the window started with, yet Switch=1 is
            // expected: what counts is that the user switched, not that the page differs.
            RenameMode()->click();
            TimestampMode()->click();
        }
        window.close();
        if (c.saved.empty()) {
            // An empty string stands for no settings file at all, not for a file without content.
            EXPECT_FALSE(temp.Exists("settings/rivenor.ini"));
        } else {
            EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"), c.saved);
        }
        form.reset();
    }
}

TEST_F(StartTest, ListUpOpensOnTheGivenFolderOnceShown) {
    std::vector<std::u16string> opened;
    Form1Options options = Options();
    options.startFolder = temp.Path("given");
    options.openListUpAtStart = true;
    options.openListUp = [&](const std::u16string& folder, QWidget*) { opened.push_back(folder); };
    Open(std::move(options));
    // Lets queued events run first, so that an opening posted while the window was being shown is
    // counted; a second opening would fail the check too.
    QApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::u16string>{temp.Path("given")}));
}

}  // namespace
}  // namespace rivenor::testing
