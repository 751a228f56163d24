#include "gui/widgets/window_layout.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace rivenor {

namespace {

int CaptionWidth(const QWidget* control) { return control->sizeHint().width(); }

bool HasCaption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return !button->text().isEmpty();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return !label->text().isEmpty();
    return false;
}

QString WithoutAccessMark(QString caption) { return caption.remove(QLatin1Char('&')); }

// The width a control needs so that its caption shows whole.
int NeededWidth(const QWidget* control) {
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        const QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return button->fontMetrics().horizontalAdvance(WithoutAccessMark(button->text())) +
               2 * (frame + margin);
    }
    return control->sizeHint().width();
}

}  // namespace

Twips WindowTwips(const QWidget* window) { return Twips(window->logicalDpiY()); }

void WidenToFitCaptions(QWidget* root) {
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!HasCaption(control)) continue;
        const int needed = CaptionWidth(control);
        if (needed <= control->width()) continue;
        control->resize(needed, control->height());
        // Panels grow to show the caption; the page and the window stay as designed.
        for (QWidget* panel = control->parentWidget(); panel != nullptr && panel != root;
             panel = panel->parentWidget()) {
            if (!panel->objectName().startsWith(QLatin1String("Picture"))) break;
            const int right = control->mapTo(panel, QPoint(needed, 0)).x();
            if (right > panel->width()) panel->resize(right, panel->height());
        }
    }
}

void PlaceFitted(QWidget* control, QRect place) {
    place.setWidth(std::max(place.width(), NeededWidth(control)));
    place.setHeight(std::max(place.height(), control->fontMetrics().height()));
    control->setGeometry(place);
}

void MakeRoomOnRows(QWidget* container) {
    QList<QWidget*> controls = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::sort(controls.begin(), controls.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect left = controls[i]->geometry();
            QWidget* right = controls[j];
            const bool sameRow = left.top() <= right->geometry().bottom() &&
                                 right->geometry().top() <= left.bottom();
            if (sameRow && right->x() <= left.right()) right->move(left.right() + 1, right->y());
        }
    }
}

bool CaptionFits(const QWidget* control) {
    const QSize caption(CaptionWidth(control), control->fontMetrics().height());
    if (caption.width() > control->width() || caption.height() > control->height()) return false;
    for (const QWidget* outer = control->parentWidget(); outer != nullptr;
         outer = outer->parentWidget()) {
        if (!outer->rect().contains(QRect(control->mapTo(outer, QPoint(0, 0)), caption)))
            return false;
        if (outer->isWindow()) break;
    }
    return true;
}

int TitleBarWidth(const QWidget* window) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // An icon and up to three buttons, each about as wide as the bar is high, and a
    // margin at each end; desktops differ, so this errs on the wide side.
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(window->windowTitle()) + 5 * button;
}

void CentreOnScreen(QWidget* window) {
    window->adjustSize();
    const QScreen* where =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (where == nullptr) return;
    const QRect area = where->geometry();
    const QSize outer = window->frameGeometry().size();
    // A window taller or wider than the screen keeps its title bar and menu on it.
    const QRect free = where->availableGeometry();
    window->move(std::max(free.x(), area.x() + (area.width() - outer.width()) / 2),
                 std::max(free.y(), area.y() + (area.height() - outer.height()) / 2));
}

}  // namespace rivenor
