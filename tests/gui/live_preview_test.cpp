// The preview beside the main window: it follows the page's inputs and File1, and its
// start button runs what it shows at that moment, or nothing.

#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

// Drives the open preview while the main window's inputs change beneath it, then compares the rows
// it shows with the names left in the work folder. Each test opens the form, sets up a rule and
// passes a lambda to WithPreview, which hands it the open window, so that the changes arrive while
// the preview is up. After a change, Followed() waits for the model's reset before Rows() or
// Summary() is read; the test of an early click leaves that wait out on purpose. The checks on
// host.messages and on the folder after the lambda tell what really ran.
class LivePreviewTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        // The files are there before a test calls Open(), so none of the tests needs a refresh of
        // File1 for them.
        temp.Create({"work/a.txt", "work/b.txt", "work/c.txt"});
    }

    // Rule 1 adding `added` in front of the .txt files, without a log.
    void AddInFront(const char* added) {
        Rule(1)->click();
        TargetText()->setText(QLatin1String(added));
        ExtensionText()->setText(QStringLiteral("txt"));
        WriteLog()->setChecked(false);
    }

    // Waits until the preview has followed the last change of an input.
    static void Followed(PreviewWindow& window) {
        // The connection is made after the input has changed. That works because the reset comes
        // later, from the event loop; a reset made during the change itself would be missed, and
        // the wait would run out.
        bool reset = false;
        const QMetaObject::Connection seen = QObject::connect(
            window.Model(), &QAbstractItemModel::modelReset, [&reset] { reset = true; });
        // qWait() keeps the event loop running, without which the awaited update could not happen.
        // The limit of 5000 ms turns a preview that never follows into a failure instead of a
        // hang.
        QElapsedTimer waited;
        waited.start();
        while (!reset && waited.elapsed() < 5000) QTest::qWait(5);
        // The lambda holds a reference to a local variable while the model outlives this call, so
        // the connection has to go before the return.
        QObject::disconnect(seen);
        EXPECT_TRUE(reset);
    }

    // Joins columns 0 and 1 of each row, so a.txt renamed to xa.txt reads "a.txt → xa.txt". An
    // empty model gives an empty list.
    static QStringList Rows(const PreviewWindow& window) {
        QStringList rows;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            rows << window.Model()->index(row, 0).data().toString() + QStringLiteral(" → ") +
                        window.Model()->index(row, 1).data().toString();
        }
        return rows;
    }
    static QString Summary(const PreviewWindow& window) {
        return window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
    }
    static QPushButton* RunButton(const PreviewWindow& window) {
        return window.findChild<QPushButton*>(QStringLiteral("cmdRun"));
    }
};

TEST_F(LivePreviewTest, FollowsTypingTheRuleAndTheSelectionWithoutAMessageBox) {
    Open();
    AddInFront("x");
    // If the preview never came up, the checks inside the lambda would not run at all, so the
    // result of WithPreview is checked too.
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        EXPECT_FALSE(window.isModal());
        EXPECT_EQ(Rows(window),
                  (QStringList{Q(u"a.txt → xa.txt"), Q(u"b.txt → xb.txt"), Q(u"c.txt → xc.txt")}));
        // The keys are typed after the x already there, so the text in front becomes "xy_".
        QTest::keyClicks(TargetText(), QStringLiteral("y_"));
        Followed(window);
        EXPECT_EQ(Rows(window), (QStringList{Q(u"a.txt → xy_a.txt"), Q(u"b.txt → xy_b.txt"),
                                             Q(u"c.txt → xy_c.txt")}));

        // Rule 0 starts with nothing to find: the window says so, in place of the counts.
        Rule(0)->click();
        Followed(window);
        EXPECT_EQ(window.Model()->rowCount(), 0);
        EXPECT_EQ(Summary(window), Q(u"対象文字列を入力してください。"));
        EXPECT_FALSE(RunButton(window)->isEnabled());
        // Both texts are set before a single wait, so the reset that follows has to cover both.
        // Only b.txt contains "b"; the other two keep their rows with an unchanged name.
        TargetText()->setText(QStringLiteral("b"));
        ReplacementText()->setText(QStringLiteral("B"));
        Followed(window);
        EXPECT_EQ(Rows(window),
                  (QStringList{Q(u"a.txt → a.txt"), Q(u"b.txt → B.txt"), Q(u"c.txt → c.txt")}));
        EXPECT_TRUE(RunButton(window)->isEnabled());

        // Rows count from 0, so this selects b.txt and c.txt. With nothing selected the preview
        // listed all three files; with a selection it lists just those.
        FileView()->SetSelected(1, true);
        FileView()->SetSelected(2, true);
        Followed(window);
        EXPECT_EQ(Rows(window), (QStringList{Q(u"b.txt → B.txt"), Q(u"c.txt → c.txt")}));

        // Another folder opened in Dir1: its files, and its name above them.
        temp.Create({"other/abc.txt"});
        form->Browser().DropOnFolderList({temp.Path("other")});
        Followed(window);
        EXPECT_EQ(Rows(window), (QStringList{Q(u"abc.txt → aBc.txt")}));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblFolder"))->text(),
                  Q(u"フォルダ：") + ToQString(temp.Path("other") + u"/"));
    }));
    // The empty target text was reported in the window's summary alone, with neither a message nor
    // a focus move.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.focusMoves.empty());
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(LivePreviewTest, FollowsTheNumberingGroup) {
    Open();
    Rule(2)->click();
    TargetText()->setText(QStringLiteral("p"));
    DigitsText()->setText(QStringLiteral("2"));
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        EXPECT_EQ(Rows(window), (QStringList{Q(u"a.txt → p01.txt"), Q(u"b.txt → p02.txt"),
                                             Q(u"c.txt → p03.txt")}));
        // Start and step are changed with a wait after each, so each control has to bring about an
        // update by itself. From 10 in steps of 5 the files get 10, 15 and 20.
        Find<QSpinBox>("StartNumber")->setValue(10);
        Followed(window);
        Find<QSpinBox>("NumberStep")->setValue(5);
        Followed(window);
        EXPECT_EQ(Rows(window), (QStringList{Q(u"a.txt → p10.txt"), Q(u"b.txt → p15.txt"),
                                             Q(u"c.txt → p20.txt")}));
    }));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LivePreviewTest, StartRunsWhatTheWindowShowsAtThatMoment) {
    Open();
    AddInFront("x");
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        QTest::keyClicks(TargetText(), QStringLiteral("y"));
        // Clicked before the rows followed the key: they follow it, and nothing runs.
        RunButton(window)->click();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Rows(window), (QStringList{Q(u"a.txt → xya.txt"), Q(u"b.txt → xyb.txt"),
                                             Q(u"c.txt → xyc.txt")}));
        EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
        // Rows and inputs agree now, so this second click runs the rename.
        RunButton(window)->click();
    }));
    // One message for two clicks: the first click gave none, and the run asked no question
    // beforehand.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"3件のファイルを変換しました。");
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"xya.txt", "xyb.txt", "xyc.txt"}));
}

TEST_F(LivePreviewTest, AFileAddedAfterTheLastUpdateStopsTheRunAndTheNewPreviewShowsIt) {
    Open();
    AddInFront("x");
    QStringList refreshed;
    // The lambda below gets only the first window, so a timer looks for the preview that is open
    // once the message has come.
    auto* poll = new QTimer(form.get());
    QObject::connect(poll, &QTimer::timeout, form.get(), [&] {
        PreviewWindow* again = OpenPreview();
        // Until a message is recorded, the window found here may still be the one with the old
        // rows.
        if (host.messages.empty() || again == nullptr) return;
        // Stopped first, so that no later tick overwrites the rows or rejects the window again.
        poll->stop();
        refreshed = Rows(*again);
        again->reject();
    });
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        QTest::keyClicks(TargetText(), QStringLiteral("y"));
        Followed(window);
        // Written after Followed(), so the rows agree with every input and the folder alone
        // differs from what was previewed.
        temp.WriteFile("work/d.txt", "");  // outside the program
        poll->start(0);
        RunButton(window)->click();
    }));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              u"プレビューの後でフォルダの内容が変わりました。プレビューを更新しました。");
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(refreshed, (QStringList{Q(u"a.txt → xya.txt"), Q(u"b.txt → xyb.txt"),
                                      Q(u"c.txt → xyc.txt"), Q(u"d.txt → xyd.txt")}));
}

TEST_F(LivePreviewTest, Command1StillRunsWhileThePreviewIsOpenAndThePreviewFollowsTheRun) {
    Open();
    AddInFront("x");
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        Find<QPushButton>("Command1")->click();  // the start question answered Yes
        // The rule still adds x, so after the run the preview offers xa.txt as xxa.txt. These
        // names are only shown; the folder keeps the single x.
        Followed(window);
        EXPECT_EQ(Rows(window), (QStringList{Q(u"xa.txt → xxa.txt"), Q(u"xb.txt → xxb.txt"),
                                             Q(u"xc.txt → xxc.txt")}));
    }));
    // The start question is recorded as well, so the summary is looked for in the last message,
    // not the first.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, u"3件のファイルを変換しました。");
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"xa.txt", "xb.txt", "xc.txt"}));
}

TEST_F(LivePreviewTest, OneWindowAtATimeClosedWithTheFileNamePageAndTheMainWindow) {
    Open();
    AddInFront("x");
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        // A second trigger must not create another window, which the count of the form's
        // PreviewWindow children proves.
        Item("MNU_Preview")->trigger();  // raises the one open
        EXPECT_EQ(form->findChildren<PreviewWindow*>().size(), 1);
        TimestampMode()->click();
        EXPECT_FALSE(window.isVisible());
    }));
    RenameMode()->click();
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        form->close();
        EXPECT_FALSE(window.isVisible());
    }));
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

}  // namespace
}  // namespace rivenor::testing
