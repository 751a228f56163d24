/*
 * Ties a window-wide shortcut to a button and presses the button as a click would.
 */
#include "gui/widgets/press_keys.h"

#include <QShortcut>

namespace rivenor {

// The window is looked up once, here, so the button must already sit in its final window.
void AddPressKey(QAbstractButton* button, const QKeySequence& keys) {
    auto* shortcut = new QShortcut(keys, button->window(), nullptr, nullptr, Qt::WindowShortcut);
    // The window owns the shortcut, so it has to be removed when the button goes first.
    QObject::connect(button, &QObject::destroyed, shortcut, &QObject::deleteLater);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (!button->isEnabled() || !button->isVisibleTo(button->window())) return;
        button->setFocus(Qt::ShortcutFocusReason);
        // A checked option button only takes the focus; a click would emit clicked() again without
        // changing it.
        if (!(button->isCheckable() && button->autoExclusive() && button->isChecked()))
            button->click();
    });
    if (button->toolTip().isEmpty()) button->setToolTip(keys.toString(QKeySequence::NativeText));
}

}  // namespace rivenor
