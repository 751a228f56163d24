// What a screen reader is told of both windows and the preview: every control has a
// name, the text boxes are named by their labels (and follow them as the rule changes
// them), the pickers name their fields, and each preview row names both names and its
// outcome.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeyEvent>
#include <QTableView>
#include <map>
#include <string>

#include "gui/form1_fixture.h"
#include "gui/list_up/form2.h"

namespace rivenor::testing {
namespace {

// What a screen reader says a control is: the label that names it where it has one (on
// Linux a combo box's own name is its current text), else its name.
QString AccessibleText(QObject* object, QAccessible::Text kind = QAccessible::Name) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible == nullptr) return {};
    if (kind == QAccessible::Name) {
        const auto labels = accessible->relations(QAccessible::Label);
        if (!labels.isEmpty()) return labels.front().first->text(QAccessible::Name);
    }
    return accessible->text(kind);
}

// Every control of `window` with an object name of its own (Qt's inner parts aside).
void ExpectEveryControlNamed(QWidget& window, const char* which) {
    int controls = 0;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        ++controls;
        EXPECT_FALSE(AccessibleText(control).trimmed().isEmpty())
            << which << ": " << name.toStdString();
    }
    EXPECT_GT(controls, 0) << which;
}

class AccessibleNamesTest : public Form1Test {};

TEST_F(AccessibleNamesTest, EveryControlOfBothWindowsHasAName) {
    Form1& window = Open();
    ExpectEveryControlNamed(window, "Form1");
    Form2Options options;
    options.messageHost = &host;
    Form2 listUp(Work(), &window, std::move(options));
    ExpectEveryControlNamed(listUp, "Form2");

    const std::map<std::string, QString> names = {
        {"Drive1", Q(u"ドライブ")},
        {"Dir1", Q(u"フォルダ")},
        {"File1", Q(u"ファイル")},
        {"Frame1(0)", Q(u"ファイル名変更")},
        {"Frame1(1)", Q(u"タイムスタンプ変更")},
        {"Option2(0)", Q(u"ファイル名の置換")},
        {"Text1", Q(u"対象文字列")},
        {"Text2", Q(u"変換文字列")},
        {"Text3", Q(u"桁数")},
        {"Text4", Q(u"区切文字列")},
        {"Text5", Q(u"拡張子の指定")},
        {"Check5", Q(u"ログ出力")},
        {"DatePickers(0)", Q(u"作成日時の日付")},
        {"TimePickers(0)", Q(u"作成日時の時刻")},
        {"DatePickers(1)", Q(u"更新日時の日付")},
        {"TimePickers(1)", Q(u"更新日時の時刻")},
        {"Combo1(0)", Q(u"作成日時の履歴")},
        {"Combo1(1)", Q(u"更新日時の履歴")},
        {"Command2", Q(u"日時の変更(C)")},
        {"MNU_Tools", Q(u"ツール")},
    };
    for (const auto& [control, name] : names)
        EXPECT_EQ(AccessibleText(Find(control.c_str())), name) << control;
    EXPECT_EQ(AccessibleText(Find("Text5"), QAccessible::Description),
              Q(u"対象を1つの拡張子に絞ります。「."
                u"」を付けずに入力します（例：txt）。空欄なら全てのファイル"));
    EXPECT_EQ(AccessibleText(listUp.findChild<QWidget*>(QStringLiteral("Text1"))),
              Q(u"対象フォルダ"));
    EXPECT_EQ(AccessibleText(listUp.findChild<QWidget*>(QStringLiteral("Text2"))),
              Q(u"出力ファイル名"));

    // A label whose caption changes with the rule renames its text box with it.
    DeleteBy(1)->click();
    EXPECT_EQ(AccessibleText(DelimiterText()), Find<QLabel>("Label4")->text());
    EXPECT_NE(AccessibleText(DelimiterText()), Q(u"区切文字列"));
}

TEST_F(AccessibleNamesTest, PickersTellTheirFieldsAndTheFieldChosen) {
    Open();
    TimestampMode()->click();
    QWidget* date = Find("DatePickers(0)");
    date->setFocus();
    SendKey(date, Qt::Key_Home);
    const QString fields =
        Q(u"年／月／日（曜日）の欄。左右の矢印キーで欄を選び、上下の矢印キーで値を変えます");
    EXPECT_EQ(AccessibleText(date, QAccessible::Description), fields + Q(u"。選択中の欄：年"));
    SendKey(date, Qt::Key_Right);
    EXPECT_EQ(AccessibleText(date, QAccessible::Description), fields + Q(u"。選択中の欄：月"));
    QWidget* time = Find("TimePickers(1)");
    EXPECT_TRUE(AccessibleText(time, QAccessible::Description).startsWith(Q(u"時：分：秒の欄。")));
}

TEST_F(AccessibleNamesTest, PreviewRowsTellOldNameNewNameAndOutcome) {
    temp.Create({"work/a.txt", "work/b.txt", "work/new_b.txt"});
    Open();
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("new_"));
    const bool shown = WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        ExpectEveryControlNamed(window, "preview");
        QTableView* table = window.Table();
        EXPECT_EQ(AccessibleText(table), Q(u"変換の対象"));
        QAccessibleTableInterface* cells =
            QAccessible::queryAccessibleInterface(table)->tableInterface();
        ASSERT_NE(cells, nullptr);
        const QString names[] = {Q(u"現在の名前：b.txt"), Q(u"新しい名前：new_b.txt"),
                                 Q(u"結果：名前が使用中（変換前の対象）")};
        for (int column = 0; column < 3; ++column) {
            QAccessibleInterface* cell = cells->cellAt(1, column);
            ASSERT_NE(cell, nullptr) << column;
            EXPECT_EQ(cell->text(QAccessible::Name), names[column]) << column;
            EXPECT_EQ(
                cell->text(QAccessible::Description),
                Q(u"現在の名前：b.txt、新しい名前：new_b.txt、結果：名前が使用中（変換前の対象）"))
                << column;
        }
    });
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace rivenor::testing
