#pragma once
// The message part of the engines' host on a Qt window: message boxes titled "Rivenor"
// with Japanese buttons, focus moves to controls found by their design name. Every
// window's host builds on it; the list-up window uses it alone.

#include <QPointer>
#include <QWidget>

#include "common/host.h"

namespace rivenor {

class QtMessageHost : public MessageHost {
public:
    explicit QtMessageHost(QWidget* window) : window_(window) {}

    int ShowMessage(const MessageBoxRequest& request) override;
    void SetFocus(std::u16string_view controlName) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace rivenor
