// The Qt host: message boxes as the engines ask for them, focus moves by design name,
// documents handed to the
// desktop's opener.

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui/fake_opener.h"
#include "gui/form1_fixture.h"
#include "gui/widgets/qt_host.h"

namespace rivenor::testing {
namespace {

// Exercises the real QtHost on an open form, in place of the fake one the other tests talk to.
// Message boxes block their caller, so a timer is armed beforehand that copies what the box shows
// into a SeenBox and presses a button; the test then compares the copy and the returned answer.
// The opener tests instead watch for a box with a repeating timer, because the opener is still
// running when OpenDocument returns.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Answers the next message box by pressing the button with `answer` as its text.
void AnswerNextBox(SeenBox& seen, const QString& answer) {
    // `answer` is copied because the caller may pass a temporary that is gone when the timer
    // fires; `seen` is a reference and must outlive the box.
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
        // A box without a default button leaves the field empty.
        if (box->defaultButton() != nullptr) seen.defaultButton = box->defaultButton()->text();
        for (QAbstractButton* button : box->buttons()) {
            // The click closes the box and releases the waiting ShowMessage, so everything is
            // recorded before it. If no button has this text, the box stays open.
            if (button->text() == answer) button->click();
        }
    });
}

TEST_F(Form1Test, QtHostShowsTheRequestedBoxAndReturnsTheButton) {
    Open();
    QtHost qtHost(form.get());
    struct Case {
        MessageBoxRequest request;
        const char16_t* press;
        int answer;
        QMessageBox::Icon icon;
        QStringList buttons;
        const char16_t* defaultButton;
    };
    // Question puts the default on No, as the first two rows show; the third builds its request by
    // hand with DefaultButton::First and gets Yes.
    const Case cases[] = {
        {Question(u"よろしいですか?", MessageIcon::Warning),
         u"はい(&Y)",
         kAnswerYes,
         QMessageBox::Warning,
         {Q(u"はい(&Y)"), Q(u"いいえ(&N)")},
         u"いいえ(&N)"},
        {Question(u"開始?", MessageIcon::Question),
         u"いいえ(&N)",
         kAnswerNo,
         QMessageBox::Question,
         {Q(u"はい(&Y)"), Q(u"いいえ(&N)")},
         u"いいえ(&N)"},
        {{u"a", MessageButtons::YesNo, MessageIcon::Question, DefaultButton::First},
         u"はい(&Y)",
         kAnswerYes,
         QMessageBox::Question,
         {Q(u"はい(&Y)"), Q(u"いいえ(&N)")},
         u"はい(&Y)"},
        {Notice(u"一行目\r\n二行目", MessageIcon::Error),
         u"OK",
         kAnswerOk,
         QMessageBox::Critical,
         {QStringLiteral("OK")},
         u"OK"},
        {Notice(u"済み", MessageIcon::Information),
         u"OK",
         kAnswerOk,
         QMessageBox::Information,
         {QStringLiteral("OK")},
         u"OK"},
    };
    for (const Case& c : cases) {
        SeenBox seen;
        AnswerNextBox(seen, Q(c.press));
        EXPECT_EQ(qtHost.ShowMessage(c.request), c.answer);
        EXPECT_EQ(seen.title, QStringLiteral("Rivenor"));
        // The engines separate lines with CRLF, and the box shows them with a plain line feed.
        EXPECT_EQ(seen.text,
                  ToQString(c.request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(seen.icon, c.icon);
        QStringList buttons = seen.buttons;
        // Both lists are sorted because the order in which a box returns its buttons is not what
        // is tested.
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(seen.defaultButton, Q(c.defaultButton));
    }
}

TEST_F(Form1Test, QtHostMovesTheFocusToTheControlOfEachInput) {
    Open();
    QtHost qtHost(form.get());
    // A rule choice also carries an index, so 3 leads to Option2(3); the other inputs have a
    // single control.
    const std::pair<FocusRequest, const char*> moves[] = {
        {{InputField::ExtensionFilter}, "Text5"},
        {{InputField::RuleChoice, 3}, "Option2(3)"},
        {{InputField::RuleText}, "Text1"},
    };
    for (const auto& [request, name] : moves) {
        qtHost.SetFocus(request);
        // The form's focusWidget() remembers the last child given the focus, whether or not the
        // window is active.
        EXPECT_EQ(form->focusWidget(), Find(name)) << name;
    }
    QtMessageHost(form.get()).FocusControl(QStringLiteral("NoSuchControl"));  // nothing happens
    EXPECT_EQ(form->focusWidget(), Find("Text1"));
}

// The opener gets the log as a file URL and runs on its own; a failure it reports when it
// ends gets the log's error box. One that cannot be started at all is a failure at once.
TEST_F(Form1Test, QtHostReportsALogTheOpenerCouldNotOpen) {
    Open();
    // The name holds a lone low surrogate, which is not valid UTF-16 by itself; the URL handed
    // over must still match what UrlFromLocalPath makes of it.
    const std::u16string log = temp.Folder() + u"\xDCFE.log";
    struct Case {
        int exitCode;
        bool reported;
    };
    for (const Case c : {Case{0, false}, Case{4, true}}) {
        FakeOpener opener(c.exitCode, true);
        QtHost qtHost(form.get());
        QStringList texts;
        // Declared after `texts`, so the timer is destroyed first and cannot write to a list that
        // is gone.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&texts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->buttons().front()->click();
            }
        });
        watch.start(5);
        // The window goes on while the opener runs.
        EXPECT_EQ(qtHost.OpenDocument(log, temp.Folder()), 33);
        EXPECT_FALSE(opener.Ran());
        opener.Go();
        EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Ran(); }, 5000));
        if (c.reported) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000));
        } else {
            // The absence of a box cannot be waited for, so a box shown by mistake is given some
            // time to appear.
            QTest::qWait(200);
        }
        EXPECT_EQ(QUrl::fromEncoded(QByteArray::fromStdString(opener.Opened())),
                  UrlFromLocalPath(log));
        EXPECT_EQ(texts, c.reported ? QStringList{Q(u"ログを開けませんでした。")} : QStringList{})
            << c.exitCode;
    }
    // The program does not exist, so starting it fails and 0 is returned directly.
    EXPECT_EQ(QtHost(form.get(), ToQString(temp.Path("no-such-opener"))).OpenDocument(log, u""), 0);
}

}  // namespace
}  // namespace rivenor::testing
