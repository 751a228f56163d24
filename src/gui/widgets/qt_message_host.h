#pragma once
// The message part of the engines' host on a Qt window: message boxes titled "Rivenor"
// with Japanese buttons, focus moves to the control of each input field. Every
// window's host builds on it; the list-up window uses it alone.

#include <QPointer>
#include <QWidget>

#include "common/host.h"

namespace rivenor {

// The design name of the control that takes `request`'s input on the window that has it.
QString ControlOf(const FocusRequest& request);

class QtMessageHost : public MessageHost {
public:
    explicit QtMessageHost(QWidget* window) : window_(window) {}

    int ShowMessage(const MessageBoxRequest& request) override;
    void SetFocus(const FocusRequest& request) override;
    // The control of that design name ("Text1", "Option2(3)"), if the window has one.
    void FocusControl(const QString& designName);

private:
    // The message box itself, shown modally; returns the answer.
    int Ask(const MessageBoxRequest& request);

    QPointer<QWidget> window_;
};

}  // namespace rivenor
