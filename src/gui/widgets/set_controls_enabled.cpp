#include "gui/widgets/set_controls_enabled.h"

#include <QAction>
#include <QWidget>

namespace rivenor {

namespace {

// Controls carry their design name; Qt's own inner widgets carry none or a "qt_" name
// and follow their control.
bool IsControl(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

bool IsKept(const QString& name, const QString& keep1, const QString& keep2, const QString& keep3) {
    // An empty name spares nothing.
    for (const QString* keep : {&keep1, &keep2, &keep3}) {
        if (!keep->isEmpty() && name == *keep) return true;
    }
    return false;
}

}  // namespace

void SetControlsEnabled(QWidget* window, bool enabled, const QString& keep1, const QString& keep2,
                        const QString& keep3) {
    if (window == nullptr) return;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window || !IsControl(control)) continue;
        if (IsKept(control->objectName(), keep1, keep2, keep3)) continue;
        control->setEnabled(enabled);
    }
    for (QAction* item : window->findChildren<QAction*>()) {
        if (!IsControl(item) || IsKept(item->objectName(), keep1, keep2, keep3)) continue;
        if (item->isSeparator() || item->text() == QLatin1String("-")) continue;
        item->setEnabled(enabled);
    }
}

}  // namespace rivenor
