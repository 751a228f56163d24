#include "gui/widgets/termination.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <vector>

#include "platform/process.h"

namespace rivenor {

namespace {

bool requested = false;

// What is pending on the descriptor: every request since the last one counts once.
void Drain(int descriptor) {
    char bytes[64];
    while (read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

// Message boxes first (a question closed so gets its escape button, the answer that
// changes nothing), then the dialogs, then the windows under them, so that each close
// reaches a window no modal dialog blocks any longer. A window whose run is going on
// puts its close off until the run has stopped.
void CloseEverything() {
    std::vector<QPointer<QWidget>> boxes, dialogs, windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (qobject_cast<QMessageBox*>(widget) != nullptr) {
            boxes.emplace_back(widget);
        } else if (qobject_cast<QDialog*>(widget) != nullptr) {
            dialogs.emplace_back(widget);
        } else {
            windows.emplace_back(widget);
        }
    }
    for (const auto* group : {&boxes, &dialogs, &windows}) {
        for (const QPointer<QWidget>& widget : *group) {
            if (widget != nullptr && widget->isVisible()) widget->close();
        }
    }
    // Nothing was shown yet, or all of it closed without the last window's close.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) return;
    }
    QCoreApplication::quit();
}

}  // namespace

void CloseWindowsOnTermination() {
    const int descriptor = platform::TerminationRequests();
    if (descriptor < 0) return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [descriptor] {
        Drain(descriptor);
        requested = true;
        CloseEverything();
    });
}

bool TerminationRequested() { return requested; }

}  // namespace rivenor
