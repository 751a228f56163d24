// The list-up window: its controls and layout, the proposed output name, the input
// checks, drops, the folder chooser, Esc and the menu.

#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <cstdlib>

#include "gui/form2_fixture.h"
#include "gui/widgets/folder_picker.h"

namespace rivenor::testing {
namespace {

// Each test opens a real window with Open, drives its controls by object name, then reads back the
// text boxes, the focus and the messages that the host collected. A change of Text1 makes the
// window propose a new name in Text2, so a test that wants its own output name sets Text1 first
// and Text2 after it. Where the start button is pressed, the click ends at a refused check or at
// the start question answered with No, so no list is written. Open replaces the form, so a window
// reference from an earlier Open must not be used after it.
TEST_F(Form2Test, OpensWithTheDefaults) {
    Form2& window = Open(Data());
    EXPECT_EQ(window.windowTitle(), kCaption);
    EXPECT_EQ(TextOf("Text1"), Data());
    EXPECT_FALSE(IncludeSubfolders()->isChecked());
    EXPECT_TRUE(ListFolders()->isChecked());
    EXPECT_FALSE(ListFiles()->isChecked());
    EXPECT_TRUE(Attributes(2)->isChecked());
    EXPECT_FALSE(Attributes(0)->isChecked() || Attributes(1)->isChecked());
    // The name comes from the pinned clock and the list kind: FD for a folder list, then 21
    // December 2026 as 261221.
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FD261221.txt");
    EXPECT_EQ(window.focusWidget(), TargetFolder());
    ExpectAllEnabled();
    EXPECT_TRUE(host.messages.empty());
}

// The options have keys of their own, and Tab enters each group at its checked button.
TEST_F(Form2Test, OptionsHaveKeysAndTabReachesTheCheckedButton) {
    Form2& window = Open(Data());
    const auto press = [&](QKeyCombination keys) {
        // The shortcut's signal is emitted directly, so the test does not depend on the window
        // being active. A key with no shortcut does nothing, and the check after it fails, because
        // each press here has to change the state the window opened with.
        for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
            if (shortcut->key() == QKeySequence(keys)) emit shortcut->activated();
        }
    };
    press(Qt::ALT | Qt::Key_F);
    EXPECT_TRUE(Find<QRadioButton>("Option1(1)")->isChecked());
    press(Qt::ALT | Qt::Key_1);
    EXPECT_TRUE(Find<QRadioButton>("Option2(0)")->isChecked());
    const bool subfolders = IncludeSubfolders()->isChecked();
    press(Qt::ALT | Qt::Key_S);
    EXPECT_NE(IncludeSubfolders()->isChecked(), subfolders);
    // The presses above moved the choices to Option1(1) and Option2(0). Option1(0) and Option2(2)
    // were checked at opening, so they must have given up their Tab stop when they lost the check.
    for (const char* name : {"Option1(0)", "Option2(1)", "Option2(2)"}) {
        EXPECT_FALSE(Find(name)->focusPolicy() & Qt::TabFocus) << name;
    }
    for (const char* name : {"Option1(1)", "Option2(0)"}) {
        EXPECT_TRUE(Find(name)->focusPolicy() & Qt::TabFocus) << name;
    }
}

TEST_F(Form2Test, ControlsCarryTheirCaptionsAndTheWindowIsFixedInSize) {
    Form2& window = Open(Data());
    // text() returns a caption with its key marker, so the ampersands belong to the expected
    // strings.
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
        EXPECT_EQ(Find<QAbstractButton>(name)->text(), ToQ(caption)) << name;
    }
    EXPECT_EQ(Find<QLabel>("Label1(0)")->text(), ToQ(u"対象フォルダ"));
    EXPECT_EQ(Find<QLabel>("Label1(1)")->text(), ToQ(u"出力ファイル名"));
    EXPECT_EQ(MenuReturn()->text(), ToQ(u"戻る(&R)"));
    // The two option groups are apart: Option2 sits in Picture1.
    for (const char* name : {"Option2(0)", "Option2(1)", "Option2(2)"}) {
        EXPECT_EQ(Find(name)->parentWidget(), Find("Picture1")) << name;
    }
    // Radio buttons under one parent exclude each other by default. If both groups shared a
    // parent, this click would uncheck Option1(0).
    Attributes(0)->click();
    EXPECT_TRUE(ListFolders()->isChecked());
    // The design's fonts, or the proportional IPA Gothic where they are not installed,
    // whatever language the font database names them in.
    const std::set<QString> gothic = {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic",
                                      "IPA Pゴシック"};
    for (const char* name : {"Text1", "Option2(0)", "Command1"}) {
        // QFontInfo tells which font was really matched, while the widget's font() tells only what
        // was asked for.
        const QFontInfo font(Find(name)->font());
        EXPECT_TRUE(gothic.count(font.family())) << name << ": " << font.family().toStdString();
        EXPECT_EQ(font.pointSize(), 9) << name;
    }
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // Centred on the screen (up to the frame, which is placed only once shown).
    const QPoint offCentre = window.frameGeometry().center() - window.screen()->geometry().center();
    // The tolerance is the width the frame adds. Without a frame it is 0 and the centres must
    // match exactly.
    EXPECT_LE(std::abs(offCentre.x()), window.frameGeometry().width() - window.width());
    EXPECT_LE(std::abs(offCentre.y()), window.frameGeometry().height() - window.height());
    // The hint combines the minimise and maximise bits, so this fails if either one is set.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

// The place a control draws its caption in, in the window's coordinates.
QRect CaptionArea(const QWidget* control) {
    // The control must be a button or a label, which the caller checks first; the label cast below
    // is used without a null test.
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const QString text =
        button != nullptr ? button->text() : qobject_cast<const QLabel*>(control)->text();
    QRect area = control->rect();
    // A push button loses room to its border, and a radio button or check box to its indicator, so
    // the style is asked for what remains. A label keeps its whole rectangle.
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
    // The marker is drawn as an underline and takes no width: 参照(&B) is measured as the five
    // characters 参照(B).
    shown.remove(QLatin1Char('&'));
    const QSize needed(control->fontMetrics().horizontalAdvance(shown),
                       control->fontMetrics().height());
    // An empty rectangle is the sign that the caption does not fit. One pixel too few in either
    // direction is enough.
    if (area.width() < needed.width() || area.height() < needed.height()) return {};
    return QRect(control->mapTo(control->window(), area.topLeft()), area.size());
}

TEST_F(Form2Test, EveryCaptionShowsWholeAndNoControlsOverlap) {
    Form2& window = Open(Data());
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // findChildren goes down through all levels, so it also returns the buttons inside
        // Picture1 and any helper widgets Qt creates. The name filter keeps only the window's own
        // controls.
        if (!kControlNames.count(control->objectName())) continue;
        const std::string name = control->objectName().toStdString();
        // Inside its container and the window.
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name;
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
            const QRect caption = CaptionArea(control);
            EXPECT_FALSE(caption.isEmpty()) << name << " cuts its caption";
        }
        // geometry() is relative to the parent, so only siblings can be compared. The Option2
        // buttons are covered all the same: they lie inside Picture1, and Picture1 is compared
        // with its own siblings.
        for (QWidget* other :
             control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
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
    // Each folder differs from the text before it, since QLineEdit signals a change only when the
    // text really changes. A trailing slash is not doubled, so the first two rows expect the same
    // name, and an empty folder still gives a name that starts with the slash.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {Data() + u"/", Data() + u"/FD261221.txt"},
        {Data(), Data() + u"/FD261221.txt"},
        {u"%HOME%/lists", u"%HOME%/lists/FD261221.txt"},  // unexpanded
        {u"", u"/FD261221.txt"},
    };
    for (const auto& [folder, expected] : cases) {
        // This filler shows that the name is proposed afresh even over the user's own text.
        // Without it the second row would pass on the name left by the first.
        SetText("Text2", u"typed by the user");
        SetText("Text1", folder);
        EXPECT_EQ(TextOf("Text2"), expected) << ToQString(folder).toStdString();
    }
}

TEST_F(Form2Test, DefaultOutputNameFollowsTheListKind) {
    Open(Data());
    SetText("Text2", u"mine.txt");
    // Choosing the other list kind replaces a typed name as well, here mine.txt.
    ListFiles()->click();
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FL261221.txt");
    ListFolders()->click();
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FD261221.txt");

    // With no folder the click leaves the name alone.
    SetText("Text1", u"");
    // Set after Text1, because emptying the folder has just proposed /FD261221.txt.
    SetText("Text2", u"mine.txt");
    ListFiles()->click();
    EXPECT_EQ(TextOf("Text2"), u"mine.txt");
    // The next change of the folder proposes a file list.
    SetText("Text1", Data());
    // The kind chosen while the folder was empty was remembered, hence FL and not FD.
    EXPECT_EQ(TextOf("Text2"), Data() + u"/FL261221.txt");
}

TEST_F(Form2Test, EachInputCheckRefusesWithItsMessageAndFocus) {
    struct Case {
        std::u16string text1, text2;
        std::u16string message;
        // The object name of the text box that must receive the focus.
        const char* focus;
    };
    // After the first row, each row breaks a single rule, so its message can come from one check
    // only. note.txt exists but is a file, the unset variable leads to no folder, and a bare
    // out.txt names no folder to write in.
    const std::vector<Case> cases = {
        {u"", u"", u"フォルダ名を入力して下さい。", "Text1"},  // the first check wins
        {u"", temp.Path("out.txt"), u"フォルダ名を入力して下さい。", "Text1"},
        {temp.Path("missing"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         "Text1"},
        {temp.Path("note.txt"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         "Text1"},
        {u"%RIVENOR_FORM2_UNSET%", temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         "Text1"},
        {Data(), u"", u"ファイル名を入力して下さい。", "Text2"},
        {Data(), u"out.txt", u"有効なフォルダの下に指定して下さい。", "Text2"},
        {Data(), temp.Path("missing/out.txt"), u"有効なフォルダの下に指定して下さい。", "Text2"},
    };
    Open(Data());
    // Compared after the loop to show that a refused start leaves the disk as it was.
    const auto before = temp.Snapshot();
    for (const Case& c : cases) {
        const std::string label = ToQ(c.text1 + u" | " + c.text2).toStdString();
        host.messages.clear();
        host.focusMoves.clear();
        // The focus starts in the other box, so finding it in the expected one proves that the
        // check moved it. The std::string makes this a comparison of text; two plain char pointers
        // would be compared by address.
        Text(c.focus == std::string("Text1") ? "Text2" : "Text1")->setFocus();
        // Text1 goes first, or the name it proposes would overwrite the row's text2.
        SetText("Text1", c.text1);
        SetText("Text2", c.text2);
        StartButton()->click();
        ASSERT_EQ(host.messages.size(), 1u) << label;
        EXPECT_EQ(host.messages[0], (MessageBoxRequest{c.message, MessageButtons::Ok,
                                                       MessageIcon::Error, DefaultButton::First}))
            << label;
        // This is the request the host received. The next check looks at the real focus, which
        // moves because ObservingHost passes the request on to the control.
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
    // The rows cover quotes around the folder, a variable in both boxes, and paths relative to the
    // program's folder, which SetUp places in the temporary folder. The last output climbs out and
    // comes back: with a temporary folder /tmp/x, ../x/out.txt means /tmp/x/out.txt.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"\"" + Data() + u"\"", Data() + u"/out.txt"},
        {u"%RIVENOR_FORM2_DATA%", u"%RIVENOR_FORM2_DATA%/out.txt"},
        {u"./data", u"./out.txt"},  // beside the program
        {u"./data/",
         u"../" + ToU16(QString::fromStdString(temp.path().filename().string())) + u"/out.txt"},
    };
    Open(Data());
    const auto before = temp.Snapshot();
    for (const auto& [folder, output] : cases) {
        host.messages.clear();
        // No ends the click at the question, so the unchanged snapshot below also shows that
        // nothing is created before the user agrees.
        host.answers = {kAnswerNo};
        SetText("Text1", folder);
        SetText("Text2", output);
        StartButton()->click();
        ASSERT_EQ(host.messages.size(), 1u) << ToQ(folder).toStdString();
        // A failed check would have shown an error in place of this question, so its arrival means
        // that both paths were accepted.
        EXPECT_EQ(host.messages[0], kStartQuestion);
        EXPECT_TRUE(host.focusMoves.empty());
    }
    EXPECT_EQ(temp.Snapshot(), before);
    EXPECT_EQ(form->windowTitle(), kCaption);
    ExpectAllEnabled();
    ::unsetenv("RIVENOR_FORM2_DATA");
}

TEST_F(Form2Test, DropsTakeTheFirstLocalPath) {
    Open(Data());
    Drop(TargetFolder(), {temp.Path("data/B"), temp.Path("data/A")});
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/B"));
    // A drop counts as a change of the folder, so the output name follows it just as it follows
    // typing.
    EXPECT_EQ(TextOf("Text2"), temp.Path("data/B/FD261221.txt"));

    Drop(OutputFile(), {temp.Path("note.txt"), temp.Path("data/top.txt")});
    EXPECT_EQ(TextOf("Text2"), temp.Path("note.txt"));
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/B"));

    // A file is taken too, and refused by the check.
    Drop(TargetFolder(), {temp.Path("note.txt")});
    EXPECT_EQ(TextOf("Text1"), temp.Path("note.txt"));
    StartButton()->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"有効なフォルダ名を入力して下さい。");

    // Anything but local paths changes nothing.
    auto* text = new QMimeData;
    // A line edit takes dropped text by default, so this needs the window's own drop handling even
    // though the text looks like a path.
    text->setText(QStringLiteral("/elsewhere"));
    DropData(TargetFolder(), text);
    auto* remote = new QMimeData;
    remote->setUrls({QUrl(QStringLiteral("https://example.org/folder"))});
    DropData(OutputFile(), remote);
    EXPECT_EQ(TextOf("Text1"), temp.Path("note.txt"));
    // Still the name proposed when note.txt was dropped on Text1, so the web address left no
    // trace.
    EXPECT_EQ(TextOf("Text2"), temp.Path("note.txt/FD261221.txt"));
}

TEST_F(Form2Test, DroppedNameThatIsNotUtf8ArrivesUnchanged) {
    // The bytes FF and FE never occur in valid UTF-8, so a plain conversion to text and back would
    // lose them and name another folder.
    temp.Create({"raw\xff\xfe/"});
    const std::u16string raw = temp.Path("raw\xff\xfe");
    Open(Data());
    Drop(TargetFolder(), {raw});
    EXPECT_EQ(TextOf("Text1"), raw);
    host.answers = {kAnswerNo};
    StartButton()->click();
    ASSERT_EQ(host.messages.size(), 1u);
    // The question shows that the text in the box still leads to the folder on disk; a damaged
    // name would have been refused as no valid folder.
    EXPECT_EQ(host.messages[0], kStartQuestion);
}

TEST_F(Form2Test, BrowseStartsFromTheTypedFolderAndTakesTheChoice) {
    Form2& window = Open(Data());
    // The picker given to the window reads this member when it is called, so it can be set after
    // Open.
    pickerAnswer = temp.Path("data/A");
    BrowseButton()->click();
    ASSERT_EQ(pickerCalls.size(), 1u);
    EXPECT_EQ(pickerCalls[0].owner, &window);
    EXPECT_EQ(pickerCalls[0].instruction, u"フォルダを指定してください。");
    EXPECT_EQ(pickerCalls[0].initialFolder, Data());
    EXPECT_EQ(TextOf("Text1"), temp.Path("data/A"));
    EXPECT_EQ(TextOf("Text2"), temp.Path("data/A/FD261221.txt"));

    // Nothing typed, or nothing found under that name: the working folder.
    for (const std::u16string& typed : {std::u16string(), temp.Path("missing")}) {
        // The picker still answers data/A and every browse writes that into Text1, so the starting
        // text is set anew in each round.
        SetText("Text1", typed);
        BrowseButton()->click();
        EXPECT_EQ(pickerCalls.back().initialFolder, platform::CurrentFolder());
    }
}

TEST_F(Form2Test, CancelledBrowseChangesNothing) {
    Open(Data());
    SetText("Text2", u"mine.txt");
    // An empty answer is how the picker reports a cancel.
    pickerAnswer.clear();
    BrowseButton()->click();
    ASSERT_EQ(pickerCalls.size(), 1u);
    EXPECT_EQ(TextOf("Text1"), Data());
    // Had the window written the folder back, even unchanged in meaning, a fresh proposal could
    // have replaced this name.
    EXPECT_EQ(TextOf("Text2"), u"mine.txt");
}

// What the chooser looked like while it was up, copied out so that a test can check it after the
// call has returned.
struct ChooserSeen {
    QString title;
    QString directory;
    bool foldersOnly = false;
    QWidget* parent = nullptr;
};

// Opens the real chooser and, once it is up, looks at it and confirms or cancels it.
std::u16string BrowseAndAnswer(QWidget* owner, const std::u16string& initial, bool confirm,
                               ChooserSeen& seen) {
    // The timer must be set before BrowseForFolder, which does not return until the dialog is
    // answered. It fires inside the dialog's own event loop, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [&seen, confirm] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no folder chooser shown";
            return;
        }
        seen.title = dialog->windowTitle();
        seen.directory = dialog->directory().absolutePath();
        // The mode makes folders the thing to choose, and the option hides files from the view;
        // both are required.
        seen.foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                           dialog->testOption(QFileDialog::ShowDirsOnly);
        seen.parent = dialog->parentWidget();
        QDialog* asDialog = dialog;  // accept() is public on QDialog
        confirm ? asDialog->accept() : asDialog->reject();
    });
    return BrowseForFolder(owner, u"フォルダを指定してください。", initial);
}

TEST_F(Form2Test, FolderChooserOpensOnTheInitialFolderAndGivesItBack) {
    Form2& window = Open(Data());
    ChooserSeen seen;
    // Confirming without picking anything gives back the folder the chooser opened on.
    EXPECT_EQ(BrowseAndAnswer(&window, temp.Path("data/A"), true, seen), temp.Path("data/A"));
    EXPECT_EQ(seen.title, ToQ(u"フォルダを指定してください。"));
    EXPECT_EQ(seen.directory, ToQ(temp.Path("data/A")));
    EXPECT_TRUE(seen.foldersOnly);
    EXPECT_EQ(seen.parent, &window);

    // A fresh record, so the directory checked below cannot be left over from the first call.
    ChooserSeen cancelled;
    EXPECT_EQ(BrowseAndAnswer(&window, temp.Path("data/A"), false, cancelled), u"");
    EXPECT_EQ(cancelled.directory, ToQ(temp.Path("data/A")));
}

TEST_F(Form2Test, EscClosesTheWindowWhereverTheFocusIs) {
    for (const char* name : {"Text1", "Text2", "Command2", "Option2(1)"}) {
        // Esc closes the window, so each round needs a new one.
        Form2& window = Open(Data());
        QWidget* control = Find(name);
        control->setFocus();
        // The key is sent to the focused control, not to the window, so the window has to act on
        // it whichever kind of control gets it first.
        SendKey(control, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << name;
        EXPECT_EQ(window.result(), QDialog::Rejected) << name;
    }
    // Other keys go on to the control.
    Open(Data());
    // Emptied first, so that the single letter typed is the whole text expected below.
    SetText("Text1", u"");
    SendKey(TargetFolder(), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(TextOf("Text1"), u"a");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Form2Test, ReturnMenuClosesTheWindow) {
    Form2& window = Open(Data());
    // trigger() acts like a click on the menu item. No run is under way, so the window closes at
    // once instead of waiting for a run to end.
    MenuReturn()->trigger();
    EXPECT_FALSE(window.isVisible());
}
}  // namespace
}  // namespace rivenor::testing
