// The main window started on the folder or files of the command line.

#include <QTimer>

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
        EXPECT_EQ(Find<QWidget>("Dir1"), static_cast<QWidget*>(Dir1()));
        EXPECT_EQ(Dir1()->Path(), temp.Path("given"));
        EXPECT_EQ(File1()->Path(), temp.Path("given"));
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
    EXPECT_EQ(File1()->Path(), Work());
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
        std::filesystem::remove(temp.path() / "settings/rivenor.ini");
        Form1Options options = Options();
        options.startOnTimestampPage = true;
        Form1& window = Open(std::move(options));
        EXPECT_EQ(window.Mode(), 1);
        EXPECT_TRUE(Radio("Option1(1)")->isChecked());
        window.SaveScreenshots(QString::fromStdU16String(temp.Path("shot")));
        if (c.userSwitches) {
            Radio("Option1(0)")->click();
            Radio("Option1(1)")->click();
        }
        window.close();
        if (c.saved.empty()) {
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
    QApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::u16string>{temp.Path("given")}));
}

}  // namespace
}  // namespace rivenor::testing
