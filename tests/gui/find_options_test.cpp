// The boxes that change how rule 0 finds its text and rule 4 its delimiter: where each rule
// shows them, how they depend on each other and on the system, the settings that keep them,
// and a run through the window, with a wrong pattern's message, focus and faulty character.

#include <QPushButton>

#include "gui/form1_fixture.h"
#include "gui/widgets/qt_host.h"
#include "platform/regex.h"

namespace rivenor::testing {
namespace {

// Records every message and moves the window's real focus as the window's own host does.
class FocusingHost : public ScriptedHost {
public:
    // Not owned. It stays null until the form exists, because the form's options need the host
    // first; the test sets it before it presses the button.
    QWidget* window = nullptr;
    void SetFocus(const FocusRequest& request) override {
        ScriptedHost::SetFocus(request);
        // The Qt host is built anew for each request, so it takes the value window has at that
        // moment and not the null it started with.
        QtMessageHost(window).SetFocus(request);
    }
};

class FindOptionsTest : public Form1Test {
protected:
    void TearDown() override {
        Form1Test::TearDown();
        // The switch lives in platform, outside the fixture, so without this a test that turned
        // regular expressions off would leave them off for the tests after it. TearDown runs even
        // when an assertion ended the test early.
        platform::SetRegexUnavailableForTesting(false);
    }
    QCheckBox* UseRegex() const { return Check("UseRegex"); }
    QCheckBox* IgnoreCharForms() const { return Check("IgnoreCharForms"); }
    void Press() { Find<QPushButton>("Command1")->click(); }
    // The window's place of `name` relative to the page, in twips.
    QPoint PlaceOf(const char* name) const {
        const Twips twips(form->logicalDpiY());
        const QPoint at = Find(name)->mapTo(Find("Frame1(0)"), QPoint(0, 0));
        // twips(1440) is the number of pixels to an inch, so this turns pixels back into twips. At
        // 96 dpi a pixel is 15 twips, and a y of 152 pixels gives 152 * 1440 / 96 = 2280.
        return {at.x() * 1440 / twips(1440), at.y() * 1440 / twips(1440)};
    }
};

TEST_F(FindOptionsTest, RuleZeroShowsBothBoxesRuleFourByDelimiterThePatternBoxAlone) {
    Open();
    EXPECT_EQ(Caption("UseRegex"), Q(u"正規表現"));
    EXPECT_EQ(Caption("IgnoreCharForms"), Q(u"文字種の違いを無視"));
    EXPECT_FALSE(UseRegex()->isChecked());
    EXPECT_FALSE(IgnoreCharForms()->isChecked());
    struct Layout {
        const char* what;
        std::function<void()> choose;
        bool useRegex, ignoreCharForms;
        int regexY;  // twips from the page's top, where shown
    };
    // The order matters: the count and delimiter buttons are clicked while rule 4 is chosen, and
    // rule 0 comes last so that its layout is still up for the checks after the loop.
    const Layout layouts[] = {
        {"rule 1", [&] { Rule(1)->click(); }, false, false, 0},
        {"rule 2", [&] { Rule(2)->click(); }, false, false, 0},
        {"rule 3", [&] { Rule(3)->click(); }, false, false, 0},
        {"rule 4 by delimiter", [&] { Rule(4)->click(); }, true, false, 3150},
        {"rule 4 by count", [&] { DeleteBy(1)->click(); }, false, false, 0},
        {"rule 4 by delimiter again", [&] { DeleteBy(0)->click(); }, true, false, 3150},
        {"rule 0", [&] { Rule(0)->click(); }, true, true, 2280},
    };
    for (const Layout& l : layouts) {
        l.choose();
        EXPECT_EQ(Shown("UseRegex"), l.useRegex) << l.what;
        EXPECT_EQ(Shown("IgnoreCharForms"), l.ignoreCharForms) << l.what;
        if (l.useRegex) {
            EXPECT_EQ(PlaceOf("UseRegex"), QPoint(120, l.regexY)) << l.what;
        }
    }
    EXPECT_EQ(PlaceOf("IgnoreCharForms"), QPoint(120, 2520));

    // The pattern box rules out the search across forms, and gives it back.
    IgnoreCharForms()->setChecked(true);
    UseRegex()->setChecked(true);
    // The box is greyed but keeps its tick, so unticking the pattern box brings the earlier choice
    // back.
    EXPECT_FALSE(IgnoreCharForms()->isEnabled());
    EXPECT_TRUE(IgnoreCharForms()->isChecked());
    UseRegex()->setChecked(false);
    EXPECT_TRUE(IgnoreCharForms()->isEnabled());
}

TEST_F(FindOptionsTest, TabReachesTheBoxesAfterTheRulesLastInputAndBeforeTheStartButton) {
    Open();
    // nextInFocusChain() gives the direct neighbour, shown or not, so a control put between these
    // boxes breaks the test.
    const auto next = [this](const char* name) {
        return Find(name)->nextInFocusChain()->objectName().toStdString();
    };
    EXPECT_EQ(next("Check1"), "UseRegex");
    EXPECT_EQ(next("UseRegex"), "IgnoreCharForms");
    EXPECT_EQ(next("IgnoreCharForms"), "Command1");
}

TEST_F(FindOptionsTest, WithoutTheSystemsRegularExpressionsThePatternBoxIsOffAndSaysWhy) {
    // The stored tick must not come through: the box has to start unticked even though the file
    // asks for it.
    temp.WriteFile("settings/rivenor.ini", "[MainForm]\r\nUseRegex=1\r\n");
    platform::SetRegexUnavailableForTesting(true);
    Open();
    EXPECT_FALSE(UseRegex()->isEnabled());
    EXPECT_FALSE(UseRegex()->isChecked());
    EXPECT_EQ(UseRegex()->toolTip(),
              Q(u"このシステムには正規表現の機能（icu.dll、Windows 10 バージョン 1903 "
                u"以降に付属）がないため使えません。"));
    EXPECT_TRUE(IgnoreCharForms()->isEnabled());
}

TEST_F(FindOptionsTest, TheBoxesAreKeptInTheSettingsFile) {
    Open();
    form->close();
    form.reset();
    EXPECT_FALSE(temp.Exists("settings/rivenor.ini"));  // off is the default: nothing written

    Open();
    UseRegex()->setChecked(true);
    IgnoreCharForms()->setChecked(true);
    form->close();
    form.reset();
    EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"),
              "[MainForm]\r\nUseRegex=1\r\nIgnoreCharForms=1\r\n");
    Open();
    EXPECT_TRUE(UseRegex()->isChecked());
    EXPECT_TRUE(IgnoreCharForms()->isChecked());
}

TEST_F(FindOptionsTest, AWrongPatternIsReportedWithItsPlaceAndItsBoxTakesTheFocus) {
    if (!platform::RegexAvailable()) GTEST_SKIP() << "no regular expressions on this system";
    temp.Create({"work/a.txt"});
    FocusingHost focusing;
    Form1Options options = Options();
    options.renameHost = &focusing;
    Open(options);
    focusing.window = form.get();
    // The place counts characters, not UTF-16 units: in the first pattern the emoji is one
    // character but two units, so the a that ends the backward range is 5th, where units would
    // make it 6th. In x{2,1} the closing brace is 6th.
    const struct {
        const char* what;
        int rule;
        const char* box;
        QString text;
        std::u16string message;
        QString selected;  // the faulty character
    } cases[] = {
        {"rule 0, past an emoji", 0, "Text1", Q(u"😀[b-a]x"),
         u"対象文字列の正規表現に誤りがあります（5文字目）。", QStringLiteral("a")},
        {"rule 4", 4, "Text4", QStringLiteral("x{2,1}"),
         u"区切文字列の正規表現に誤りがあります（6文字目）。", QStringLiteral("}")},
    };
    for (const auto& c : cases) {
        Rule(c.rule)->click();
        UseRegex()->setChecked(true);
        Text(c.box)->setText(c.text);
        // Moves the focus off the pattern's box, so that the focus check below passes only if the
        // failed run moved it there.
        Find("Dir1")->setFocus();
        focusing.messages.clear();
        Press();
        ASSERT_EQ(focusing.messages.size(), 1u) << c.what;
        EXPECT_EQ(focusing.messages[0].text, c.message) << c.what;
        EXPECT_EQ(focusing.messages[0].icon, MessageIcon::Error) << c.what;
        EXPECT_EQ(form->focusWidget(), Find(c.box)) << c.what;
        // The focus is checked before the waiting events run, the selection after them.
        QApplication::processEvents();
        EXPECT_EQ(Text(c.box)->selectedText(), c.selected) << c.what;
    }
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt"}));
}

TEST_F(FindOptionsTest, RunsTakeTheBoxesFromTheWindow) {
    // The full-width capitals differ from the target abc in both width and case, so the rename to
    // def.txt shows both differences being passed over.
    temp.Create({"work/2024-memo.txt", "work/ＡＢＣ.txt"});
    Open();
    WriteLog()->setChecked(false);
    IgnoreCharForms()->setChecked(true);
    TargetText()->setText(QStringLiteral("abc"));
    ReplacementText()->setText(QStringLiteral("def"));
    Press();
    EXPECT_TRUE(temp.Exists("work/def.txt"));

    if (!platform::RegexAvailable()) return;
    UseRegex()->setChecked(true);
    // The anchors fit 2024-memo because the pattern sees the name without .txt; the groups 2024
    // and memo then swap to give memo 2024. The name def has no digits or hyphen and stays as it
    // is.
    TargetText()->setText(QStringLiteral("^(\\d+)-(\\w+)$"));
    ReplacementText()->setText(QStringLiteral("$2 $1"));
    Press();
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"def.txt", u"memo 2024.txt"}));
}

}  // namespace
}  // namespace rivenor::testing
