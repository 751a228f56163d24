#pragma once
// How the program's windows are built: places designed in twips, measured on the screen's
// vertical resolution, the design fonts, captions that must show whole, and the window
// centred on its screen. Both windows build themselves with these.

#include <QRect>
#include <QString>
#include <QWidget>

#include "gui/widgets/design_fonts.h"
#include "gui/widgets/twips.h"

namespace rivenor {

// The twips of the screen `window` is on.
Twips WindowTwips(const QWidget* window);

// Creates a control of type T in `parent` with its design name, place and caption.
template <class T>
T* MakeCaptioned(QWidget* parent, const QString& name, const QRect& place, const QString& caption) {
    auto* control = PlaceControl<T>(parent, name, place);
    control->setText(caption);
    return control;
}

// Widens every button and label under `root` whose caption is wider than the control,
// and any panel that then no longer holds it. The fallback font's glyphs can be wider
// than the design's.
void WidenToFitCaptions(QWidget* root);

// Places `control` at `place`, widened (and made taller) just enough for its caption.
void PlaceFitted(QWidget* control, QRect place);

// A control widened for its caption pushes the controls right of it on its row along,
// so that it covers none of them.
void MakeRoomOnRows(QWidget* container);

// Whether the caption of `control` is shown whole: it fits the control, and the
// control's containers do not cut it off.
bool CaptionFits(const QWidget* control);

// The width at which a title bar shows `window`'s title whole: the title in a bold
// system font, with room for the icon and the buttons that the desktop draws beside it.
int TitleBarWidth(const QWidget* window);

// Sizes `window` to its contents and moves it to the centre of its screen; one larger
// than the screen keeps its top left corner on the free area.
void CentreOnScreen(QWidget* window);

}  // namespace rivenor
