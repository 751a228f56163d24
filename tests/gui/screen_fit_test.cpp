// Windows on a folder 42 levels deep (a path of about 3,800 bytes): the start question,
// the result box and the preview stay inside the screen's available area with every
// button in reach, and the texts stay whole. Run again at scale 2 on a fixed screen.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "gui/fake_opener.h"
#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

struct SeenWindow {
    QString text;
    bool onScreen = false;
    bool buttonsInside = false;
};

// Whether `window` and every button on it lie inside the available area of its screen.
void Look(QWidget& window, SeenWindow& seen) {
    const QRect area = window.screen()->availableGeometry();
    seen.onScreen = area.contains(window.frameGeometry());
    seen.buttonsInside = true;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        seen.buttonsInside = seen.buttonsInside && window.rect().contains(at);
    }
    if (!seen.onScreen)
        ADD_FAILURE() << "window at " << window.frameGeometry().x() << ","
                      << window.frameGeometry().y() << " size " << window.frameGeometry().width()
                      << "x" << window.frameGeometry().height() << " on a screen of "
                      << area.width() << "x" << area.height();
}

class ScreenFitTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        std::string deep = "work";
        for (int level = 1; level <= 42; ++level) {
            deep += "/" + std::string("level-") + std::to_string(level) + "-" +
                    std::string(80, static_cast<char>('a' + level % 26));
        }
        temp.Create({deep + "/a.txt", deep + "/b.txt"});
        deep_ = temp.Path(deep);
        ASSERT_GE(deep_.size(), 3800u);
    }

    // The window's own message boxes, answered by their first button as they come.
    Form1& OpenWithMessageBoxes() {
        Form1Options options = Options();
        options.renameHost = nullptr;
        Open(std::move(options));
        EXPECT_TRUE(File1()->SetPath(deep_));
        Radio("Option2(1)")->click();
        Text("Text1")->setText(QStringLiteral("new_"));
        Text("Text5")->setText(QStringLiteral("txt"));
        Check("Check5")->setChecked(false);
        return *form;
    }

    void AnswerBoxes(std::vector<SeenWindow>& seen) {
        auto* timer = new QTimer(form.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, form.get(), [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            SeenWindow& look = seen.emplace_back();
            look.text = box->text();
            Look(*box, look);
            if (const QByteArray shot = qgetenv("RIVENOR_SCREEN_FIT_SCREENSHOT"); !shot.isEmpty()) {
                box->grab().save(
                    QString::fromLocal8Bit(shot) + QStringLiteral("-box%1.png").arg(seen.size()),
                    "PNG");
            }
            box->buttons().front()->click();
        });
        timer->start();
    }

    std::u16string deep_;
};

TEST_F(ScreenFitTest, StartQuestionAndResultBoxFitTheScreenWithTheirTextWhole) {
    OpenWithMessageBoxes();
    std::vector<SeenWindow> seen;
    AnswerBoxes(seen);
    Find<QPushButton>("Command1")->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text.toStdString(),
              ToQString(u"'" + deep_ +
                        u"/' フォルダ直下のファイルを\n\n対象とした変換を開始してよろしいですか?")
                  .toStdString());
    EXPECT_EQ(seen[1].text, Q(u"2件のファイルを変換しました。"));
    for (const SeenWindow& look : seen) {
        EXPECT_TRUE(look.onScreen);
        EXPECT_TRUE(look.buttonsInside);
    }
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
}

TEST_F(ScreenFitTest, ALongResultWithTheLogPathFitsTheScreen) {
    OpenWithMessageBoxes();
    Check("Check5")->setChecked(true);
    FakeOpener opener(0);  // takes the log the run opens, instead of the desktop
    std::vector<SeenWindow> seen;
    AnswerBoxes(seen);
    Find<QPushButton>("Command1")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Ran(); }, 5000));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].text.toStdString(),
              ToQString(u"2件のファイルを変換しました。\n\n変換結果は「" + deep_ +
                        u"/rivenor.log」に出力されました。")
                  .toStdString());
    for (const SeenWindow& look : seen) {
        EXPECT_TRUE(look.onScreen);
        EXPECT_TRUE(look.buttonsInside);
    }
}

TEST_F(ScreenFitTest, PreviewFitsTheScreenAndShowsTheWholeFolderInItsTooltip) {
    Open();
    ASSERT_TRUE(File1()->SetPath(deep_));
    Radio("Option2(1)")->click();
    Text("Text1")->setText(QStringLiteral("new_"));
    SeenWindow seen;
    const bool shown = WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        Look(window, seen);
        auto* folder = window.findChild<QLabel*>(QStringLiteral("lblFolder"));
        const QString whole = Q(u"フォルダ：") + ToQString(deep_ + u"/");
        EXPECT_EQ(folder->text(), whole);
        EXPECT_EQ(folder->toolTip(), whole);
        EXPECT_LE(folder->width(), window.width());
        if (const QByteArray shot = qgetenv("RIVENOR_SCREEN_FIT_SCREENSHOT"); !shot.isEmpty()) {
            window.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("-preview.png"),
                               "PNG");
        }
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(seen.onScreen);
    EXPECT_TRUE(seen.buttonsInside);
}

}  // namespace
}  // namespace rivenor::testing
