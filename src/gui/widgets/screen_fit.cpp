/*
 * Measures how much of the screen a window may take, shrinks and moves windows into that space,
 * and paints a one-line label with its middle cut out. The available area less the frame gives the
 * room for a window's contents, and KeepOnScreen applies that room. Nothing is stored between
 * calls, so a window measured before it is mapped can get different room afterwards.
 */
#include "gui/widgets/screen_fit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>
#include <algorithm>

namespace rivenor {

QRect AvailableArea(const QWidget* window) {
    QScreen* screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins FrameAround(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle(); handle != nullptr && handle->isVisible()) {
        const QMargins margins = handle->frameMargins();
        // Zero margins from a visible window count as not known yet and fall through to the
        // estimate.
        if (!margins.isNull()) return margins;
    }
    // Not mapped yet: the window manager's frame is not known, so leave room for a
    // typical one.
    const int border = 8;
    // A style that gives 20 for the title bar makes 28 here, which is raised to 32 below.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
    return {border, std::max(title, 32), border, border};
}

QSize RoomOnScreen(const QWidget* window) {
    const QRect area = AvailableArea(window);
    const QMargins frame = FrameAround(window);
    return {std::max(1, area.width() - frame.left() - frame.right()),
            std::max(1, area.height() - frame.top() - frame.bottom())};
}

void KeepOnScreen(QWidget* window) {
    const QRect area = AvailableArea(window);
    // Without a screen the area is empty and RoomOnScreen would answer 1 by 1, shrinking the
    // window to a single pixel.
    if (area.isEmpty()) return;
    const QSize room = RoomOnScreen(window);
    const QSize size = window->size().boundedTo(room);
    if (size != window->size()) {
        // A fixed size (a message box sets one) would refuse the smaller size.
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->setMaximumSize(window->maximumSize().boundedTo(size));
        window->resize(size);
    }
    const QMargins frame = FrameAround(window);
    const int left = area.left() + frame.left();
    const int top = area.top() + frame.top();
    // QRect::right() is left + width - 1, hence the + 1: an area 1920 wide from 0, a right border
    // of 8 and a width of 800 give an upper bound of 1112. std::max keeps that bound from falling
    // below the lower one, as std::clamp requires.
    const int x = std::clamp(window->x(), left,
                             std::max(left, area.right() + 1 - frame.right() - size.width()));
    const int y = std::clamp(window->y(), top,
                             std::max(top, area.bottom() + 1 - frame.bottom() - size.height()));
    if (QPoint(x, y) != window->geometry().topLeft())
        window->move(x - frame.left(), y - frame.top());
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setToolTip(text);
    // Ignored makes layouts disregard the width hint, so a long text cannot push its window wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("……")) + 2 * margin(),
            metrics.height() + 2 * margin()};
}

QSize ElidedLabel::sizeHint() const {
    // Whole where that is reasonable; a long path is elided rather than widen its window.
    constexpr int kMostWanted = 400;
    const QFontMetrics metrics = fontMetrics();
    return {std::min(metrics.horizontalAdvance(text()), kMostWanted) + 2 * margin(),
            metrics.height() + 2 * margin()};
}

// QLabel's own painting is not called, since it would draw the whole text.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(
        &painter, contentsRect(),
        QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextSingleLine,
        option.palette, isEnabled(), ShownText(), foregroundRole());
}

}  // namespace rivenor
