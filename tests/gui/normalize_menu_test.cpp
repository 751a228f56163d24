// MNU_Normalize: decomposed names (as files from a Mac bear them) shown in the preview with
// their NFC names, made whole by the start button, and taken back by MNU_Undo byte for byte.

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "gui/form1_fixture.h"
#include "gui/preview/preview_window.h"
#include "platform/file_system.h"
#include "platform/user_data.h"

namespace rivenor::testing {
namespace {

// ガイド.txt and パン.txt decomposed, and one name that is whole already.
const std::string kGuideNfd = "\u30AB\u3099\u30A4\u30C8\u3099.txt";
// パ is written here as U+30CF followed by the combining mark U+309A, which NFC joins into U+30D1.
// ン has no decomposed form and is the same in both spellings.
const std::string kBreadNfd = "\u30CF\u309A\u30F3.txt";
// NFC joins two pairs here, U+30AB with U+3099 and U+30C8 with U+3099, so five code units before
// the extension become three.
const std::u16string kGuide = u"\u30AC\u30A4\u30C9.txt";
const std::u16string kBread = u"\u30D1\u30F3.txt";

// Gives each test a user data folder of its own under temp and puts the former one back
// afterwards, so that the tests stay apart from each other and from the data of the account they
// run under.
class NormalizeMenuTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"work/" + kGuideNfd, "work/" + kBreadNfd, "work/memo.txt", "data/"});
        // Must be read before the override, since afterwards the call would no longer give the
        // folder to restore.
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(temp.Path("data") +
                                                   std::u16string(platform::PathSeparatorString()));
    }
    // Takes things back in the reverse order of SetUp: the override points into temp, so it goes
    // before the base class tears down.
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(dataBefore_);
        Form1Test::TearDown();
    }

    // Runs the checks inside the preview, then handles the events still queued after it closes, so
    // that a test sees File1 and the menu in their final state.
    bool Normalize(const std::function<void(PreviewWindow&)>& inspect) {
        const bool shown = WithPreview("MNU_Normalize", inspect);
        QApplication::processEvents();
        return shown;
    }

    // Compares code unit by code unit without normalizing, so a decomposed name and its whole form
    // count as two different names.
    bool Shows(const std::string& utf8) const {
        const std::vector<std::u16string> names = FileNames();
        return std::find(names.begin(), names.end(), DecodeUtf8Escaped(utf8)) != names.end();
    }

    static QString Cell(const PreviewWindow& window, int row, int column) {
        return window.Model()->index(row, column).data().toString();
    }

private:
    std::u16string dataBefore_;
};

TEST_F(NormalizeMenuTest, StandsAfterTheHistoryItemsAndGoesWithTheFileNamePage) {
    Open();
    QList<QAction*> items = form->findChild<QMenu*>(QStringLiteral("MNU_Tools"))->actions();
    const auto historyAt = items.indexOf(Item("MNU_History"));
    // indexOf() gives -1 for a missing item. Both asserts are needed before the item after it is
    // read.
    ASSERT_GE(historyAt, 0);
    ASSERT_LT(historyAt + 1, items.size());
    EXPECT_EQ(items[historyAt + 1], Item("MNU_Normalize"));
    EXPECT_EQ(Item("MNU_Normalize")->text(), Q(u"名前の正規化(&N)"));
    EXPECT_TRUE(Item("MNU_Normalize")->isEnabled());
    TimestampMode()->click();
    EXPECT_FALSE(Item("MNU_Normalize")->isEnabled());
    RenameMode()->click();
    EXPECT_TRUE(Item("MNU_Normalize")->isEnabled());
}

TEST_F(NormalizeMenuTest, PreviewsRunsAndIsTakenBackByteForByte) {
    Open();
    WriteLog()->setChecked(false);
    const std::vector<std::string> before = temp.Names("work");
    // File1 shows the marks apart until the names are whole.
    EXPECT_TRUE(Shows(kGuideNfd));

    // The first pass closes the window without running, to show that the preview alone changes
    // nothing.
    bool closed = Normalize([&](PreviewWindow& window) {
        // A failing ASSERT leaves only the lambda, not the test; the checks after it still run.
        ASSERT_EQ(window.Model()->rowCount(), 3);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  Q(u"2件のファイルを変換します。\n1件のファイルは名前が変わりません。"));
        window.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(temp.Names("work"), before);

    const bool shown = Normalize([&](PreviewWindow& window) {
        // Keyed by the old name, so the comparison does not depend on the order in which the rows
        // list decomposed names.
        std::map<QString, QStringList> rows;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            rows[Cell(window, row, 0)] = {Cell(window, row, 1), Cell(window, row, 2)};
        }
        EXPECT_EQ(rows,
                  (std::map<QString, QStringList>{
                      {ToQString(DecodeUtf8Escaped(kGuideNfd)), {ToQString(kGuide), Q(u"変換")}},
                      {ToQString(DecodeUtf8Escaped(kBreadNfd)), {ToQString(kBread), Q(u"変換")}},
                      {Q(u"memo.txt"), {Q(u"memo.txt"), Q(u"変更なし")}}}));
        // A picture is saved only when the variable is set and not empty: the value "out/p" gives
        // "out/p-normalize.png".
        if (const QByteArray shot = qgetenv("RIVENOR_PREVIEW_SCREENSHOT"); !shot.isEmpty()) {
            window.grab().save(QString::fromLocal8Bit(shot + "-normalize.png"), "PNG");
        }
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    });
    ASSERT_TRUE(shown);
    // The preview was the question: only the summary follows.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"2件のファイルを変換しました。");
    // Whole characters in File1 now, and on disk.
    std::vector<std::u16string> shownNames = FileNames();
    // Both lists are sorted, since the names matter here and not their order in File1.
    std::sort(shownNames.begin(), shownNames.end());
    std::vector<std::u16string> whole = {kBread, kGuide, u"memo.txt"};
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(shownNames, whole);
    // Each file holds the path it was created with. Finding the decomposed path under the whole
    // name proves that the file was renamed with its content kept.
    EXPECT_EQ(temp.ReadFile("work/" + EncodeUtf8Escaped(kGuide)), "work/" + kGuideNfd);

    ASSERT_TRUE(Item("MNU_Undo")->isEnabled());
    host = {};
    Item("MNU_Undo")->trigger();
    QApplication::processEvents();
    // The names are compared as bytes, so a name left whole would not pass for the decomposed one.
    EXPECT_EQ(temp.Names("work"), before);
    EXPECT_EQ(temp.ReadFile("work/" + kGuideNfd), "work/" + kGuideNfd);
    EXPECT_TRUE(Shows(kGuideNfd));
}

TEST_F(NormalizeMenuTest, ClosedWithEscapeRenamesNothing) {
    Open();
    WriteLog()->setChecked(false);
    const std::vector<std::string> before = temp.Names("work");
    const bool shown = Normalize([&](PreviewWindow& window) {
        // sendEvent() delivers at once and does not take ownership, so the event may live on the
        // stack.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(temp.Names("work"), before);
    // Nothing was renamed, so there must be nothing to take back.
    EXPECT_FALSE(Item("MNU_Undo")->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
