#pragma once
// What an engine asks of the window that runs it. The window implements this with Qt;
// tests implement it with a scripted host that records every request.

#include <string>
#include <string_view>

#include "common/message_box.h"

namespace rivenor {

class MessageHost {
public:
    virtual ~MessageHost() = default;
    // Shows a message box titled with the program's title; returns the button pressed.
    virtual int ShowMessage(const MessageBoxRequest& request) = 0;
    // Moves the keyboard focus to the control of that design name ("Text1", "Option2(3)").
    virtual void SetFocus(std::u16string_view controlName) = 0;
};

}  // namespace rivenor
