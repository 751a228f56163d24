#pragma once
// A host for engine tests: records every message and focus move, and answers the
// questions from a script (Yes when the script has run out, unless told otherwise).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/host.h"
#include "rename/rename_run.h"

namespace rivenor::testing {

class ScriptedHost : public RenameHost {
public:
    std::vector<MessageBoxRequest> messages;
    std::vector<std::u16string> focusMoves;
    std::vector<std::u16string> openedDocuments;
    std::deque<int> answers;  // consumed by Yes/No questions, in order
    int defaultAnswer = kAnswerYes;
    int openDocumentResult = 42;  // > 32: the associated program started

    // Called with each message as it is shown, to look at the world at that moment.
    std::function<void(const MessageBoxRequest&)> onMessage;

    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        if (onMessage) onMessage(request);
        if (request.buttons == MessageButtons::Ok) return kAnswerOk;
        if (answers.empty()) return defaultAnswer;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Recorded by the design name of the control that takes the input, as the windows map
    // it, so that expectations read like the windows.
    void SetFocus(const FocusRequest& request) override {
        focusMoves.push_back(DesignName(request));
    }
    static std::u16string DesignName(const FocusRequest& request) {
        const auto indexed = [&](std::u16string name) {
            return name + u"(" + static_cast<char16_t>(u'0' + request.index) + u")";
        };
        switch (request.field) {
            case InputField::RuleText:
            case InputField::ListedFolder:
                return u"Text1";
            case InputField::ReplacementText:
            case InputField::ListFile:
                return u"Text2";
            case InputField::DeleteText:
                return u"Text4";
            case InputField::ExtensionFilter:
                return u"Text5";
            case InputField::RuleChoice:
                return indexed(u"Option2");
            case InputField::TimesKind:
                return indexed(u"Check2");
            case InputField::PickedDate:
                return indexed(u"DatePickers");
            case InputField::PickedTime:
                return indexed(u"TimePickers");
        }
        return u"";
    }
    int OpenDocument(const std::u16string& path, const std::u16string&) override {
        openedDocuments.push_back(path);
        return openDocumentResult;
    }

    const MessageBoxRequest& LastMessage() const { return messages.back(); }
};

}  // namespace rivenor::testing
