// The one caption fitting of both windows, on a small window whose captions are far
// wider than their design places, as with a font of wider glyphs than the design's.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "gui/widgets/window_layout.h"

namespace rivenor::testing {
namespace {

TEST(FitCaptionsTest, CaptionsGrowTheirControlsAndPanelsAndPushTheirRowAlong) {
    QWidget root;
    root.resize(600, 200);
    const QString wide = QStringLiteral("見出しが設計より長いボタン(&G)");
    auto* button = PlaceControl<QPushButton>(&root, "Command1", QRect(10, 10, 20, 20), wide);
    // On the button's row: each is pushed just past the one before it grows into it.
    auto* beside = PlaceControl<QCheckBox>(&root, "Check1", QRect(31, 10, 20, 20), wide);
    auto* next = PlaceControl<QLabel>(&root, "Label1", QRect(60, 12, 20, 16), QStringLiteral("横"));
    // The next row, and a control the design already puts under the button, stay.
    auto* below =
        PlaceControl<QLabel>(&root, "Label2", QRect(31, 31, 20, 16), QStringLiteral("下"));
    auto* under = PlaceControl<QWidget>(&root, "Picture9", QRect(25, 15, 4, 4));
    // A panel grows to hold its caption; any other container stays as designed.
    auto* panel = PlaceControl<QWidget>(&root, "Picture1", QRect(10, 100, 30, 40));
    auto* inPanel = PlaceControl<QRadioButton>(panel, "Option1(0)", QRect(0, 0, 30, 20), wide);
    auto* page = PlaceControl<QWidget>(&root, "Frame1(0)", QRect(300, 100, 30, 40));
    auto* onPage = PlaceControl<QRadioButton>(page, "Option2(0)", QRect(0, 0, 30, 20), wide);

    FitCaptions(&root);

    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(beside),
                             static_cast<QWidget*>(inPanel)}) {
        EXPECT_TRUE(CaptionFits(control)) << control->objectName().toStdString();
        EXPECT_EQ(control->height(), 20) << control->objectName().toStdString();
    }
    EXPECT_EQ(button->pos(), QPoint(10, 10));
    EXPECT_GT(button->width(), 100);
    EXPECT_EQ(beside->pos(), QPoint(button->geometry().right() + 1, 10));
    EXPECT_EQ(next->pos(), QPoint(beside->geometry().right() + 1, 12));
    EXPECT_EQ(below->geometry(), QRect(31, 31, 20, 16));
    EXPECT_EQ(under->geometry(), QRect(25, 15, 4, 4));
    EXPECT_EQ(panel->geometry(), QRect(10, 100, inPanel->width(), 40));
    EXPECT_GT(onPage->width(), 30);
    EXPECT_EQ(page->geometry(), QRect(300, 100, 30, 40));
}

TEST(FitCaptionsTest, LabelsSizedToTheirTextAndPushButtonsWithoutTheStylesFloor) {
    QWidget root;
    auto* label = PlaceSizedLabel(&root, "Label3", QPoint(7, 9), QStringLiteral("拡張子の指定"));
    EXPECT_EQ(label->geometry(), QRect(QPoint(7, 9), label->sizeHint()));
    // A short caption on a narrow button: the style would ask for more, the caption does not.
    auto* button = PlaceControl<QPushButton>(&root, "Command2", QRect(0, 40, 57, 16),
                                             QStringLiteral("参照(&B)"));
    ASSERT_GT(button->sizeHint().width(), 57);
    FitCaptions(&root);
    EXPECT_EQ(button->geometry(), QRect(0, 40, 57, 16));
    EXPECT_TRUE(CaptionFits(button));
}

}  // namespace
}  // namespace rivenor::testing
