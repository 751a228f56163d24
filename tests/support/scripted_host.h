#pragma once
// A host for engine tests: records every message and focus move, and answers the
// questions from a script (Yes when the script has run out, unless told otherwise).

#include <deque>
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
    std::deque<int> answers;       // consumed by Yes/No questions, in order
    int defaultAnswer = kAnswerYes;
    int openDocumentResult = 42;   // > 32: the associated program started

    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        if (request.buttons == MessageButtons::Ok) return kAnswerOk;
        if (answers.empty()) return defaultAnswer;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetFocus(std::u16string_view controlName) override {
        focusMoves.emplace_back(controlName);
    }
    int OpenDocument(const std::u16string& path, const std::u16string&) override {
        openedDocuments.push_back(path);
        return openDocumentResult;
    }

    const MessageBoxRequest& LastMessage() const { return messages.back(); }
};

}  // namespace rivenor::testing
