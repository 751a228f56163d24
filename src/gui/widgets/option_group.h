#pragma once
// Option buttons that exclude each other. Qt's automatic exclusion spans every radio
// button under one parent, nested panels included, so each design group gets a button
// group of its own.

#include <QButtonGroup>
#include <QRadioButton>

namespace rivenor {

// Tab enters a group at its checked button (at every button while none is checked),
// as with native option buttons; the arrow keys move within the group.
template <class Buttons>
void TabToCheckedButton(const Buttons& buttons) {
    const auto update = [buttons] {
        bool anyChecked = false;
        for (QRadioButton* button : buttons) anyChecked = anyChecked || button->isChecked();
        for (QRadioButton* button : buttons) {
            button->setFocusPolicy(!anyChecked || button->isChecked() ? Qt::StrongFocus
                                                                      : Qt::ClickFocus);
        }
    };
    for (QRadioButton* button : buttons) {
        QObject::connect(button, &QAbstractButton::toggled, button, update);
    }
    update();
}

template <class Buttons>
QButtonGroup* GroupButtons(QObject* owner, const Buttons& buttons) {
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (QRadioButton* button : buttons) group->addButton(button, id++);
    TabToCheckedButton(buttons);
    return group;
}

}  // namespace rivenor
