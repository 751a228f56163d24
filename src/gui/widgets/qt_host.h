#pragma once
// The rename engine's host on the main window: the window's message boxes and focus
// moves (QtMessageHost), documents opened with the desktop's default program.

#include <QWidget>

#include "gui/widgets/qt_message_host.h"
#include "rename/rename_run.h"

namespace rivenor {

class QtHost : public RenameHost {
public:
    explicit QtHost(QWidget* window) : messages_(window) {}

    int ShowMessage(const MessageBoxRequest& request) override {
        return messages_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages_.SetFocus(request); }
    // 33 when the desktop took the document, 0 when it could not.
    int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) override;

private:
    QtMessageHost messages_;
};

}  // namespace rivenor
