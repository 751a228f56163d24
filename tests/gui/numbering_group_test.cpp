// The group 「番号と順番」 on the file-name page: shown with rules 2 and 3, the room it
// takes, the values it hands to the run, and what the settings file keeps of it.

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

// Works the numbering controls and follows their values to three places: the page's layout, the
// names a run or the preview gives, and the settings file. The accessors look each control up
// again at every call, so they stay usable when a test destroys the form and opens a new one, but
// they need an open form. Tests that rename rely on each file holding the path it was created
// with, which tells which file got which number. The last test sets the order by hand in the
// preview's table instead of choosing a sorting.
class NumberingGroupTest : public Form1Test {
protected:
    QComboBox* SortOrder() const { return Find<QComboBox>("SortOrder"); }
    QSpinBox* StartNumber() const { return Find<QSpinBox>("StartNumber"); }
    QSpinBox* NumberStep() const { return Find<QSpinBox>("NumberStep"); }
    QCheckBox* FreeNamesFirst() const { return Check("FreeNamesFirst"); }
    // Lists the texts by index. The index is also what the settings file stores: サイズ順 stands at 3
    // and is saved as SortOrder=3.
    QStringList OrderItems() const {
        QStringList items;
        for (int i = 0; i < SortOrder()->count(); ++i) items << SortOrder()->itemText(i);
        return items;
    }
};

TEST_F(NumberingGroupTest, ShownWithRulesTwoAndThreeAndTheWindowGrowsForIt) {
    Open();
    // Taken while the group is hidden, as the measure for all later sizes.
    const QSize before = form->size();
    const int pageBefore = Find("Frame1(0)")->height();
    EXPECT_FALSE(Shown("NumberingGroup"));
    EXPECT_EQ(Find<QGroupBox>("NumberingGroup")->title(), QStringLiteral("番号と順番"));
    EXPECT_EQ(OrderItems(), (QStringList{QStringLiteral("名前順"), QStringLiteral("自然順"),
                                         QStringLiteral("更新日時順"), QStringLiteral("サイズ順"),
                                         QStringLiteral("撮影日時順"), QStringLiteral("手動")}));
    EXPECT_EQ(Caption("FreeNamesFirst"), QStringLiteral("対象同士の名前は空けてから付ける"));

    struct Step {
        int rule;
        // group tells whether the group is visible, numbers whether its number controls can be
        // used. Rule 3 shows the group but leaves start, step and FreeNamesFirst disabled. Rule 2
        // comes twice, so that the group is also shown again after it was hidden.
        bool group, numbers;
    } const steps[] = {{2, true, true}, {3, true, false}, {1, false, false}, {2, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.rule);
        Rule(s.rule)->click();
        // Layout and resizing go through the event loop; sizes read before this could still be
        // those of the previous rule.
        QApplication::processEvents();
        EXPECT_EQ(Shown("NumberingGroup"), s.group);
        // isEnabledTo() leaves the form's own state out but still counts a disabled parent in
        // between, such as the group.
        EXPECT_EQ(StartNumber()->isEnabledTo(form.get()), s.numbers);
        EXPECT_EQ(NumberStep()->isEnabledTo(form.get()), s.numbers);
        EXPECT_EQ(FreeNamesFirst()->isEnabledTo(form.get()), s.numbers);
        EXPECT_EQ(form->width(), before.width());
        // Zero while the group is hidden; the page then only has to be as high as it was at the
        // start.
        const int grown = s.group ? Find("NumberingGroup")->height() : 0;
        EXPECT_EQ(form->height() > before.height(), s.group);
        EXPECT_GE(Find("Frame1(0)")->height(), pageBefore + grown);
        // The whole group lies on the page, below the design's controls.
        const QRect group = Find("NumberingGroup")->geometry();
        if (s.group) {
            EXPECT_LE(group.bottom(), Find("Frame1(0)")->height());
            EXPECT_GE(group.top(), Find("chkLock")->geometry().bottom());
        }
    }
    // The timestamp page needs no such room.
    TimestampMode()->click();
    QApplication::processEvents();
    EXPECT_EQ(form->height(), before.height());
    RenameMode()->click();
    QApplication::processEvents();
    EXPECT_GT(form->height(), before.height());
}

TEST_F(NumberingGroupTest, StartsAtTheRulesFirstBehaviourAndHandsItsValuesToTheRun) {
    Open();
    EXPECT_EQ(SortOrder()->currentText(), QStringLiteral("名前順"));
    EXPECT_EQ(StartNumber()->value(), 1);
    EXPECT_EQ(NumberStep()->value(), 1);
    EXPECT_EQ(StartNumber()->minimum(), 0);
    EXPECT_EQ(StartNumber()->maximum(), 999'999'999);
    // A step of 0 would give every file the same number, so 1 is the least, while the start may be
    // 0.
    EXPECT_EQ(NumberStep()->minimum(), 1);
    EXPECT_EQ(NumberStep()->maximum(), 999'999);
    EXPECT_FALSE(FreeNamesFirst()->isChecked());

    temp.Create({"work/img1.jpg", "work/img2.jpg", "work/img10.jpg"});
    // These files are created after Open(), so File1 has to read the folder again before the run.
    FileView()->Refresh();
    Rule(2)->click();
    TargetText()->setText(QStringLiteral("p"));
    DigitsText()->setText(QStringLiteral("2"));
    ExtensionText()->setText(QStringLiteral("jpg"));
    WriteLog()->setChecked(false);
    // Natural order puts img2 before img10. Plain name order would put img10 second and give it
    // 15.
    SortOrder()->setCurrentIndex(SortOrder()->findText(QStringLiteral("自然順")));
    StartNumber()->setValue(10);
    NumberStep()->setValue(5);
    Find<QPushButton>("Command1")->click();
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"p10.jpg", "p15.jpg", "p20.jpg"}));
    // The listing alone would be the same in either order; the content shows that img10.jpg came
    // last and got 20.
    EXPECT_EQ(temp.ReadFile("work/p20.jpg"), "work/img10.jpg");  // each file holds its path
}

TEST_F(NumberingGroupTest, TheSettingsFileKeepsTheValuesUnderKeysOfTheirOwn) {
    Open();
    SortOrder()->setCurrentIndex(SortOrder()->findText(QStringLiteral("サイズ順")));
    StartNumber()->setValue(0);
    NumberStep()->setValue(999'999);
    FreeNamesFirst()->setChecked(true);
    // The file is read only after the form is closed and destroyed, so whatever it saves is
    // written by then.
    form->close();
    form.reset();
    EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"),
              "[MainForm]\r\nSortOrder=3\r\nStartNumber=0\r\nNumberStep=999999\r\n"
              "FreeNamesFirst=1\r\n");
    Open();
    EXPECT_EQ(SortOrder()->currentText(), QStringLiteral("サイズ順"));
    EXPECT_EQ(StartNumber()->value(), 0);
    EXPECT_EQ(NumberStep()->value(), 999'999);
    EXPECT_TRUE(FreeNamesFirst()->isChecked());
    // The form goes before the file is replaced, so nothing it saves can overwrite the values
    // written by hand.
    form.reset();

    // Values no control can take read as the defaults.
    temp.WriteFile("settings/rivenor.ini",
                   "[MainForm]\r\nSortOrder=6\r\nStartNumber=1000000000\r\nNumberStep=0\r\n"
                   "FreeNamesFirst=2\r\n");
    // Each value lies just outside its range: the orders end at index 5, the start at 999999999,
    // the step begins at 1, and the box takes 0 or 1. They fall back to the defaults and are not
    // moved to the nearest limit, so the start reads 1 and not 999999999.
    Open();
    EXPECT_EQ(SortOrder()->currentText(), QStringLiteral("名前順"));
    EXPECT_EQ(StartNumber()->value(), 1);
    EXPECT_EQ(NumberStep()->value(), 1);
    EXPECT_FALSE(FreeNamesFirst()->isChecked());
}

}  // namespace
}  // namespace rivenor::testing

namespace rivenor::testing {
namespace {

TEST_F(NumberingGroupTest, InManualOrderThePreviewsRowsMoveAndTheRunNumbersThemAsShown) {
    temp.Create({"work/a.txt", "work/b.txt", "work/c.txt"});
    Open();
    Rule(2)->click();
    TargetText()->setText(QStringLiteral("p"));
    ExtensionText()->setText(QStringLiteral("txt"));
    WriteLog()->setChecked(false);
    SortOrder()->setCurrentIndex(SortOrder()->findText(QStringLiteral("手動")));
    const auto rows = [](const PreviewWindow& window) {
        QStringList shown;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            shown << window.Model()->index(row, PreviewModel::kOldName).data().toString() +
                         QStringLiteral(">") +
                         window.Model()->index(row, PreviewModel::kNewName).data().toString();
        }
        return shown;
    };
    ASSERT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        EXPECT_EQ(rows(window), (QStringList{"a.txt>p1.txt", "b.txt>p2.txt", "c.txt>p3.txt"}));
        QTableView* table = window.Table();
        // Alt with an arrow key moves the current row, so a.txt is made current first.
        table->setCurrentIndex(window.Model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_Down, Qt::AltModifier);
        // The numbers belong to the positions and not to the files: b.txt takes p1 as it moves up.
        EXPECT_EQ(rows(window), (QStringList{"b.txt>p1.txt", "a.txt>p2.txt", "c.txt>p3.txt"}));
        // Dragged: c to the top.
        QWidget* viewport = table->viewport();
        // Gives a point at half the row's height, in viewport coordinates: a row that starts at 60
        // and is 30 high gives y = 75.
        const auto rowPoint = [&](int row) {
            return QPoint(10, table->rowViewportPosition(row) + table->rowHeight(row) / 2);
        };
        // Press and release alone, with no move event between them, must be enough to carry row 2
        // to the place of row 0.
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowPoint(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowPoint(0));
        EXPECT_EQ(rows(window), (QStringList{"c.txt>p1.txt", "b.txt>p2.txt", "a.txt>p3.txt"}));
        QTest::keyClick(table, Qt::Key_Up, Qt::AltModifier);  // the top row stays
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    }));
    // The contents show that the run took the order of the rows, c, b, a, and not that of the
    // names.
    EXPECT_EQ(temp.ReadFile("work/p1.txt"), "work/c.txt");
    EXPECT_EQ(temp.ReadFile("work/p2.txt"), "work/b.txt");
    EXPECT_EQ(temp.ReadFile("work/p3.txt"), "work/a.txt");
}

}  // namespace
}  // namespace rivenor::testing
