/*
 * Keeps a window responsive during work that occupies the event loop's own thread, and turns Esc,
 * a button click or a close into flags for that work to poll. The constructor disables the
 * controls and hooks into the application's events, StopRequested dispatches pending events whose
 * handlers set the flags, and the destructor gives the controls back. Neither flag is ever
 * cleared, so each run needs its own object.
 */
#include "gui/widgets/stoppable_run.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace rivenor {

namespace {

constexpr qint64 kEventIntervalMs = 50;

// Controls carry their design name; Qt's own inner widgets carry none or a "qt_" name
// and follow their control.
bool IsControl(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

bool IsStopKey(const QEvent* event) {
    // Esc is first offered as ShortcutOverride; accepting that claims the key, so that it arrives
    // as a KeyPress instead of triggering a shortcut.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

}  // namespace

StoppableRun::StoppableRun(QWidget* window, QWidget* startButton, const QStringList& spared)
    : window_(window), focus_(QApplication::focusWidget()) {
    // Comes before the stop button exists, which would otherwise be found and disabled with the
    // rest. The focus is noted earlier still, because a control loses it when disabled.
    DisableControls(spared);
    stopButton_ = new QPushButton(QStringLiteral("中止"), window);
    stopButton_->setObjectName(QStringLiteral("cmdStop"));
    stopButton_->setToolTip(QStringLiteral("Esc"));
    if (startButton != nullptr) {
        stopButton_->setFont(startButton->font());
        stopButton_->setGeometry(
            QRect(startButton->mapTo(window, QPoint(0, 0)), startButton->size()));
    }
    connect(stopButton_, &QPushButton::clicked, this, [this] { RequestStop(); });
    stopButton_->show();
    stopButton_->raise();
    stopButton_->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
}

StoppableRun::~StoppableRun() {
    qApp->removeEventFilter(this);
    // The stop button is the window's child and was deleted with it.
    if (window_ == nullptr) return;
    delete stopButton_;
    for (auto& [widget, enabled] : widgets_) {
        if (widget != nullptr) widget->setEnabled(enabled);
    }
    for (auto& [action, enabled] : actions_) {
        if (action != nullptr) action->setEnabled(enabled);
    }
    if (focus_ != nullptr && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
}

void StoppableRun::DisableControls(const QStringList& spared) {
    for (QWidget* control : window_->findChildren<QWidget*>()) {
        // Menus are windows of their own and are skipped here; their items are reached as actions
        // below.
        if (control->window() != window_ || !IsControl(control)) continue;
        if (spared.contains(control->objectName())) continue;
        // The state the control was given itself, not the one it inherits.
        widgets_.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
    }
    for (QAction* item : window_->findChildren<QAction*>()) {
        if (!IsControl(item) || spared.contains(item->objectName()) || item->isSeparator())
            continue;
        actions_.emplace_back(item, item->isEnabled());
    }
    for (auto& [widget, enabled] : widgets_) widget->setEnabled(false);
    for (auto& [action, enabled] : actions_) action->setEnabled(false);
}

bool StoppableRun::StopRequested() {
    // The first call finds no running timer and dispatches at once. The timer restarts after the
    // events, so the time they took does not count towards the next 50 ms.
    if (!stop_ && (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventIntervalMs)) {
        QCoreApplication::processEvents();
        sinceEvents_.start();
    }
    return stop_;
}

bool StoppableRun::eventFilter(QObject* watched, QEvent* event) {
    if (window_ == nullptr || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget == window_ &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)) {
        stopButton_->setVisible(event->type() == QEvent::WindowUnblocked);
        return false;
    }
    if (event->type() == QEvent::Close && widget == window_) {
        // Put off until the run has stopped after the object in hand.
        event->ignore();
        closeAfter_ = true;
        RequestStop();
        // Keeps the event from the window, so its own close handling does not run.
        return true;
    }
    // Esc in a message box belongs to another window and still reaches that box.
    if (IsStopKey(event) && widget->window() == window_) {
        event->accept();
        if (event->type() == QEvent::KeyPress) RequestStop();
        return true;
    }
    return false;
}

}  // namespace rivenor
