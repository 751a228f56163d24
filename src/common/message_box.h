#pragma once
// What a message box shows, independent of any window toolkit.

#include <string>

namespace rivenor {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { Error, Warning, Question, Information };
enum class DefaultButton { First, Second };

// The button pressed, with the numbers the platform's message box returns.
enum MessageAnswer : int { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

inline constexpr char16_t kProgramTitle[] = u"Rivenor";

struct MessageBoxRequest {
    std::u16string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Information;
    DefaultButton defaultButton = DefaultButton::First;

    bool operator==(const MessageBoxRequest&) const = default;
};

inline MessageBoxRequest Notice(std::u16string text, MessageIcon icon) {
    return {std::move(text), MessageButtons::Ok, icon, DefaultButton::First};
}

// Questions default to No.
inline MessageBoxRequest Question(std::u16string text, MessageIcon icon) {
    return {std::move(text), MessageButtons::YesNo, icon, DefaultButton::Second};
}

}  // namespace rivenor
