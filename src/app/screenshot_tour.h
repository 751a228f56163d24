#pragma once
// RIVENOR_SCREENSHOT=/path/prefix: the real windows photographed for the user guide and
// for set-up checks. Each page of the main window, each rename rule, the tools menu, the
// preview and the normalisation preview of the folder shown, and the list-up window are
// saved as prefix-NAME.png; RIVENOR_SCREENSHOT_PALETTE=dark takes them in a dark theme.

#include <QString>
#include <QStringList>

namespace rivenor {

class Form1;

// The dark theme of the screenshots, where asked for; before any window is made.
void UseScreenshotPalette();

// The pictures' names without the prefix, in the order they are taken.
QStringList ScreenshotNames();

// Takes every picture of ScreenshotNames(); returns the files written.
QStringList SaveScreenshotTour(Form1& form, const QString& prefix);

}  // namespace rivenor
