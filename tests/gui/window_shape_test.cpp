// The main window's shape on any screen: four items on the menu bar at the design's
// width, the pages filling it, and on a screen too small for the design a client area
// that scrolls and always shows the control with the focus.

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <set>
#include <string>
#include <vector>

#include "gui/form1_fixture.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/twips.h"

namespace rivenor::testing {
namespace {

class WindowShapeTest : public Form1Test {
protected:
    QWidget* Client() const { return Find("client"); }
    QScrollArea* Scroll() const { return Find<QScrollArea>("clientScroll"); }
    // The design's client size, with the extra width a wide font asks of the pages.
    QSize DesignClient() const {
        const Twips twips(form->logicalDpiY());
        return {twips(4575) + Find("Frame1(1)")->width() - twips(4335), twips(6210)};
    }
    bool DesignFits() const {
        const QSize room = RoomOnScreen(form.get()) - QSize(0, form->menuBar()->height());
        const QSize design = Client()->minimumSize();
        return design.width() <= room.width() && design.height() <= room.height();
    }
};

TEST_F(WindowShapeTest, FourMenuItemsFitTheDesignWidthAndThePagesFillIt) {
    Form1& window = Open();
    QMenuBar* bar = window.menuBar();
    std::vector<std::string> items;
    for (QAction* item : bar->actions()) {
        items.push_back(item->objectName().toStdString());
        const QRect place = bar->actionGeometry(item);
        EXPECT_FALSE(place.isEmpty()) << items.back();
        EXPECT_TRUE(bar->rect().contains(place)) << items.back();
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{"IDM_Exit", "MNU_ListUp", "MNU_Preview", "MNU_Tools"}));
    // No overflow button: every item shows on the bar itself.
    for (const QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(child->isVisible()) << child->objectName().toStdString();

    // The window starts at its smallest size, as wide as the design.
    EXPECT_EQ(Client()->width(), DesignClient().width());
    EXPECT_EQ(Client()->minimumSize(), Client()->size());
    if (DesignFits()) {
        EXPECT_EQ(Scroll()->size(), Client()->size());
        EXPECT_EQ(window.minimumSize().width(), DesignClient().width());
        EXPECT_EQ(Scroll()->minimumSize(), Client()->minimumSize());
    }
    // The pages and File1 end where the design's margin begins: no strip beside them.
    const Twips twips(window.logicalDpiY());
    for (const char* name : {"Frame1(0)", "Frame1(1)", "File1"}) {
        EXPECT_EQ(Find(name)->geometry().right() + 1 + twips(120), Client()->width()) << name;
    }
}

// Where the design does not fit (scale 2 on a 1,024 x 768 screen), the window stays on
// the screen, its client scrolls, and Tab through every control of both pages always
// shows the control with the focus whole.
TEST_F(WindowShapeTest, OnASmallScreenTheClientScrollsToEveryFocusedControl) {
    Form1& window = Open();
    QScrollArea* scroll = Scroll();
    if (DesignFits()) {
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        return;
    }
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(window.height() + FrameAround(&window).top() + FrameAround(&window).bottom(),
              area.height());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Only the height is cut: no sideways scrolling.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());

    std::set<std::string> reached;
    for (QRadioButton* page : {RenameMode(), TimestampMode()}) {
        page->click();
        QWidget* first = Find("Drive1");
        first->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        for (int step = 0; step < 80; ++step) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            const QRect shown(focused->mapTo(scroll->viewport(), QPoint(0, 0)), focused->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                << focused->objectName().toStdString() << " at " << shown.y() << "+"
                << shown.height() << " of " << scroll->viewport()->height();
            for (QWidget* w = focused; w != nullptr && w != &window; w = w->parentWidget())
                reached.insert(w->objectName().toStdString());
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(focused, &tab);
            QApplication::processEvents();
            if (QApplication::focusWidget() == first) break;
        }
    }
    for (const char* last : {"Command1", "Check5", "chkLock", "Combo1(1)", "Command2", "Check3"})
        EXPECT_EQ(reached.count(last), 1u) << last;
}

}  // namespace
}  // namespace rivenor::testing
