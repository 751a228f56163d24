#pragma once
// How the main window opens the list-up window.

#include <QString>
#include <string>

class QWidget;

namespace rivenor {

// Shows the list-up window modally over `owner`, on `folder` (the folder the main
// window's file list shows); returns when the list-up window has been closed.
void ShowListUpWindow(const std::u16string& folder, QWidget* owner);

// For set-up checks: shows the list-up window on `folder` over `owner`, saves it as a
// PNG to `file` and closes it again. Returns whether the file was written.
bool SaveListUpScreenshot(const std::u16string& folder, QWidget* owner, const QString& file);

}  // namespace rivenor
