/*
 * Keeps a window responsive while a job works on another thread, and restores its controls, title
 * and focus afterwards. The constructor saves that state, turns the controls off and installs an
 * application-wide event filter; `Run` starts the worker and waits in a nested event loop. The
 * stop button, Esc and a close of the window all set one atomic flag, which the job polls through
 * `StopRequested`. Nothing here clears that flag, so a later `Run` on the same object would begin
 * with the stop already requested.
 */
#include "gui/widgets/window_run.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <exception>
#include <thread>

#include "gui/widgets/qt_strings.h"

namespace rivenor {

namespace {

// Controls carry their design name; Qt's own inner widgets carry none or a "qt_" name
// and follow their control.
bool IsControl(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Qt sends ShortcutOverride before it tries a key as a shortcut. The filter accepts it so that Esc
// arrives as a plain key press, and only that press then asks for the stop.
bool IsStopKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

}  // namespace

void OnWindowThread(const std::function<void()>& ask) {
    // A blocking queued call to the calling thread itself would wait forever, so a call from the
    // window's thread runs directly.
    if (QThread::currentThread() == qApp->thread()) {
        ask();
        return;
    }
    QMetaObject::invokeMethod(qApp, ask, Qt::BlockingQueuedConnection);
}

WindowRun::WindowRun(QWidget* window, QWidget* startButton, const QStringList& spared)
    : window_(window),
      focus_(QApplication::focusWidget()),
      windowCaption_(window->windowTitle()),
      caption_(ToU16(windowCaption_)) {
    // The initializers above have read the focus already, which matters because Qt moves it away
    // from a control that is disabled. The stop button is created after this call and so is not
    // among the controls turned off.
    DisableControls(spared);
    stopButton_ = new QPushButton(QStringLiteral("中止"), window);
    stopButton_->setObjectName(QStringLiteral("cmdStop"));
    stopButton_->setToolTip(QStringLiteral("Esc"));
    stopButton_->setAccessibleName(QStringLiteral("中止"));
    stopButton_->setAccessibleDescription(QStringLiteral("実行中の処理を中止します（Esc）"));
    if (startButton != nullptr) {
        stopButton_->setFont(startButton->font());
        // The start button may sit inside a panel, while the stop button is a child of the window:
        // a button at (10, 5) in a panel at (100, 200) gives (110, 205).
        stopButton_->setGeometry(
            QRect(startButton->mapTo(window, QPoint(0, 0)), startButton->size()));
    }
    connect(stopButton_, &QPushButton::clicked, this, [this] { RequestStop(); });
    stopButton_->show();
    stopButton_->raise();
    stopButton_->setFocus(Qt::OtherFocusReason);
    qApp->installEventFilter(this);
}

WindowRun::~WindowRun() {
    qApp->removeEventFilter(this);
    if (window_ == nullptr) return;
    if (window_->windowTitle() != windowCaption_) window_->setWindowTitle(windowCaption_);
    delete stopButton_;
    for (auto& [widget, enabled] : widgets_) {
        if (widget != nullptr) widget->setEnabled(enabled);
    }
    for (auto& [action, enabled] : actions_) {
        if (action != nullptr) action->setEnabled(enabled);
    }
    // Comes after the enabling, since a disabled widget cannot take the focus. The moves the job
    // asked for run last and so win over this one.
    if (focus_ != nullptr && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
    for (const std::function<void()>& focus : focusAfter_) focus();
}

void WindowRun::DisableControls(const QStringList& spared) {
    for (QWidget* control : window_->findChildren<QWidget*>()) {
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
    // A second pass, once all states are on record, so that turning one control off cannot affect
    // what is saved for another.
    for (auto& [widget, enabled] : widgets_) widget->setEnabled(false);
    for (auto& [action, enabled] : actions_) action->setEnabled(false);
}

void WindowRun::Run(const std::function<void()>& job) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set after the failure is stored and before the quit is posted: when that quit ends the
        // loop, the flag already reads true and no stop is asked for.
        ended = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Left early only when the application quits: the job stops at its next chance.
    while (!ended.load()) {
        loop.exec();
        if (!ended.load()) RequestStop();
    }
    // After the join `failure` can be read without a lock, and `loop`, which the worker posts to,
    // has stayed alive long enough.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

std::u16string WindowRun::Caption() const {
    const std::lock_guard lock(captionMutex_);
    return caption_;
}

void WindowRun::SetCaption(std::u16string_view caption) {
    {
        const std::lock_guard lock(captionMutex_);
        caption_ = caption;
    }
    // Each caption in turn, and in order with the job's messages, which come the same way.
    QString text = ToQString(caption);
    if (QThread::currentThread() == thread()) {
        ShowCaption(text);
    } else {
        QMetaObject::invokeMethod(
            this, [this, text = std::move(text)] { ShowCaption(text); }, Qt::QueuedConnection);
    }
}

void WindowRun::ShowCaption(const QString& caption) {
    if (window_ != nullptr && window_->windowTitle() != caption) window_->setWindowTitle(caption);
}

bool WindowRun::eventFilter(QObject* watched, QEvent* event) {
    if (window_ == nullptr || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget == window_ &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)) {
        // A modal dialog blocks the window, and the button could not be clicked meanwhile. The
        // event still goes on to the window.
        stopButton_->setVisible(event->type() == QEvent::WindowUnblocked);
        return false;
    }
    if (event->type() == QEvent::Close && widget == window_) {
        // Put off until the run has stopped after the object in hand.
        event->ignore();
        closeAfter_ = true;
        RequestStop();
        return true;
    }
    if (IsStopKey(event) && widget->window() == window_) {
        event->accept();
        if (event->type() == QEvent::KeyPress) RequestStop();
        return true;
    }
    return false;
}

int WindowRun::ShowMessage(MessageHost& messages, const MessageBoxRequest& request) {
    int answer = kAnswerOk;
    OnWindowThread([&] { answer = messages.ShowMessage(request); });
    return answer;
}

void WindowRun::SetFocus(MessageHost& messages, const FocusRequest& request) {
    // Stored, not called, because the controls are still off. The destructor goes through the list
    // after `Run` has joined the worker, so the two threads do not meet on it.
    focusAfter_.emplace_back([&messages, request] { messages.SetFocus(request); });
}

}  // namespace rivenor
