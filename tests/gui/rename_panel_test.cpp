// The rename options panel: what each rule shows, the deletion modes and their
// captions, the lock, Text1's focus and Enter, and the digit filters.

#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>

#include "gui/form1_fixture.h"
#include "gui/main_window/rename_panel.h"
#include "gui/widgets/twips.h"

namespace rivenor::testing {
namespace {

// Operates the rename panel inside the open form and checks how its controls depend on one
// another. Clicking a rule decides which inputs are shown and empties the rule texts, and the
// deletion mode in turn decides the width, length and filter of Text4. Tests therefore click the
// rule first, then the mode, and enter text last. The Type helpers send key events directly to a
// widget, so the filters are reached as by a keyboard, while the clipboard covers pasting.
class RenamePanelTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        Open();
    }

    // Types one character as the keyboard would.
    static void Type(QWidget* target, QChar c) {
        // The key code is 0 because the filters are tested on the character, which travels as the
        // event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
    static void TypeKey(QWidget* target, int key) {
        // A key without text, for keys such as Return and Backspace that act by their code.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    static void TypeText(QWidget* target, const QString& text) {
        for (const QChar c : text) Type(target, c);
    }
};

TEST_F(RenamePanelTest, EachRuleShowsItsOwnInputs) {
    struct Layout {
        const char* rule;
        const char16_t* label1Caption;  // nullptr: the caption is kept
        bool label1, text1, label1b, text2, picture4, picture5, picture6;
    };
    // The rows run in this order on one form, and each moves to a different rule. Rules 3 and 4
    // hide Label1(0), which keeps the caption rule 2 gave it.
    const Layout layouts[] = {
        {"Option2(1)", u"追加文字列", true, true, false, false, true, false, false},
        {"Option2(2)", u"固定文字列", true, true, false, false, false, true, false},
        {"Option2(3)", nullptr, false, false, false, false, false, false, false},
        {"Option2(4)", nullptr, false, false, false, false, false, false, true},
        {"Option2(0)", u"対象文字列", true, true, true, true, false, false, false},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.rule);
        const QString captionBefore = LabelText("Label1(0)");
        // All five boxes are filled so that the click has something to clear: the first four must
        // end up empty and Text5 must keep its x.
        for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) {
            Text(name)->setText(QStringLiteral("x"));
        }
        Radio(l.rule)->click();
        EXPECT_EQ(LabelText("Label1(0)"), l.label1Caption ? Q(l.label1Caption) : captionBefore);
        EXPECT_EQ(Shown("Label1(0)"), l.label1);
        EXPECT_EQ(Shown("Text1"), l.text1);
        EXPECT_EQ(Shown("Label1(1)"), l.label1b);
        EXPECT_EQ(Shown("Text2"), l.text2);
        EXPECT_EQ(Shown("Picture4"), l.picture4);
        EXPECT_EQ(Shown("Picture5"), l.picture5);
        EXPECT_EQ(Shown("Picture6"), l.picture6);
        for (const char* name : {"Text5", "Label3", "Picture3", "Command1", "Check5", "chkLock"}) {
            EXPECT_TRUE(Shown(name)) << name;
        }
        for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) {
            EXPECT_TRUE(Text(name)->text().isEmpty()) << name;
        }
        EXPECT_EQ(ExtensionText()->text(), QStringLiteral("x"));
    }
}

TEST_F(RenamePanelTest, OnlyRuleZeroOffersTheExtensionAlone) {
    PartOfName(1)->click();
    Rule(1)->click();
    EXPECT_TRUE(PartOfName(0)->isChecked());
    EXPECT_FALSE(PartOfName(1)->isEnabled());
    Rule(0)->click();
    EXPECT_TRUE(PartOfName(1)->isEnabled());
    // Leaving rule 0 moved the choice back to button 0, and returning enables button 1 without
    // choosing it again.
    EXPECT_TRUE(PartOfName(0)->isChecked());
}

// The rule inputs as a run takes them: each pair's second button is the other choice, and
// a check box counts only when plainly checked.
TEST_F(RenamePanelTest, RunTakesTheButtonsAsChoicesAndOnlyAPlainCheck) {
    // The rows alternate between buttons 1, 0 and 1, so each row has to move every pair. The
    // middle one holds a partial check, which must read as false.
    const struct {
        int button;
        Qt::CheckState boxes;
        NamePart scope;
        AddAt position;
        DeleteMeasure by;
        PartSide side;
        bool ticked;
    } cases[] = {
        {1, Qt::Checked, NamePart::Extension, AddAt::End, DeleteMeasure::Count, PartSide::After,
         true},
        {0, Qt::PartiallyChecked, NamePart::Base, AddAt::Front, DeleteMeasure::Delimiter,
         PartSide::Before, false},
        {1, Qt::Unchecked, NamePart::Extension, AddAt::End, DeleteMeasure::Count, PartSide::After,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        for (const char* pair : {"Option3", "Option4", "Option5", "Option6"}) {
            const std::string name = std::string(pair) + "(" + std::to_string(c.button) + ")";
            // setChecked works on a disabled button too, where click() would do nothing, so the
            // result does not depend on the chosen rule.
            Radio(name.c_str())->setChecked(true);
        }
        for (const char* box : {"Check1", "Check5"}) {
            Check(box)->setTristate(c.boxes == Qt::PartiallyChecked);
            Check(box)->setCheckState(c.boxes);
        }
        RenameOptions options;
        form->Rename().FillOptions(options);
        EXPECT_EQ(options.ExtensionScope, c.scope);
        EXPECT_EQ(options.AddPosition, c.position);
        EXPECT_EQ(options.DeleteBy, c.by);
        EXPECT_EQ(options.DeleteSide, c.side);
        EXPECT_EQ(options.IncludeDelimiter, c.ticked);
        EXPECT_EQ(options.WriteLog, c.ticked);
    }
}

TEST_F(RenamePanelTest, DeletionModesChangeText4AndTheSideCaptions) {
    Rule(4)->click();
    // A twip is 1/1440 inch, so at 96 dpi the widths 255 and 1470 below come to 17 and 98 pixels.
    const Twips twips(form->logicalDpiY());
    // The second side is chosen before the modes change, to show that new captions do not move the
    // choice.
    DeleteSide(1)->click();
    // Not a digit, so it could not stay when the box turns to counting.
    DelimiterText()->setText(QStringLiteral("-"));

    DeleteBy(1)->click();
    EXPECT_EQ(LabelText("Label4"), Q(u"文字数"));
    EXPECT_TRUE(DelimiterText()->text().isEmpty());
    EXPECT_EQ(DelimiterText()->width(), twips(255));
    // Counting takes a single digit, while a delimiter may have up to 260 characters.
    EXPECT_EQ(DelimiterText()->maxLength(), 1);
    EXPECT_EQ(Caption("Option6(0)"), Q(u"先頭から文字数分を削除"));
    EXPECT_EQ(Caption("Option6(1)"), Q(u"末尾から文字数分を削除"));
    EXPECT_FALSE(Shown("Check1"));
    EXPECT_TRUE(DeleteSide(1)->isChecked());

    DeleteBy(0)->click();
    EXPECT_EQ(LabelText("Label4"), Q(u"区切文字列"));
    EXPECT_EQ(DelimiterText()->width(), twips(1470));
    EXPECT_EQ(DelimiterText()->maxLength(), 260);
    EXPECT_TRUE(Shown("Check1"));
    EXPECT_EQ(Caption("Option6(0)"), Q(u"以前の文字列を削除"));

    // Check1 turns the captions over without moving the chosen side.
    IncludeDelimiter()->click();
    EXPECT_EQ(Caption("Option6(0)"), Q(u"より前の文字列を削除"));
    EXPECT_EQ(Caption("Option6(1)"), Q(u"より後の文字列を削除"));
    EXPECT_TRUE(DeleteSide(1)->isChecked());
    // Its value stays while hidden and rules the captions when the delimiter returns.
    DeleteBy(1)->click();
    DeleteBy(0)->click();
    EXPECT_EQ(Caption("Option6(0)"), Q(u"より前の文字列を削除"));
    // Unticking brings back the first pair of captions.
    IncludeDelimiter()->click();
    EXPECT_EQ(Caption("Option6(1)"), Q(u"以降の文字列を削除"));
}

TEST_F(RenamePanelTest, LockFreezesTheRuleAndItsTexts) {
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("keep"));
    LockRule()->click();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(
            Find(QStringLiteral("Option2(%1)").arg(i).toLatin1().constData())->isEnabled());
    }
    // A disabled button ignores click(), so rule 1 stays; had the rule changed, Text1 would have
    // been emptied.
    Rule(3)->click();
    EXPECT_TRUE(Rule(1)->isChecked());
    EXPECT_EQ(TargetText()->text(), QStringLiteral("keep"));
    LockRule()->click();
    EXPECT_TRUE(Rule(3)->isEnabled());
    // Unlocking enables the buttons but does not make up for the click ignored meanwhile.
    EXPECT_TRUE(Rule(1)->isChecked());
}

TEST_F(RenamePanelTest, Text1SelectsAllOnFocusAndEnterMovesToTheStartButton) {
    // Focus events reach a widget only in an active window.
    form->activateWindow();
    QApplication::processEvents();
    QLineEdit* text1 = TargetText();
    text1->setText(QStringLiteral("abc"));
    text1->setCursorPosition(1);
    // The focus has to be elsewhere first, or the next setFocus would change nothing and send no
    // event.
    Rule(0)->setFocus();
    // QLineEdit selects its text by itself when reached with Tab; the mouse reason shows that the
    // panel does it.
    text1->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(text1->selectedText(), QStringLiteral("abc"));

    TypeKey(text1, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), Find("Command1"));
    EXPECT_EQ(text1->text(), QStringLiteral("abc"));
    EXPECT_TRUE(host.messages.empty());  // the run did not start
}

TEST_F(RenamePanelTest, DigitFiltersRefuseWhatIsNotADigitTypedOrPasted) {
    Rule(2)->click();
    QLineEdit* text3 = DigitsText();
    // The last character is a full-width five, which Unicode counts as a digit; the filter takes
    // ASCII digits.
    TypeText(text3, Q(u"a-+. ５"));
    EXPECT_TRUE(text3->text().isEmpty());
    Type(text3, u'7');
    EXPECT_EQ(text3->text(), QStringLiteral("7"));
    // Editing keys must pass the filter.
    TypeKey(text3, Qt::Key_Backspace);
    EXPECT_TRUE(text3->text().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("x"));
    text3->paste();
    EXPECT_TRUE(text3->text().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("4"));
    text3->paste();
    EXPECT_EQ(text3->text(), QStringLiteral("4"));

    // Text4 filters while counting characters only.
    Rule(4)->click();
    QLineEdit* text4 = DelimiterText();
    DeleteBy(1)->click();
    TypeText(text4, QStringLiteral("x "));
    QApplication::clipboard()->setText(QStringLiteral("a"));
    text4->paste();
    EXPECT_TRUE(text4->text().isEmpty());
    TypeText(text4, QStringLiteral("39"));
    // The 9 is a digit but does not fit, as the box holds one character.
    EXPECT_EQ(text4->text(), QStringLiteral("3"));

    DeleteBy(0)->click();
    TypeText(text4, QStringLiteral("a-. _"));
    // The earlier 3 is missing from the text, so changing the mode emptied the box in this
    // direction too.
    EXPECT_EQ(text4->text(), QStringLiteral("a-. _"));
    // QLineEdit cuts text set by code at its maximum length, so 260 of the 300 letters remain.
    text4->setText(QString(300, u'z'));
    EXPECT_EQ(text4->text().size(), 260);
}

}  // namespace
}  // namespace rivenor::testing
