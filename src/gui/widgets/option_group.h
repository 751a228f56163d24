#pragma once
// Option buttons that exclude each other. Qt's automatic exclusion spans every radio
// button under one parent, nested panels included, so each design group gets a button
// group of its own.

#include <QButtonGroup>
#include <QRadioButton>

namespace rivenor {

template <class Buttons>
QButtonGroup* GroupButtons(QObject* owner, const Buttons& buttons) {
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (QRadioButton* button : buttons) group->addButton(button, id++);
    return group;
}

}  // namespace rivenor
