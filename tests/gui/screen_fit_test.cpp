// Windows on a folder 42 levels deep (a path of about 3,800 bytes): the start question,
// the result box and the preview stay inside the screen's available area with every
// button in reach, and the texts stay whole. Run again at scale 2 on a fixed screen.

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include "gui/fake_opener.h"
#include "gui/form1_fixture.h"
#include "gui/list_up/form2.h"
#include "gui/widgets/qt_message_host.h"

namespace rivenor::testing {
namespace {

struct SeenWindow {
    QString text;
    bool onScreen = false;
    bool buttonsInside = false;
    bool textWhole = false;  // a message box's text: nothing cut off
    bool wrapped = false;    // shown in the text box that wraps anywhere
};

// Whether a message box shows its text whole: a label that cuts no word, or the text
// box in its place, which holds the whole text without scrolling unless the box fills
// the screen's height.
void LookAtText(QMessageBox& box, SeenWindow& seen) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* text = box.findChild<QPlainTextEdit*>(QStringLiteral("txtMessage"));
    seen.wrapped = text != nullptr && text->isVisible();
    if (seen.wrapped) {
        // Beyond the room a title bar and the frame leave, the text scrolls.
        const int room = box.screen()->availableGeometry().height() - 64;
        seen.textWhole =
            text->toPlainText() == box.text() &&
            (text->verticalScrollBar()->maximum() == 0 || box.frameGeometry().height() >= room);
        return;
    }
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap, label->text());
    seen.textWhole = needed.width() <= label->contentsRect().width() &&
                     needed.height() <= label->contentsRect().height();
}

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

    // The window's own message boxes, answered by their first button as they come until
    // the timer returned is deleted.
    Form1& OpenWithMessageBoxes() {
        Form1Options options = Options();
        options.renameHost = nullptr;
        Open(std::move(options));
        EXPECT_TRUE(FileView()->SetPath(deep_));
        Rule(1)->click();
        TargetText()->setText(QStringLiteral("new_"));
        ExtensionText()->setText(QStringLiteral("txt"));
        WriteLog()->setChecked(false);
        return *form;
    }

    QTimer* AnswerBoxes(std::vector<SeenWindow>& seen) {
        auto* timer = new QTimer(form.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, form.get(), [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            SeenWindow& look = seen.emplace_back();
            look.text = box->text();
            Look(*box, look);
            LookAtText(*box, look);
            if (const QByteArray shot = qgetenv("RIVENOR_SCREEN_FIT_SCREENSHOT"); !shot.isEmpty()) {
                box->grab().save(
                    QString::fromLocal8Bit(shot) + QStringLiteral("-box%1.png").arg(seen.size()),
                    "PNG");
            }
            box->buttons().front()->click();
        });
        timer->start();
        return timer;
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
        EXPECT_TRUE(look.textWhole) << look.text.toStdString();
    }
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
}

TEST_F(ScreenFitTest, ALongResultWithTheLogPathFitsTheScreen) {
    OpenWithMessageBoxes();
    WriteLog()->setChecked(true);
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
    ASSERT_TRUE(FileView()->SetPath(deep_));
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("new_"));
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

// A word wider than a message box (a folder name of hundreds of characters) wraps inside
// it instead of being cut off at its edge; ordinary texts keep the plain label.
TEST_F(ScreenFitTest, MessageBoxesShowLongWordsWhole) {
    Open();
    const std::u16string longName(300, u'x');
    struct Case {
        std::u16string text;
        bool wrapped;
    };
    const Case cases[] = {
        {u"ログを開けませんでした。", false},
        {u"2件のファイルを変換しました。\r\n\r\n変換結果は「/tmp/" + longName +
             u"/rivenor.log」に出力されました。",
         true},
        {u"'/tmp/" + longName + u"' フォルダが見つかりません。", true},
    };
    for (const Case& c : cases) {
        std::vector<SeenWindow> seen;
        const std::unique_ptr<QTimer> answering(AnswerBoxes(seen));
        QtMessageHost(form.get()).ShowMessage(Notice(c.text, MessageIcon::Information));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].textWhole) << seen[0].text.toStdString();
        EXPECT_EQ(seen[0].wrapped, c.wrapped) << seen[0].text.toStdString();
        EXPECT_TRUE(seen[0].onScreen);
        EXPECT_TRUE(seen[0].buttonsInside);
    }
}

// The history boxes show a whole date-time, and the list-up window is wide enough for a
// title bar to show its title with an icon and three buttons beside it.
TEST_F(ScreenFitTest, HistoryBoxesAndTheListUpTitleShowTheirTextsWhole) {
    temp.WriteFile("settings/rivenor.ini",
                   "[MainForm]\r\nC_RecentFile1=2024/03/01 (金) 10:00:00\r\n"
                   "W_RecentFile1=2024/12/28 (土) 23:59:58\r\n");
    Open();
    TimestampMode()->click();
    for (const char* name : {"Combo1(0)", "Combo1(1)"}) {
        auto* box = Find<QComboBox>(name);
        ASSERT_EQ(box->count(), 1) << name;
        box->setCurrentIndex(0);
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText())) << name;
        EXPECT_TRUE(box->parentWidget()->contentsRect().contains(box->geometry())) << name;
    }
    EXPECT_FALSE(Find("Combo1(1)")->geometry().intersects(Find("Command3(1)")->geometry()));

    Form2 listUp(Work(), form.get());
    listUp.show();
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    EXPECT_EQ(listUp.windowTitle(), Q(u"フォルダ／ファイル名 リストアップ"));
    EXPECT_GE(listUp.width(),
              title.horizontalAdvance(listUp.windowTitle()) + 4 * (title.height() + 4));
    SeenWindow seen;
    Look(listUp, seen);
    EXPECT_TRUE(seen.onScreen);
    EXPECT_TRUE(seen.buttonsInside);
    if (const QByteArray shot = qgetenv("RIVENOR_SCREEN_FIT_SCREENSHOT"); !shot.isEmpty()) {
        listUp.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("-listup.png"), "PNG");
        form->grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("-timestamps.png"), "PNG");
    }
}

}  // namespace
}  // namespace rivenor::testing
