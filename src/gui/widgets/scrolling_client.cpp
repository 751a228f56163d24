#include "gui/widgets/scrolling_client.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace rivenor {

ScrollingClient::ScrollingClient(QWidget* client, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("clientScroll"));
    setFrameShape(QFrame::NoFrame);
    // The design's keyboard order runs through the controls; the area itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(client);
    wanted_ = client->minimumSize();
    setMinimumSize(wanted_);
    // Tab, a click, an access key or the program itself: wherever the focus goes.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ShowFocused(now); });
}

void ScrollingClient::FitInto(QSize room) {
    const QSize design = widget()->minimumSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QSize size = design;
    // A cut in one direction brings that direction's scroll bar, which takes room in the
    // other direction.
    if (size.height() > room.height()) {
        size.setHeight(room.height());
        size.setWidth(size.width() + bar);
    }
    if (size.width() > room.width()) {
        size.setWidth(room.width());
        if (design.height() <= room.height())
            size.setHeight(std::min(size.height() + bar, room.height()));
    }
    // Where the design fits, no bar ever shows: one shown for a moment while the window
    // grows (a page taller for its options) would leave the viewport narrower than the page.
    setVerticalScrollBarPolicy(design.height() > room.height() ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(design.width() > room.width() ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
    wanted_ = size;
    setMinimumSize(size);
    updateGeometry();
}

QSize ScrollingClient::sizeHint() const { return wanted_; }

QSize ScrollingClient::minimumSizeHint() const { return wanted_; }

void ScrollingClient::ShowFocused(QWidget* focused) {
    if (focused == nullptr || focused == this || !widget()->isAncestorOf(focused)) return;
    // A control near the edge shows with its neighbours' edges, as far as the area allows.
    const int margin = std::min({20, viewport()->width() / 8, viewport()->height() / 8});
    ensureWidgetVisible(focused, margin, margin);
}

}  // namespace rivenor
