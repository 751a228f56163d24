#include "gui/widgets/window_layout.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <algorithm>

namespace rivenor {

namespace {

bool HasCaption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return !button->text().isEmpty();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return !label->text().isEmpty();
    return false;
}

QString WithoutAccessMark(QString caption) { return caption.remove(QLatin1Char('&')); }

// The size a control needs so that its caption shows whole. A push button's size hint
// has a floor that has nothing to do with its caption; its caption needs the frame and
// the margins only.
QSize CaptionSize(const QWidget* control) {
    const int height = control->fontMetrics().height();
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        const QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return {button->fontMetrics().horizontalAdvance(WithoutAccessMark(button->text())) +
                    2 * (frame + margin),
                height};
    }
    return {control->sizeHint().width(), height};
}

bool IsPanel(const QWidget* widget) {
    return widget->objectName().startsWith(QLatin1String("Picture"));
}

// What grew under the window's root, and the design places from before.
struct Growth {
    const QWidget* root;
    QHash<const QWidget*, QRect> designed;
    QSet<QWidget*> containers;  // where something grew
};

// Notes where `control` grew or moved, and grows the panels it sits in to hold it; the
// page and the window stay as designed.
void MakePanelsHold(QWidget* control, Growth& growth) {
    growth.containers.insert(control->parentWidget());
    for (QWidget* panel = control->parentWidget(); panel != growth.root && IsPanel(panel);
         panel = panel->parentWidget()) {
        const int right = control->mapTo(panel, QPoint(control->width(), 0)).x();
        if (right <= panel->width()) continue;
        panel->resize(right, panel->height());
        growth.containers.insert(panel->parentWidget());
    }
}

bool OnOneRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Left to right, a control that covers a neighbour on its row moves it just past its
// right edge, unless their design places overlap already.
void MakeRoomOnRows(QWidget* container, Growth& growth) {
    QList<QWidget*> controls = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::sort(controls.begin(), controls.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect left = controls[i]->geometry();
        const QRect leftDesigned = growth.designed.value(controls[i]);
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* right = controls[j];
            if (leftDesigned.intersects(growth.designed.value(right))) continue;
            if (!OnOneRow(left, right->geometry()) || right->x() > left.right()) continue;
            right->move(left.right() + 1, right->y());
            MakePanelsHold(right, growth);
        }
    }
}

}  // namespace

Twips WindowTwips(const QWidget* window) { return Twips(window->logicalDpiY()); }

QLabel* PlaceSizedLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption) {
    auto* label = PlaceControl<QLabel>(parent, name, QRect(at, QSize(0, 0)), caption);
    label->adjustSize();
    return label;
}

void FitCaptions(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    Growth growth{root, {}, {}};
    for (const QWidget* widget : widgets) growth.designed.insert(widget, widget->geometry());
    for (QWidget* control : widgets) {
        if (!HasCaption(control)) continue;
        // Only wider: a taller control would reach into the row below.
        const int needed = CaptionSize(control).width();
        if (needed <= control->width()) continue;
        control->resize(needed, control->height());
        MakePanelsHold(control, growth);
    }
    // Inner containers first: a push there can grow the panel that holds them.
    widgets.prepend(root);
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        if (growth.containers.contains(*it)) MakeRoomOnRows(*it, growth);
    }
}

bool CaptionFits(const QWidget* control) {
    const QSize caption = CaptionSize(control);
    if (caption.width() > control->width() || caption.height() > control->height()) return false;
    for (const QWidget* outer = control->parentWidget(); outer != nullptr;
         outer = outer->parentWidget()) {
        if (!outer->rect().contains(QRect(control->mapTo(outer, QPoint(0, 0)), caption)))
            return false;
        if (outer->isWindow()) break;
    }
    return true;
}

void WidenBy(int extra, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) control->resize(control->width() + extra, control->height());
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
