/*
 * Stretches the main window's controls with its client area. The constructor records the place and
 * role of each direct child; after that a resize of the client, or a change of the extra room,
 * leads to Arrange. Arrange starts from the recorded places and not the current ones, so rounding
 * does not add up over many resizes.
 */
#include "gui/main_window/browser_growth.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace rivenor {

BrowserGrowth::BrowserGrowth(QWidget* client)
    : QObject(client), client_(client), design_(client->size()) {
    // Nested controls move with their parent. A control added after this point is not arranged.
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = control->objectName();
        const Part part = name == QLatin1String("Drive1")  ? Part::LeftTop
                          : name == QLatin1String("Dir1")  ? Part::LeftList
                          : name == QLatin1String("File1") ? Part::RightList
                                                           : Part::Below;
        placed_.push_back({control, control->geometry(), part});
    }
    client->installEventFilter(this);
}

bool BrowserGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) Arrange(client_->size());
    return QObject::eventFilter(watched, event);
}

void BrowserGrowth::SetExtraRoom(int room, std::vector<QWidget*> taller) {
    extraRoom_ = std::max(0, room);
    taller_ = std::move(taller);
    Arrange(client_->size());
}

void BrowserGrowth::Arrange(QSize size) const {
    const QSize design = DesignSize();
    // Nothing shrinks below the design. DesignSize counts the extra room, so a window grown by
    // just that much leaves the lists' height alone.
    const int wider = std::max(0, size.width() - design.width());
    const int taller = std::max(0, size.height() - design.height());
    // The odd pixel goes to the right column: 5 wider gives left 2 and right 3.
    const int left = wider / 2;
    const int right = wider - left;
    for (const Placed& p : placed_) {
        QRect place = p.design;
        switch (p.part) {
            case Part::LeftTop:
                place.setWidth(place.width() + left);
                break;
            case Part::LeftList:
                place.setSize(place.size() + QSize(left, taller));
                break;
            case Part::RightList:
                place.translate(left, 0);
                place.setSize(place.size() + QSize(right, taller));
                break;
            case Part::Below:
                place.translate(0, taller);
                if (std::find(taller_.begin(), taller_.end(), p.control) != taller_.end())
                    place.setHeight(place.height() + extraRoom_);
                break;
        }
        p.control->setGeometry(place);
    }
}

}  // namespace rivenor
