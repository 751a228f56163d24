/*
 * Finds controls by object name to give them accessible names, descriptions and label buddies, and
 * names menus from their captions.
 */
#include "gui/widgets/accessible_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace rivenor {

void DescribeControls(QWidget* root, std::initializer_list<ControlTexts> texts) {
    for (const ControlTexts& text : texts) {
        auto* control = root->findChild<QWidget*>(QLatin1String(text.control));
        if (control == nullptr) continue;
        if (text.label != nullptr) {
            if (auto* label = root->findChild<QLabel*>(QLatin1String(text.label)))
                label->setBuddy(control);
        }
        if (text.name != nullptr) {
            const QString name = QString::fromUtf16(text.name);
            control->setAccessibleName(name);
            // On Linux a combo box's name is its current text; its label tells what it is.
            if (qobject_cast<QComboBox*>(control) != nullptr) {
                // The control's parent owns this label, and hiding it leaves the window looking
                // the same; it is there only for its buddy link.
                auto* label = new QLabel(name, control->parentWidget());
                label->setBuddy(control);
                label->hide();
            }
        }
        if (text.description != nullptr)
            control->setAccessibleDescription(QString::fromUtf16(text.description));
    }
}

void NameMenus(QWidget* window) {
    // The longer alternative comes first, so "(&F)" goes as a whole: "Edit(&E)" becomes "Edit",
    // and "&Edit" does too.
    static const QRegularExpression kAccessKey(QStringLiteral("\\(&.\\)|&"));
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        // A name set earlier, such as one from DescribeControls, is kept.
        if (!menu->accessibleName().isEmpty() || menu->menuAction() == nullptr) continue;
        menu->setAccessibleName(menu->menuAction()->text().remove(kAccessKey));
    }
}

}  // namespace rivenor
