#pragma once
// A window's client area laid out in fixed places, made to scroll where the screen is
// smaller than its design (a high scale on a small screen): the area asks for the
// client's whole size where the screen has room for it and for no more than the room
// where it has not, and whichever control takes the focus is scrolled into view.

#include <QScrollArea>
#include <QSize>

namespace rivenor {

class ScrollingClient : public QScrollArea {
    Q_OBJECT
public:
    // `client` is the area's contents; its minimum size is its design size.
    ScrollingClient(QWidget* client, QWidget* parent);

    // Limits the area to `room` (the window's client room on its screen): smaller than
    // the client's design size only where that does not fit, with room for the scroll
    // bar that the cut needs.
    void FitInto(QSize room);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void ShowFocused(QWidget* focused);

    QSize wanted_;
};

}  // namespace rivenor
