// The list-up window: defaults, the proposed output name, the input checks, drops, the
// folder chooser, Esc and the menu, and whole runs on real folders.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QFontInfo>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/qt_host.h"
#include "app/qt_strings.h"
#include "common/strings.h"
#include "listup/window/form2.h"
#include "listup/window/set_controls_enabled.h"
#include "platform/process.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor::testing {
namespace {

QString Q(std::u16string_view text) { return ToQString(text); }

const QString kCaption = QStringLiteral("フォルダ／ファイル名 リストアップ");

// Every named control and menu item of the window.
const std::set<QString> kControlNames = {
    "Label1(0)",  "Text1",      "Command2",   "Check1",     "Option1(0)",
    "Option1(1)", "Picture1",   "Option2(0)", "Option2(1)", "Option2(2)",
    "Label1(1)",  "Text2",      "Command1",   "MNU_Return"};

// Records the window's state whenever a message is shown, so a test can see what the
// user saw at that moment.
class ObservingHost : public ScriptedHost {
public:
    QWidget* window = nullptr;
    std::vector<QString> captionsAtMessage;
    std::vector<bool> command1EnabledAtMessage;

    int ShowMessage(const MessageBoxRequest& request) override {
        captionsAtMessage.push_back(window->windowTitle());
        command1EnabledAtMessage.push_back(
            window->findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
        return ScriptedHost::ShowMessage(request);
    }
    // Focus moves go to the real controls as well.
    void SetFocus(std::u16string_view controlName) override {
        ScriptedHost::SetFocus(controlName);
        QtHost(window).SetFocus(controlName);
    }
};

struct PickerCall {
    QWidget* owner;
    std::u16string instruction;
    std::u16string initialFolder;
};

class Form2Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClockForTesting([] { return platform::LocalDateTime{2026, 12, 21, 14, 3, 27}; });
        platform::OverrideProgramLocationForTesting(temp.Folder(), u"rivenor");
        temp.Create({"data/A/Sub/", "data/B/", "data/A/inner.txt", "data/top.txt", "note.txt"});
    }
    void TearDown() override {
        form.reset();
        platform::SetClockForTesting(nullptr);
        platform::OverrideProgramLocationForTesting(u"", u"");
    }

    std::u16string Data() const { return temp.Path("data"); }

    Form2& Open(const std::u16string& folder) {
        form = std::make_unique<Form2>(folder);
        host.window = form.get();
        form->SetMessageHost(&host);
        form->SetFolderPicker([this](QWidget* owner, const std::u16string& instruction,
                                     const std::u16string& initial) {
            pickerCalls.push_back({owner, instruction, initial});
            return pickerAnswer;
        });
        form->show();
        QApplication::processEvents();
        return *form;
    }

    template <class T = QWidget>
    T* Find(const char* name) const {
        T* control = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Text(const char* name) const { return Find<QLineEdit>(name); }
    QRadioButton* Radio(const char* name) const { return Find<QRadioButton>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QAction* MenuReturn() const { return Find<QAction>("MNU_Return"); }

    void SetText(const char* name, const std::u16string& text) const { Text(name)->setText(Q(text)); }
    std::u16string TextOf(const char* name) const { return ToU16(Text(name)->text()); }

    // Every named control with its enabled state.
    std::vector<std::pair<QString, bool>> EnabledStates() const {
        std::vector<std::pair<QString, bool>> states;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (kControlNames.count(control->objectName())) {
                states.emplace_back(control->objectName(), control->isEnabled());
            }
        }
        states.emplace_back(MenuReturn()->objectName(), MenuReturn()->isEnabled());
        return states;
    }
    void ExpectAllEnabled() const {
        for (const auto& [name, enabled] : EnabledStates()) EXPECT_TRUE(enabled) << name.toStdString();
    }

    static void SendKey(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // A drop as a file manager sends it: file URLs.
    static void Drop(QWidget* target, QMimeData* data) {
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        delete data;
    }
    static void DropPaths(QWidget* target, const std::vector<std::u16string>& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const auto& path : paths) urls << UrlFromLocalPath(path);
        data->setUrls(urls);
        Drop(target, data);
    }

    TempFolder temp;
    ObservingHost host;
    std::vector<PickerCall> pickerCalls;
    std::u16string pickerAnswer;
    std::unique_ptr<Form2> form;
};

const MessageBoxRequest kStartQuestion{u"出力処理を開始しますか?", MessageButtons::YesNo,
                                       MessageIcon::Question, DefaultButton::Second};

TEST_F(Form2Test, OpensWithTheDefaults) {
    Form2& window = Open(Data());
    EXPECT_EQ(window.windowTitle(), kCaption);
    EXPECT_EQ(TextOf("Text1"), Data());
    EXPECT_FALSE(Find<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(Radio("Option1(0)")->isChecked());
    EXPECT_FALSE(Radio("Option1(1)")->isChecked());
    EXPECT_TRUE(Radio("Option2(2)")->isChecked());
    EXPECT_FALSE(Radio("Option2(0)")->isChecked() || Radio("Option2(1)")->isChecked());
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FD261221.txt");
    EXPECT_EQ(window.focusWidget(), Text("Text1"));
    ExpectAllEnabled();
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Form2Test, ControlsCarryTheirCaptionsAndTheWindowIsFixedInSize) {
    Form2& window = Open(Data());
    const std::vector<std::pair<const char*, std::u16string>> captions = {
        {"Command2", u"参照(&B)"},
        {"Check1", u"サブ フォルダも検索"},
        {"Option1(0)", u"フォルダを出力"},
        {"Option1(1)", u"ファイルを出力"},
        {"Option2(0)", u"通常のファイルとフォルダのみを対象とする"},
        {"Option2(1)", u"隠しファイルとフォルダも対象とする"},
        {"Option2(2)", u"全てのファイルとフォルダを対象とする"},
        {"Command1", u"リストの出力(&G)"},
    };
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(Find<QAbstractButton>(name)->text(), Q(caption)) << name;
    }
    EXPECT_EQ(Find<QLabel>("Label1(0)")->text(), Q(u"対象フォルダ"));
    EXPECT_EQ(Find<QLabel>("Label1(1)")->text(), Q(u"出力ファイル名"));
    EXPECT_EQ(MenuReturn()->text(), Q(u"戻る(&R)"));
    // The two option groups are apart: Option2 sits in Picture1.
    for (const char* name : {"Option2(0)", "Option2(1)", "Option2(2)"}) {
        EXPECT_EQ(Find(name)->parentWidget(), Find("Picture1")) << name;
    }
    Radio("Option2(0)")->click();
    EXPECT_TRUE(Radio("Option1(0)")->isChecked());
    // The design's fonts, or the proportional IPA Gothic where they are not installed,
    // whatever language the font database names them in.
    const std::set<QString> gothic = {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "IPA Pゴシック"};
    for (const char* name : {"Text1", "Option2(0)", "Command1"}) {
        const QFontInfo font(Find(name)->font());
        EXPECT_TRUE(gothic.count(font.family())) << name << ": " << font.family().toStdString();
        EXPECT_EQ(font.pointSize(), 9) << name;
    }
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// The place a control draws its caption in, in the window's coordinates.
QRect CaptionArea(const QWidget* control) {
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const QString text = button != nullptr ? button->text() : qobject_cast<const QLabel*>(control)->text();
    QRect area = control->rect();
    if (const auto* push = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(push);
        area = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    } else if (button != nullptr) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = qobject_cast<const QRadioButton*>(control) != nullptr;
        area = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    }
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    const QSize needed(control->fontMetrics().horizontalAdvance(shown), control->fontMetrics().height());
    if (area.width() < needed.width() || area.height() < needed.height()) return {};
    return QRect(control->mapTo(control->window(), area.topLeft()), area.size());
}

TEST_F(Form2Test, EveryCaptionShowsWholeAndNoControlsOverlap) {
    Form2& window = Open(Data());
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!kControlNames.count(control->objectName())) continue;
        const std::string name = control->objectName().toStdString();
        // Inside its container and the window.
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name;
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
            const QRect caption = CaptionArea(control);
            EXPECT_FALSE(caption.isEmpty()) << name << " cuts its caption";
        }
        for (QWidget* other : control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == control || !kControlNames.count(other->objectName())) continue;
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << name << " overlaps " << other->objectName().toStdString() << " at "
                << control->geometry().intersected(other->geometry()).x() << ","
                << control->geometry().intersected(other->geometry()).y();
        }
    }
}

TEST_F(Form2Test, DefaultOutputNameFollowsTheFolderAsTyped) {
    Open(Data());
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {Data() + u"/", Data() + u"/FD261221.txt"},
        {Data(), Data() + u"/FD261221.txt"},
        {u"%HOME%/lists", u"%HOME%/lists/FD261221.txt"},  // unexpanded
        {u"", u"/FD261221.txt"},
    };
    for (const auto& [folder, expected] : cases) {
        SetText("Text2", u"typed by the user");
        SetText("Text1", folder);
        EXPECT_EQ(TextOf("Text2"), expected) << ToQString(folder).toStdString();
    }
}

TEST_F(Form2Test, DefaultOutputNameFollowsTheListKind) {
    Open(Data());
    SetText("Text2", u"mine.txt");
    Radio("Option1(1)")->click();
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FL261221.txt");
    Radio("Option1(0)")->click();
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FD261221.txt");

    // With no folder the click leaves the name alone.
    SetText("Text1", u"");
    SetText("Text2", u"mine.txt");
    Radio("Option1(1)")->click();
    EXPECT_EQ(TextOf("Text2"), u"mine.txt");
    // The next change of the folder proposes a file list.
    SetText("Text1", Data());
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FL261221.txt");
}

TEST_F(Form2Test, EachInputCheckRefusesWithItsMessageAndFocus) {
    struct Case {
        std::u16string text1, text2;
        std::u16string message;
        const char* focus;
    };
    const std::vector<Case> cases = {
        {u"", u"", u"フォルダ名を入力して下さい。", "Text1"},  // the first check wins
        {u"", temp.Path("out.txt"), u"フォルダ名を入力して下さい。", "Text1"},
        {temp.Path("missing"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。", "Text1"},
        {temp.Path("note.txt"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。", "Text1"},
        {u"%RIVENOR_FORM2_UNSET%", temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。", "Text1"},
        {Data(), u"", u"ファイル名を入力して下さい。", "Text2"},
        {Data(), u"out.txt", u"有効なフォルダの下に指定して下さい。", "Text2"},
        {Data(), temp.Path("missing/out.txt"), u"有効なフォルダの下に指定して下さい。", "Text2"},
    };
    Open(Data());
    const auto before = temp.Snapshot();
    for (const Case& c : cases) {
        const std::string label = Q(c.text1 + u" | " + c.text2).toStdString();
        host.messages.clear();
        host.focusMoves.clear();
        Text(c.focus == std::string("Text1") ? "Text2" : "Text1")->setFocus();
        SetText("Text1", c.text1);
        SetText("Text2", c.text2);
        Button("Command1")->click();
        ASSERT_EQ(host.messages.size(), 1u) << label;
        EXPECT_EQ(host.messages[0], (MessageBoxRequest{c.message, MessageButtons::Ok,
                                                       MessageIcon::Error, DefaultButton::First}))
            << label;
        EXPECT_EQ(host.focusMoves, std::vector<std::u16string>{ToU16(QString::fromLatin1(c.focus))})
            << label;
        EXPECT_EQ(form->focusWidget(), Text(c.focus)) << label;
        EXPECT_EQ(TextOf("Text1"), c.text1) << label;
        EXPECT_EQ(TextOf("Text2"), c.text2) << label;
    }
    EXPECT_EQ(temp.Snapshot(), before);
    EXPECT_EQ(form->windowTitle(), kCaption);
    ExpectAllEnabled();
}

TEST_F(Form2Test, ExpandedPathsPassTheChecksAndNoEndsBeforeTheRun) {
    ::setenv("RIVENOR_FORM2_DATA", ToQString(Data()).toUtf8().constData(), 1);
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"\"" + Data() + u"\"", Data() + u"/out.txt"},
        {u"%RIVENOR_FORM2_DATA%", u"%RIVENOR_FORM2_DATA%/out.txt"},
        {u"./data", u"./out.txt"},  // beside the program
        {u"./data/", u"../" + ToU16(QString::fromStdString(temp.path().filename().string())) + u"/out.txt"},
    };
    Open(Data());
    const auto before = temp.Snapshot();
    for (const auto& [folder, output] : cases) {
        host.messages.clear();
        host.answers = {kAnswerNo};
        SetText("Text1", folder);
        SetText("Text2", output);
        Button("Command1")->click();
        ASSERT_EQ(host.messages.size(), 1u) << Q(folder).toStdString();
        EXPECT_EQ(host.messages[0], kStartQuestion);
        EXPECT_TRUE(host.focusMoves.empty());
    }
    EXPECT_EQ(temp.Snapshot(), before);
    EXPECT_EQ(form->windowTitle(), kCaption);
    ExpectAllEnabled();
    ::unsetenv("RIVENOR_FORM2_DATA");
}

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
    EXPECT_EQ(host.messages[1], (MessageBoxRequest{u"正常に出力されました。", MessageButtons::Ok,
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
    QApplication::postEvent(Text("Text1"), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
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
    EXPECT_EQ(host.messages[1], (MessageBoxRequest{u"１件もありませんでした。", MessageButtons::Ok,
                                                   MessageIcon::Information, DefaultButton::First}));
    EXPECT_TRUE(temp.Names("empty").empty());
    EXPECT_EQ(form->windowTitle(), kCaption);
    ExpectAllEnabled();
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

TEST_F(Form2Test, DropsTakeTheFirstLocalPath) {
    Open(Data());
    DropPaths(Text("Text1"), {temp.Path("data/B"), temp.Path("data/A")});
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/B"));
    EXPECT_EQ(TextOf("Text2"), temp.Path("data/B/FD261221.txt"));

    DropPaths(Text("Text2"), {temp.Path("note.txt"), temp.Path("data/top.txt")});
    EXPECT_EQ(TextOf("Text2"), temp.Path("note.txt"));
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/B"));

    // A file is taken too, and refused by the check.
    DropPaths(Text("Text1"), {temp.Path("note.txt")});
    EXPECT_EQ(TextOf("Text1"), temp.Path("note.txt"));
    Button("Command1")->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"有効なフォルダ名を入力して下さい。");

    // Anything but local paths changes nothing.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("/elsewhere"));
    Drop(Text("Text1"), text);
    auto* remote = new QMimeData;
    remote->setUrls({QUrl(QStringLiteral("https://example.org/folder"))});
    Drop(Text("Text2"), remote);
    EXPECT_EQ(TextOf("Text1"), temp.Path("note.txt"));
    EXPECT_EQ(TextOf("Text2"), temp.Path("note.txt/FD261221.txt"));
}

TEST_F(Form2Test, DroppedNameThatIsNotUtf8ArrivesUnchanged) {
    temp.Create({"raw\xff\xfe/"});
    const std::u16string raw = temp.Path("raw\xff\xfe");
    Open(Data());
    DropPaths(Text("Text1"), {raw});
    EXPECT_EQ(TextOf("Text1"), raw);
    host.answers = {kAnswerNo};
    Button("Command1")->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], kStartQuestion);
}

TEST_F(Form2Test, BrowseStartsFromTheTypedFolderAndTakesTheChoice) {
    Form2& window = Open(Data());
    pickerAnswer = temp.Path("data/A");
    Button("Command2")->click();
    ASSERT_EQ(pickerCalls.size(), 1u);
    EXPECT_EQ(pickerCalls[0].owner, &window);
    EXPECT_EQ(pickerCalls[0].instruction, u"フォルダを指定してください。");
    EXPECT_EQ(pickerCalls[0].initialFolder, Data());
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/A"));
    EXPECT_EQ(TextOf("Text2"), temp.Path("data/A/FD261221.txt"));

    // Nothing typed, or nothing found under that name: the working folder.
    for (const std::u16string& typed : {std::u16string(), temp.Path("missing")}) {
        SetText("Text1", typed);
        Button("Command2")->click();
        EXPECT_EQ(pickerCalls.back().initialFolder, platform::CurrentFolder());
    }
}

TEST_F(Form2Test, CancelledBrowseChangesNothing) {
    Open(Data());
    SetText("Text2", u"mine.txt");
    pickerAnswer.clear();
    Button("Command2")->click();
    ASSERT_EQ(pickerCalls.size(), 1u);
    EXPECT_EQ(TextOf("Text1"), Data());
    EXPECT_EQ(TextOf("Text2"), u"mine.txt");
}

TEST_F(Form2Test, EscClosesTheWindowWhereverTheFocusIs) {
    for (const char* name : {"Text1", "Text2", "Command2", "Option2(1)"}) {
        Form2& window = Open(Data());
        QWidget* control = Find(name);
        control->setFocus();
        SendKey(control, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << name;
        EXPECT_EQ(window.result(), QDialog::Rejected) << name;
    }
    // Other keys go on to the control.
    Open(Data());
    SetText("Text1", u"");
    SendKey(Text("Text1"), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(TextOf("Text1"), u"a");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Form2Test, ReturnMenuClosesTheWindow) {
    Form2& window = Open(Data());
    MenuReturn()->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace rivenor::testing
