#pragma once
// What a screen reader says of the controls that have no caption of their own (lists,
// text boxes, panels, pickers) and, where it helps, more than a caption says. A text box
// named by its label follows the label's caption as the rule changes it.

#include <QWidget>
#include <initializer_list>

namespace rivenor {

struct ControlTexts {
    const char* control;          // object name
    const char* label = nullptr;  // object name of the label that names it, if any
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
};

// Gives the controls under `root` their texts; controls not found are passed over (a
// page may not have all of them).
void DescribeControls(QWidget* root, std::initializer_list<ControlTexts> texts);

// Names each menu under `window` that has no name by its caption without the access key.
void NameMenus(QWidget* window);

}  // namespace rivenor
