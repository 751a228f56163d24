// A whole rename run started from Command1: the options taken from the window, the
// texts written back, File1 read again and the focus after a run with the lock on.

#include <QPushButton>
#include <algorithm>
#include <functional>

#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

// Presses the start button of the window and checks what a complete run leaves behind, on disk and
// in the controls. A test sets the rule, presses, and then reads the messages the host recorded,
// the names in the list and the folder itself. The host answers the questions in place of message
// boxes, so a run goes through without a user. Where the log would add a file to the list or open
// a document, the test switches it off before pressing.
class Command1Test : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"work/a_1.txt", "work/b_2.txt", "work/c.jpg"});
    }
    void Press() { Find<QPushButton>("Command1")->click(); }
};

// Notes whether Command1 was enabled while the run asked its questions.
class ObservingHost : public ScriptedHost {
public:
    std::function<void()> onMessage;
    int ShowMessage(const MessageBoxRequest& request) override {
        // An empty std::function throws when called, so a test may leave the callback unset. It
        // runs before the scripted answer is given, while the run is still waiting.
        if (onMessage) onMessage();
        return ScriptedHost::ShowMessage(request);
    }
};

TEST_F(Command1Test, RunRenamesTheFolderAndFile1ShowsTheNewNames) {
    ObservingHost observing;
    // The window is built by hand here, because the host has to be in the options before Form1 is
    // constructed.
    Form1Options options = Options();
    options.renameHost = &observing;
    form = std::make_unique<Form1>(options);
    form->Start();
    std::vector<bool> enabledDuringRun;
    // Set after Start, so that only messages from later on are noted.
    observing.onMessage = [&] { enabledDuringRun.push_back(Find("Command1")->isEnabled()); };

    Rule(1)->click();
    Radio("Option4(1)")->click();
    TargetText()->setText(QStringLiteral("_x"));
    // The spaces around the extension have to be gone when the run writes the text back.
    ExtensionText()->setText(QStringLiteral(" txt "));
    Press();

    EXPECT_EQ(ExtensionText()->text(), QStringLiteral("txt"));  // written back trimmed
    ASSERT_FALSE(observing.messages.empty());
    EXPECT_EQ(observing.messages.front().text,
              u"'" + Work() +
                  u"/' フォルダ直下のファイルを\r\n\r\n対象とした変換を開始してよろしいですか?");
    EXPECT_EQ(observing.LastMessage().icon, MessageIcon::Information);
    EXPECT_EQ(observing.openedDocuments, std::vector<std::u16string>{Work() + u"/rivenor.log"});
    // Compared with as many false values as there were messages; the check above that there was a
    // message keeps this from passing on nothing.
    EXPECT_EQ(enabledDuringRun, std::vector<bool>(enabledDuringRun.size(), false));
    EXPECT_TRUE(Find("Command1")->isEnabled());
    // The text goes in at the end of the name but before the extension: a_1.txt becomes a_1_x.txt.
    // c.jpg is left out by the extension filter.
    EXPECT_TRUE(temp.Exists("work/a_1_x.txt"));
    EXPECT_EQ(FileNames(),
              (std::vector<std::u16string>{u"a_1_x.txt", u"b_2_x.txt", u"c.jpg", u"rivenor.log"}));
}

TEST_F(Command1Test, SelectedEntriesAreTheTargetsAndARefusedRunLeavesFile1Alone) {
    Open();
    FileView()->SetSelected(1, true);  // b_2.txt
    Rule(0)->click();
    TargetText()->setText(QStringLiteral("b"));
    ReplacementText()->setText(QStringLiteral("B"));
    // A question mark is not accepted as an extension, so the run ends with an error and the focus
    // is sent to that box.
    ExtensionText()->setText(QStringLiteral("?"));
    // Made after the window has read the folder, so it shows whether the list was read again:
    // absent after the refused run, present after the successful one.
    temp.Create({"work/later.txt"});
    Press();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage().icon, MessageIcon::Error);
    EXPECT_EQ(host.focusMoves, std::vector<std::u16string>{u"Text5"});
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a_1.txt", u"b_2.txt", u"c.jpg"}));

    // The rule and the selection are not set again; the extension is cleared and the log switched
    // off for the second press.
    ExtensionText()->clear();
    WriteLog()->setChecked(false);
    Press();
    EXPECT_TRUE(temp.Exists("work/B_2.txt"));
    EXPECT_TRUE(temp.Exists("work/a_1.txt"));
    EXPECT_EQ(FileNames(),
              (std::vector<std::u16string>{u"a_1.txt", u"B_2.txt", u"c.jpg", u"later.txt"}));
}

TEST_F(Command1Test, WithTheLockTheFocusReturnsToTheRuleTextWithTheCaretAtTheEnd) {
    struct Case {
        const char* rule;
        const char* text;
        const char* input;
        const char* focused;  // nullptr: no text box of the rule is shown
    };
    const Case cases[] = {
        {"Option2(1)", "Text1", "new_", "Text1"},
        {"Option2(4)", "Text4", "_", "Text4"},
        {"Option2(3)", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The previous window goes first, so that no rule, lock or focus carries over from the
        // case before.
        form.reset();
        Open();
        form->activateWindow();
        WriteLog()->setChecked(false);
        Radio(c.rule)->click();
        if (c.text != nullptr) Text(c.text)->setText(QString::fromLatin1(c.input));
        LockRule()->click();
        // Moves the focus away from the text box, so that finding it there afterwards is the work
        // of the run.
        Find("Dir1")->setFocus();
        Press();
        ASSERT_EQ(host.LastMessage().icon, MessageIcon::Information);
        // This rule shows no text box to return to, and the focus stays where it was before the
        // press.
        if (c.focused == nullptr) {
            EXPECT_EQ(form->focusWidget(), Find("Dir1"));
            continue;
        }
        QLineEdit* text = Text(c.focused);
        EXPECT_EQ(form->focusWidget(), text);
        // The text must not be left selected, or the next key typed would replace it. For new_ the
        // caret belongs at position 4.
        EXPECT_FALSE(text->hasSelectedText());
        EXPECT_EQ(text->cursorPosition(), text->text().size());
        EXPECT_EQ(text->text(), QString::fromLatin1(c.input));  // kept for the next run
    }
}

TEST_F(Command1Test, NameThatIsNotUtf8IsRenamed) {
    temp.WriteFile("work/\xff.txt", "raw");
    Open();
    const auto names = FileNames();
    // The byte FF cannot be decoded as UTF-8 and stands in the list as the lone surrogate DCFF,
    // which is DC00 plus the byte.
    const auto found = std::find(names.begin(), names.end(), std::u16string(u"\xDCFF.txt"));
    ASSERT_NE(found, names.end());
    FileView()->SetSelected(static_cast<int>(found - names.begin()), true);
    WriteLog()->setChecked(false);
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("n"));
    Press();
    // The byte has to come back unchanged in the new name, with the n in front of it. The content
    // shows it is the same file.
    EXPECT_EQ(temp.ReadFile("work/n\xff.txt"), "raw");
    EXPECT_FALSE(temp.Exists("work/\xff.txt"));
}

}  // namespace
}  // namespace rivenor::testing
