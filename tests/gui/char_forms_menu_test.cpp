// The submenu 文字種の変換: its items in order, each opening the preview of its conversion
// first; the start button runs it, and MNU_Undo takes it back.

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <map>

#include "gui/form1_fixture.h"
#include "gui/preview/preview_window.h"
#include "platform/char_forms.h"
#include "platform/file_system.h"
#include "platform/user_data.h"

namespace rivenor::testing {
namespace {

// Drives the conversion submenu through the real window and checks the outcome on disk. Rows opens
// an item's preview, reads its table, then presses the run or the close button and hands the rows
// back. The tests compare those rows first and then the folder's names, contents and messages, and
// one of them goes on to undo. The fixture points the user data folder into the temporary folder
// for the length of a test, so a run does not touch the user's own.
class CharFormsMenuTest : public Form1Test {
protected:
    // The base fixture goes first, and the folder in force is read before the override replaces
    // it; in the other order TearDown would put the temporary path back.
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"data/"});
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(temp.Path("data") +
                                                   std::u16string(platform::PathSeparatorString()));
    }
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(dataBefore_);
        Form1Test::TearDown();
    }

    // The rows of the preview that `item` opens, by old name; a screenshot of it when asked.
    std::map<QString, QStringList> Rows(const char* item, const char* shot, bool run,
                                        QString* summary = nullptr) {
        // Filled from inside the callback, which works while the preview is up, and still empty if
        // no preview came.
        std::map<QString, QStringList> rows;
        const bool shown = WithPreview(item, [&](PreviewWindow& window) {
            for (int row = 0; row < window.Model()->rowCount(); ++row) {
                // Column 0 is the old name, 1 the new name and 2 the status text, such as 変換 or
                // 変更なし.
                const auto cell = [&](int column) {
                    return window.Model()->index(row, column).data().toString();
                };
                // Keyed by the old name, so the order of the table is not part of what the callers
                // compare.
                rows[cell(0)] = {cell(1), cell(2)};
            }
            if (summary != nullptr)
                *summary = window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text();
            // The variable holds the start of a path, not a folder: with /tmp/p and the shot
            // -nfkc.png the picture goes to /tmp/p-nfkc.png. Unset or empty means no picture.
            if (const QByteArray path = qgetenv("RIVENOR_PREVIEW_SCREENSHOT"); !path.isEmpty()) {
                window.grab().save(QString::fromLocal8Bit(path + shot), "PNG");
            }
            // Both ways end in a button press. With run false the conversion is only looked at and
            // the folder must stay as it was.
            window.findChild<QPushButton*>(QLatin1String(run ? "cmdRun" : "cmdClose"))->click();
        });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has one to
        // return. The caller then gets an empty map.
        EXPECT_TRUE(shown) << item;
        // Lets events still queued by the click be handled before the caller looks at the folder
        // or the window.
        QApplication::processEvents();
        return rows;
    }

private:
    std::u16string dataBefore_;
};

TEST_F(CharFormsMenuTest, StandsAfterNormalizeWithItsItemsInOrder) {
    Open();
    const QList<QAction*> tools = form->findChild<QMenu*>(QStringLiteral("MNU_Tools"))->actions();
    // indexOf gives -1 for an action that is not in the menu. The two ASSERTs below keep that, and
    // a last position, from being used as an index.
    const auto normalizeAt = tools.indexOf(Item("MNU_Normalize"));
    ASSERT_GE(normalizeAt, 0);
    ASSERT_LT(normalizeAt + 1, tools.size());
    EXPECT_EQ(tools[normalizeAt + 1]->objectName(), QStringLiteral("MNU_Convert"));
    EXPECT_EQ(tools[normalizeAt + 1]->text(), Q(u"文字種の変換"));
    QStringList shown;
    // Object name and label are joined into one string, so a single list comparison covers
    // identity, text and order, and an extra entry fails it too.
    for (QAction* action : tools[normalizeAt + 1]->menu()->actions()) {
        shown.push_back(action->objectName() + QLatin1Char(' ') + action->text());
    }
    QStringList expected = {
        Q(u"MNU_ConvertHalfWidth 英数字・記号を半角に"),
        Q(u"MNU_ConvertFullWidthKana 半角カナを全角に"),
        Q(u"MNU_ConvertKatakana ひらがなをカタカナに"),
        Q(u"MNU_ConvertHiragana カタカナをひらがなに"),
        Q(u"MNU_ConvertLower 小文字に"),
        Q(u"MNU_ConvertUpper 大文字に"),
        Q(u"MNU_ConvertExtensionLower 拡張子を小文字に"),
        Q(u"MNU_ConvertNfkc 互換文字を標準形に（NFKC）"),
        Q(u"MNU_ConvertShiftJis 文字化けした名前を修復（Shift_JIS）"),
    };
    // Names on Windows are UTF-16: no repair of another code page's bytes there.
    if (!platform::ConversionAvailable(platform::CharConversion::ShiftJisRepair))
        expected.pop_back();
    EXPECT_EQ(shown, expected);
    // The conversions belong to renaming: the item is disabled while the window is in timestamp
    // mode and comes back with rename mode.
    TimestampMode()->click();
    EXPECT_FALSE(Item("MNU_ConvertLower")->isEnabled());
    RenameMode()->click();
    EXPECT_TRUE(Item("MNU_ConvertLower")->isEnabled());
}

TEST_F(CharFormsMenuTest, HalfWidthKanaArePreviewedRunAndTakenBack) {
    // Half-width kana carry the voicing mark as a character of its own, so five characters become
    // three here: FF76 FF9E gives 30AC, FF72 gives 30A4, FF84 FF9E gives 30C9. The third file is
    // full-width already and must be reported as unchanged.
    temp.Create({"work/\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt", "work/\uFF8A\uFF9F\uFF9D.txt",
                 "work/\u30E1\u30E2.txt"});
    Open();
    // A log file in the folder would break the comparison with the names from before at the end.
    WriteLog()->setChecked(false);
    const std::vector<std::string> before = temp.Names("work");
    const auto rows = Rows("MNU_ConvertFullWidthKana", "-halfwidth-kana.png", true);
    EXPECT_EQ(
        rows,
        (std::map<QString, QStringList>{
            {Q(u"\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt"), {Q(u"\u30AC\u30A4\u30C9.txt"), Q(u"変換")}},
            {Q(u"\uFF8A\uFF9F\uFF9D.txt"), {Q(u"\u30D1\u30F3.txt"), Q(u"変換")}},
            {Q(u"\u30E1\u30E2.txt"), {Q(u"\u30E1\u30E2.txt"), Q(u"変更なし")}}}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"2件のファイルを変換しました。");
    // Create leaves a file's own path as its content, so reading the new name shows which file it
    // used to be.
    EXPECT_EQ(temp.ReadFile("work/\u30AC\u30A4\u30C9.txt"),
              "work/\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt");

    ASSERT_TRUE(Item("MNU_Undo")->isEnabled());
    Item("MNU_Undo")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(temp.Names("work"), before);
}

TEST_F(CharFormsMenuTest, NfkcPreviewSaysTheNewNameDoesNotTellTheOld) {
    temp.Create({"work/\u337F.txt"});
    Open();
    QString summary;
    const auto rows = Rows("MNU_ConvertNfkc", "-nfkc.png", false, &summary);
    // One character expands to four, and nothing in the new name tells that it was one. That is
    // why the summary carries the extra note.
    EXPECT_EQ(rows.at(Q(u"\u337F.txt")),
              (QStringList{Q(u"\u682A\u5F0F\u4F1A\u793E.txt"), Q(u"変換")}));
    EXPECT_EQ(summary, Q(u"1件のファイルを変換します。\n※互換文字の変換は、新しい名前だけからは元の"
                         u"名前が分かりません（「元に戻す」では戻せます）。"));
    // The preview was closed without a run, so the file still has its old name.
    EXPECT_EQ(temp.Names("work"), std::vector<std::string>{"\u337F.txt"});
}

TEST_F(CharFormsMenuTest, ShiftJisNamesAreRepairedAndTheOthersNamed) {
    if (!platform::ConversionAvailable(platform::CharConversion::ShiftJisRepair))
        GTEST_SKIP() << "names are UTF-16";
    // 日本.txt and 表示.csv in code page 932; a lead byte without its trail; UTF-8.
    temp.Create({"work/\x93\xfa\x96\x7b.txt", "work/\x95\x5c\x8e\xa6.csv", "work/\x81\x20.txt",
                 "work/\u65E5\u672C\u8A9E.txt"});
    Open();
    WriteLog()->setChecked(false);
    QString summary;
    const auto rows = Rows("MNU_ConvertShiftJis", "-shift-jis.png", true, &summary);
    // Four files give four rows: two repaired, one undecodable and one that is valid UTF-8 and
    // stays.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(Q(u"\u65E5\u672C\u8A9E.txt")),
              (QStringList{Q(u"\u65E5\u672C\u8A9E.txt"), Q(u"変更なし")}));
    // The other three names are not valid UTF-8, so they are counted by status instead of being
    // looked up by name.
    int repaired = 0, undecodable = 0;
    for (const auto& [old, row] : rows) {
        repaired += row[1] == Q(u"変換");
        undecodable += row[1] == Q(u"Shift_JISとして読めない");
    }
    EXPECT_EQ(repaired, 2);
    EXPECT_EQ(undecodable, 1);
    EXPECT_EQ(summary,
              Q(u"2件のファイルを変換します。\n1件のファイルは名前が変わりません。\n1件のファイ"
                u"ルは変換出来ません。"));
    EXPECT_EQ(temp.ReadFile("work/\u65E5\u672C.txt"), "work/\x93\xfa\x96\x7b.txt");
    EXPECT_TRUE(temp.Exists("work/\u8868\u793A.csv"));
    // The name that could not be decoded does not stop the run; its file stays where it was while
    // the others are renamed.
    EXPECT_TRUE(temp.Exists("work/\x81\x20.txt"));
}

}  // namespace
}  // namespace rivenor::testing
