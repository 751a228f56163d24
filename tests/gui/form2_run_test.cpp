// Runs of the list-up window on real folders: the list written, the caption showing the
// progress and restored, the controls off during the run and on again, stops and closes
// during the run; and the main window's menu item that opens the window.

#include <QCheckBox>
#include <QCloseEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gui/form1_fixture.h"
#include "gui/form2_fixture.h"
#include "gui/list_up/list_up_window.h"
#include "platform/fault_injection.h"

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
    IncludeSubfolders()->setChecked(true);
    std::vector<QString> captions;
    QObject::connect(&window, &QWidget::windowTitleChanged,
                     [&captions](const QString& title) { captions.push_back(title); });
    host.answers = {kAnswerYes};
    StartButton()->click();

    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], kStartQuestion);
    EXPECT_EQ(host.messages[1],
              (MessageBoxRequest{u"正常に出力されました。", MessageButtons::Ok,
                                 MessageIcon::Information, DefaultButton::First}));
    // Asked while the window could still be used; told with the caption back and the
    // controls still off.
    EXPECT_EQ(host.command1EnabledAtMessage, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.captionsAtMessage, (std::vector<QString>{kCaption, kCaption}));
    // The folders read are counted; a slow machine may show counts between these.
    ASSERT_GE(captions.size(), 5u);
    EXPECT_EQ(captions[0], QStringLiteral("検索中・・・"));
    EXPECT_EQ(captions[1], QStringLiteral("検索中・・・ 1フォルダ"));
    EXPECT_EQ(std::vector<QString>(captions.end() - 3, captions.end()),
              (std::vector<QString>{QStringLiteral("検索中・・・ 4フォルダ"),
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
    ListFiles()->click();
    Attributes(0)->click();
    host.answers = {kAnswerYes};
    StartButton()->click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"正常に出力されました。");
    const std::vector<std::string> lines = SplitCrLf(temp.ReadFile("data/FL261221.txt"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "該当件数　　：「 1 件」（サブ フォルダは含まない）");
    EXPECT_EQ(lines[4], temp.path().string() + "/data/top.txt");
}

// A greyed Check1 lists the folder alone, and the header says nothing of subfolders.
TEST_F(Form2Test, AGreyedCheck1ListsTheFolderAloneWithNoWordOnSubfolders) {
    Open(Data());
    ListFiles()->click();
    Attributes(2)->click();
    IncludeSubfolders()->setTristate(true);
    IncludeSubfolders()->setCheckState(Qt::PartiallyChecked);
    host.answers = {kAnswerYes};
    StartButton()->click();
    ASSERT_EQ(host.messages.size(), 2u);
    const std::vector<std::string> lines = SplitCrLf(temp.ReadFile("data/FL261221.txt"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "該当件数　　：「 1 件」");
    EXPECT_EQ(lines[4], temp.path().string() + "/data/top.txt");
}

// Esc, 中止, a close and MNU_Return each stop the run at the walk's first look at pending
// events: nothing is written, an old list stays byte for byte, the message says so, and
// a close takes effect once the run is over. Meanwhile every control is off but
// MNU_Return, and 中止 stands where Command1 is.
TEST_F(Form2Test, StopsDuringTheRunKeepTheOldListAndSaySo) {
    enum class Stop { Esc, StopButton, Close, MenuReturn };
    struct Case {
        const char* what;
        Stop stop;
        bool oldList;
        bool closes;
    };
    const Case cases[] = {
        {"Esc", Stop::Esc, false, false},
        {"Esc over an old list", Stop::Esc, true, false},
        {"中止", Stop::StopButton, false, false},
        {"close box", Stop::Close, true, true},
        {"MNU_Return", Stop::MenuReturn, false, true},
    };
    const std::string oldList("old\r\n\x82\xa0 list", 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.oldList) temp.WriteFile("data/FD261221.txt", oldList);
        host = {};
        Form2& window = Open(Data());
        IncludeSubfolders()->setChecked(true);
        host.answers = {kAnswerYes, kAnswerYes};
        std::vector<std::pair<QString, bool>> statesDuringRun;
        bool stopShown = false;
        // The walk on the job's thread waits for the stop, however slow the machine, so
        // the stop always comes mid-run.
        const std::thread::id windowThread = std::this_thread::get_id();
        std::atomic<bool> stopAsked{false};
        platform::ScopedFaultHook hold([&](platform::FsCall made, std::string_view) {
            if (made != platform::FsCall::OpenDir || std::this_thread::get_id() == windowThread)
                return 0;
            for (int waited = 0; !stopAsked && waited < 10000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        });
        QTimer::singleShot(0, &window, [&] {
            statesDuringRun = EnabledStates();
            auto* stop = window.findChild<QPushButton*>(QStringLiteral("cmdStop"));
            ASSERT_NE(stop, nullptr);
            stopShown = stop->isVisible() && stop->isEnabled() && stop->hasFocus() &&
                        stop->text() == QStringLiteral("中止") &&
                        stop->accessibleName() == QStringLiteral("中止") &&
                        stop->geometry() ==
                            QRect(StartButton()->mapTo(&window, QPoint()), StartButton()->size());
            switch (c.stop) {
                case Stop::Esc:
                    SendKey(OutputFile(), Qt::Key_Escape);
                    break;
                case Stop::StopButton:
                    stop->click();
                    break;
                case Stop::Close:
                    window.close();
                    break;
                case Stop::MenuReturn:
                    MenuReturn()->trigger();
                    break;
            }
            stopAsked = true;
            // Still running: the window waits for the run's end.
            EXPECT_TRUE(window.isVisible());
        });
        StartButton()->click();

        for (const auto& [name, enabled] : statesDuringRun)
            EXPECT_EQ(enabled, name == QStringLiteral("MNU_Return")) << name.toStdString();
        EXPECT_FALSE(statesDuringRun.empty());
        EXPECT_TRUE(stopShown);
        ASSERT_FALSE(host.messages.empty());
        const std::u16string typed = TextOf("Text2");
        EXPECT_EQ(host.messages.back(),
                  (MessageBoxRequest{
                      c.oldList ? u"出力処理を中止しました。\r\n'" + typed + u"'は元のままです。"
                                : u"出力処理を中止しました。\r\n"
                                  u"ファイルは出力されていません。",
                      MessageButtons::Ok, MessageIcon::Information, DefaultButton::First}));
        if (c.oldList) {
            EXPECT_EQ(temp.ReadFile("data/FD261221.txt"), oldList);
        } else {
            EXPECT_FALSE(temp.Exists("data/FD261221.txt"));
        }
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdStop")), nullptr);
        EXPECT_EQ(window.windowTitle(), kCaption);
        EXPECT_EQ(window.isVisible(), !c.closes);
        if (!c.closes) ExpectAllEnabled();
        if (c.oldList) std::filesystem::remove(temp.path() / "data" / "FD261221.txt");
    }
}

TEST_F(Form2Test, NothingFoundRestoresTheWindowAndWritesNoFile) {
    temp.Create({"empty/"});
    Open(temp.Path("empty"));
    host.answers = {kAnswerYes};
    StartButton()->click();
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
        StartButton()->click();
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
    EXPECT_EQ(seen.text1, ToQString(FileView()->Path()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace rivenor::testing
