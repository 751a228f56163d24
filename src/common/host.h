#pragma once
// What an engine asks of the window that runs it. The window implements this with Qt;
// tests implement it with a scripted host that records every request.

#include <cstdint>

#include "common/message_box.h"

namespace rivenor {

// An input the user is sent back to, named by what it holds: each window maps it to a
// control of its own, so that no engine names one.
enum class InputField : std::uint8_t {
    RuleText,         // the rule's text: to find, to add, or to put before the number
    ReplacementText,  // what replaces the text found
    DeleteText,       // the delimiter or the character count of a partial deletion
    ExtensionFilter,  // the extension that limits the targets
    RuleChoice,       // the button of a rule; index: the rule
    TimesKind,        // which times to change; index: 0 creation, 1 last write
    PickedDate,       // a picked date; index as for TimesKind
    PickedTime,       // a picked time; index as for TimesKind
    ListedFolder,     // the folder a name list covers
    ListFile,         // the file a name list is written to
};

struct FocusRequest {
    InputField field;
    int index = 0;  // which one, where there are several alike
    // A part of the field's text to select, in UTF-16 units (the fault of a pattern);
    // selectFrom -1: as the control does when it gets the focus.
    int selectFrom = -1;
    int selectLength = 0;
    bool operator==(const FocusRequest&) const = default;
};

class MessageHost {
public:
    virtual ~MessageHost() = default;
    // Shows a message box titled with the program's title; returns the button pressed.
    virtual int ShowMessage(const MessageBoxRequest& request) = 0;
    // Moves the keyboard focus to the control that takes that input.
    virtual void SetFocus(const FocusRequest& request) = 0;
};

// Shows nothing and answers OK: for a look ahead whose findings the caller reports itself.
class SilentHost : public MessageHost {
public:
    int ShowMessage(const MessageBoxRequest&) override { return kAnswerOk; }
    void SetFocus(const FocusRequest&) override {}
};

}  // namespace rivenor
