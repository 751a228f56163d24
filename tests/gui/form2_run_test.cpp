// Runs of the list-up window on real folders: the list written, the caption showing the
// progress and restored, the controls off during the run and on again, close requests
// refused meanwhile; and the main window's menu item that opens the window.

#include <QCheckBox>
#include <QCloseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "gui/form1_fixture.h"
#include "gui/form2_fixture.h"
#include "gui/list_up/list_up_window.h"
#include "gui/widgets/set_controls_enabled.h"

namespace rivenor::testing {
namespace {

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return lines;
}

TEST_F(Form2Test, RunWritesTheListShowsProgressAndRestoresTheWindow) {
    Form2& window = Open(Data());
    Find<QCheckBox>("Check1")->setChecked(true);
    std::vector<QString> captions;
    QObject::connect(&window, &QWidget::windowTitleChanged,
                     [&captions](const QString& title) { captions.push_back(title); });
    host.answers = {kAnswerYes};
    Button("Command1")->click();

    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], kStartQuestion);
    EXPECT_EQ(host.messages[1],
              (MessageBoxRequest{u"正常に出力されました。", MessageButtons::Ok,
                                 MessageIcon::Information, DefaultButton::First}));
    // Asked while the window could still be used; told with the caption back and the
    // controls still off.
    EXPECT_EQ(host.command1EnabledAtMessage, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.captionsAtMessage, (std::vector<QString>{kCaption, kCaption}));
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("検索中・・・"),
                                              QStringLiteral("保存中・・・"), kCaption}));
    EXPECT_EQ(window.windowTitle(), kCaption);
    ExpectAllEnabled();
    EXPECT_TRUE(window.isVisible());

    const std::string data = temp.path().string() + "/data";
    std::vector<std::string> lines = SplitCrLf(temp.ReadFile("data/FD261221.txt"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "2026/12/21 14:03:27");
    EXPECT_EQ(lines[1], "検索フォルダ：「" + data + "」");
    EXPECT_EQ(lines[2], "該当件数　　：「 3 件」（サブ フォルダを含む）");
    EXPECT_EQ(lines[3], "");
    const std::vector<std::string> listed(lines.begin() + 4, lines.end());
    // Each folder before its contents; the order of siblings is the file system's.
    const auto a = std::find(listed.begin(), listed.end(), data + "/A/");
    const auto sub = std::find(listed.begin(), listed.end(), data + "/A/Sub/");
    EXPECT_LT(a, sub);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{data + "/A/", data + "/A/Sub/", data + "/B/"}));
}

TEST_F(Form2Test, RunListsFilesOfTheFolderOnlyWithoutSubfolders) {
    Open(Data());
    Radio("Option1(1)")->click();
    Radio("Option2(0)")->click();
    host.answers = {kAnswerYes};
    Button("Command1")->click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"正常に出力されました。");
    const std::vector<std::string> lines = SplitCrLf(temp.ReadFile("data/FL261221.txt"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "該当件数　　：「 1 件」（サブ フォルダは含まない）");
    EXPECT_EQ(lines[4], temp.path().string() + "/data/top.txt");
}

TEST_F(Form2Test, CloseRequestsDuringTheRunAreIgnored) {
    Form2& window = Open(Data());
    Find<QCheckBox>("Check1")->setChecked(true);
    host.answers = {kAnswerYes};
    // Delivered while the writer lets the window take its events.
    QApplication::postEvent(Text("Text1"),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QApplication::postEvent(&window, new QCloseEvent);
    Button("Command1")->click();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"正常に出力されました。");
    EXPECT_TRUE(temp.Exists("data/FD261221.txt"));
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    ExpectAllEnabled();
    // Once the run is over the window closes again.
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Form2Test, NothingFoundRestoresTheWindowAndWritesNoFile) {
    temp.Create({"empty/"});
    Open(temp.Path("empty"));
    host.answers = {kAnswerYes};
    Button("Command1")->click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              (MessageBoxRequest{u"１件もありませんでした。", MessageButtons::Ok,
                                 MessageIcon::Information, DefaultButton::First}));
    EXPECT_TRUE(temp.Names("empty").empty());
    EXPECT_EQ(form->windowTitle(), kCaption);
    ExpectAllEnabled();
}

// A folder whose name holds percent signs is listed itself, beside the folder its
// expansion would name, and receives the list; the defaults are left as they are.
TEST_F(Form2Test, FolderNamesWithPercentSignsAreListedAsTheyStand) {
    const char* const oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", "/root", 1);
    ::unsetenv("済");
    temp.Create({"2024年/other/", "2024年%済%/mine/", "dir%HOME%x/inside/", "dir/rootx/"});
    const std::string root = temp.path().string() + "/";
    struct Case {
        std::string folder, listed;
    };
    for (const Case& c : {Case{"2024年%済%", "mine"}, Case{"dir%HOME%x", "inside"}}) {
        host.messages.clear();
        Open(temp.Path(c.folder));
        EXPECT_EQ(TextOf("Text2"), temp.Path(c.folder + "/FD261221.txt"));
        host.answers = {kAnswerYes};
        Button("Command1")->click();
        ASSERT_EQ(host.messages.size(), 2u) << c.folder;
        EXPECT_EQ(host.messages[1].text, u"正常に出力されました。") << c.folder;
        const std::vector<std::string> lines = SplitCrLf(temp.ReadFile(c.folder + "/FD261221.txt"));
        ASSERT_EQ(lines.size(), 5u) << c.folder;
        EXPECT_EQ(lines[1], "検索フォルダ：「" + root + c.folder + "」");
        EXPECT_EQ(lines[4], root + c.folder + "/" + c.listed + "/");
    }
    EXPECT_EQ(temp.Names("2024年"), std::vector<std::string>{"other"});
    EXPECT_EQ(temp.Names("dir/rootx"), std::vector<std::string>{});
    ::setenv("HOME", keptHome.c_str(), 1);
}

TEST_F(Form2Test, SetControlsEnabledSwitchesEveryControlButTheNamedOnes) {
    Form2& window = Open(Data());
    SetControlsEnabled(&window, false, QStringLiteral("Text2"), QStringLiteral("MNU_Return"), {});
    std::set<QString> seen;
    for (const auto& [name, enabled] : EnabledStates()) {
        seen.insert(name);
        EXPECT_EQ(enabled, name == "Text2" || name == "MNU_Return") << name.toStdString();
    }
    EXPECT_EQ(seen, kControlNames);
    SetControlsEnabled(&window, false);
    EXPECT_FALSE(Text("Text2")->isEnabled());
    EXPECT_FALSE(MenuReturn()->isEnabled());
    // Names match exactly: a different case spares nothing.
    SetControlsEnabled(&window, true, QStringLiteral("text1"));
    ExpectAllEnabled();
}

// The main window's menu item opens the window modally, on the folder of its file list.
class ListUpOpenerTest : public Form1Test {};

TEST_F(ListUpOpenerTest, MenuOpensTheListUpWindowModallyOnTheFileListFolder) {
    Form1Options options = Options();
    options.openListUp = ShowListUpWindow;
    Form1& main = Open(std::move(options));
    struct Seen {
        bool shown = false, modal = false;
        QWidget* parent = nullptr;
        QString title, text1;
    } seen;
    QTimer::singleShot(0, [&seen] {
        auto* listUp = qobject_cast<Form2*>(QApplication::activeModalWidget());
        if (listUp == nullptr) return;
        seen = {true, listUp->isModal(), listUp->parentWidget(), listUp->windowTitle(),
                listUp->findChild<QLineEdit*>(QStringLiteral("Text1"))->text()};
        listUp->close();
    });
    main.findChild<QAction*>(QStringLiteral("MNU_ListUp"))->trigger();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, &main);
    EXPECT_EQ(seen.title, kCaption);
    EXPECT_EQ(seen.text1, ToQString(File1()->Path()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace rivenor::testing
