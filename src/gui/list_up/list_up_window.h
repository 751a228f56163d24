#pragma once
// How the main window opens the list-up window.

#include <QString>

namespace rivenor {

class Form1;

// Shows the list-up window modally over `owner`, on the folder its file list shows;
// returns when the list-up window has been closed.
void ShowListUpWindow(Form1& owner);

// For set-up checks: shows the list-up window over `owner`, saves it as a PNG to `file`
// and closes it again. Returns whether the file was written.
bool SaveListUpScreenshot(Form1& owner, const QString& file);

}  // namespace rivenor
