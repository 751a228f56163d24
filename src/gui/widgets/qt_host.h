#pragma once
// The rename engine's host on the main window: the window's message boxes and focus
// moves (QtMessageHost), documents opened with the desktop's default program.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "gui/widgets/qt_message_host.h"
#include "rename/rename_run.h"

namespace rivenor {

// The desktop's opener on POSIX systems, found on the PATH.
inline constexpr char kDocumentOpener[] = "xdg-open";

class QtHost : public RenameHost {
public:
    explicit QtHost(QWidget* window, QString opener = QLatin1String(kDocumentOpener))
        : messages_(window), window_(window), opener_(std::move(opener)) {}

    int ShowMessage(const MessageBoxRequest& request) override {
        return messages_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages_.SetFocus(request); }
    // 33 when the desktop took the document, 0 when it could not. On POSIX the opener
    // runs on while the window goes on: a failure it reports later gets the same
    // message box as one reported at once.
    int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) override;

private:
    QtMessageHost messages_;
    QPointer<QWidget> window_;
    QString opener_;
};

}  // namespace rivenor
