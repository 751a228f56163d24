#pragma once
// RIVENOR_SCREENSHOT=/path/prefix: the real windows photographed for the user guide and
// for set-up checks. Each page of the main window, each rename rule, the tools menu, the
// preview and the normalisation preview of the folder shown, and the list-up window are
// saved as prefix-NAME.png; RIVENOR_SCREENSHOT_PALETTE=dark takes them in a dark theme.
// RIVENOR_SCREENSHOT_SAMPLES=1 says the folder shown is a sample folder made for the tour,
// with the sample folders 連番, 正規表現, 半角カナ and 文字コード beside it (as
// scripts/screenshots.sh makes them): then numbering, manual order, a regular expression,
// the conversions, the presets and the history are taken too, renaming in those folders.

#include <QString>
#include <QStringList>

namespace rivenor {

class Form1;

// The dark theme of the screenshots, where asked for; before any window is made.
void UseScreenshotPalette();

// Whether the tour may rename in the sample folders (RIVENOR_SCREENSHOT_SAMPLES=1).
bool ScreenshotSamples();

// The pictures' names without the prefix, in the order they are taken.
QStringList ScreenshotNames();

// Takes every picture of ScreenshotNames(); returns the files written.
QStringList SaveScreenshotTour(Form1& form, const QString& prefix);

}  // namespace rivenor
