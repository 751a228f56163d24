#pragma once
// Colours that mark a list's rows (a failure, a name left as it is), made from the
// palette in use, so that they read in light, dark and high-contrast themes alike: every
// text keeps a contrast of at least 4.5:1 to the background it is drawn on.

#include <QColor>
#include <QPalette>

namespace rivenor {

// The contrast ratio of two colours, 1 to 21, by their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// The smallest contrast that a marked text keeps to its background.
inline constexpr double kReadableContrast = 4.5;

struct RowColours {
    QColor failureBackground;  // the base colour with a tint of red
    QColor failureText;        // a red that reads on failureBackground and on the base
    QColor quietText;          // dimmer than the text, still readable on the base
};

RowColours RowColoursFor(const QPalette& palette);

// A red for a message on `background`, readable there; leans towards `text` as far as
// it must.
QColor WarningTextOn(const QColor& background, const QColor& text);

}  // namespace rivenor
