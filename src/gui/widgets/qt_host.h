#pragma once
// The engines' host on a Qt window: message boxes titled "Rivenor" with Japanese
// buttons, focus moves to controls found by their design name, documents opened with
// the desktop's default program.

#include <QPointer>
#include <QWidget>

#include "rename/rename_run.h"

namespace rivenor {

class QtHost : public RenameHost {
public:
    explicit QtHost(QWidget* window) : window_(window) {}

    int ShowMessage(const MessageBoxRequest& request) override;
    void SetFocus(std::u16string_view controlName) override;
    // 33 when the desktop took the document, 0 when it could not.
    int OpenDocument(const std::u16string& path, const std::u16string& workingFolder) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace rivenor
