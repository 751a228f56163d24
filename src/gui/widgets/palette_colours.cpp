/*
 * Derives row and warning colours from a palette by measuring contrast instead of relying on fixed
 * colours. Each search starts from the most marked colour and moves towards a plainer one until
 * ContrastRatio reaches kReadableContrast. RowColoursFor settles the tinted background first,
 * because the failure text is then fitted to it.
 */
#include "gui/widgets/palette_colours.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rivenor {

namespace {

// Undoes the sRGB encoding of a channel from 0 to 1, since luminance is a weighted sum of linear
// light.
double Channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Channel(colour.redF()) + 0.7152 * Channel(colour.greenF()) +
           0.0722 * Channel(colour.blueF());
}

// A share of 0 gives `from`, 1 gives `to`; 255 towards 40 at 0.18 gives 216. The result is opaque.
QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

bool ReadsOn(const QColor& text, std::initializer_list<QColor> backgrounds) {
    return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor& background) {
        return ContrastRatio(text, background) >= kReadableContrast;
    });
}

// `wanted` moved towards `text` in small steps until it reads on every background; the
// text colour itself where nothing else does.
QColor ReadableNear(const QColor& wanted, const QColor& text,
                    std::initializer_list<QColor> backgrounds) {
    // Steps of 5%, from `wanted` itself up to `text` itself.
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = Mix(wanted, text, step / 20.0);
        if (ReadsOn(candidate, backgrounds)) return candidate;
    }
    return text;
}

// Near 0.18 white and black stand out about equally: 1.05 / 0.23 is 4.57 and 0.23 / 0.05 is 4.6.
bool IsDark(const QColor& colour) { return Luminance(colour) < 0.18; }

}  // namespace

// The order of the colours does not matter; white and black give 1.05 / 0.05 = 21.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WarningTextOn(const QColor& background, const QColor& text) {
    const QColor red = IsDark(background) ? QColor(255, 120, 120) : QColor(170, 0, 0);
    return ReadableNear(red, text, {background});
}

RowColours RowColoursFor(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    RowColours colours;
    // A tint light enough that the plain text of the row still reads on it.
    colours.failureBackground = base;
    // Strongest tint first; if none passes, the plain base stays as the background.
    for (const double tint : {0.18, 0.12, 0.06}) {
        const QColor tinted = Mix(base, QColor(230, 40, 40), tint);
        if (ReadsOn(text, {tinted})) {
            colours.failureBackground = tinted;
            break;
        }
    }
    // The red already fits the tinted background; the second pass moves it on if the base needs
    // more.
    colours.failureText = ReadableNear(WarningTextOn(colours.failureBackground, text), text,
                                       {colours.failureBackground, base});
    // As dim as it may be and still read.
    colours.quietText = text;
    // Starts at 45% towards the base. Black on white passes at once: grey 115 has a contrast of
    // about 4.7.
    for (int step = 9; step > 0; --step) {
        const QColor dimmer = Mix(text, base, step / 20.0);
        if (ReadsOn(dimmer, {base})) {
            colours.quietText = dimmer;
            break;
        }
    }
    return colours;
}

}  // namespace rivenor
