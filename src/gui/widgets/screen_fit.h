#pragma once
// Windows that never outgrow the screen: whatever their contents, a window and its frame
// stay inside the screen's available area (the desktop without its panels), so that its
// buttons can always be reached.

#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QWidget>

namespace rivenor {

// The area of the screen `window` is on that is free for windows.
QRect AvailableArea(const QWidget* window);

// The frame the window system puts around `window`: its real margins once it has been
// mapped, until then a title bar's and a border's worth.
QMargins FrameAround(const QWidget* window);

// The size `window` may have without its frame leaving the available area.
QSize RoomOnScreen(const QWidget* window);

// Shrinks `window` to RoomOnScreen where it is larger, and moves it (frame included)
// into the available area where it reaches out of it.
void KeepOnScreen(QWidget* window);

// A one-line label for a long text such as a path: shows as much as fits, with "…" in the
// middle, and never asks for more width than its start and end need; text() and the
// tooltip hold the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // What is painted at the current width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rivenor
