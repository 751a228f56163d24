#pragma once
// How the program's windows are built: each control created where the design puts it, in
// twips on the screen's vertical resolution, then one pass that gives every caption the
// room to show whole, and the window centred on its screen. Both windows build themselves
// with these; the preview, which has no design, uses Qt's layouts.

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "gui/widgets/design_fonts.h"
#include "gui/widgets/twips.h"

namespace rivenor {

// The twips of the screen `window` is on.
Twips WindowTwips(const QWidget* window);

// Creates a control of type T in `parent` with its design name, its place (see
// `Twips::Rect`) and, for a control that shows one, its caption.
template <class T>
T* PlaceControl(QWidget* parent, const QString& name, const QRect& place,
                const QString& caption = {}) {
    auto* control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(place);
    if constexpr (requires { control->setText(caption); }) {
        if (!caption.isEmpty()) control->setText(caption);
    }
    return control;
}

// A label that the design sizes to its text, with its top left corner at `at`.
QLabel* PlaceSizedLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption);

// Gives every caption under `root` the room to show whole, as a font with wider glyphs
// than the design's needs: a button or label grows wider from its place to its caption,
// a panel ("Picture…") grows to hold what grew in it, and a control that then covers a
// neighbour on its row pushes it along. Controls that the design itself lets overlap
// stay where they are, and so do the containers that hold the panels.
void FitCaptions(QWidget* root);

// Whether the caption of `control` is shown whole: it fits the control, and the
// control's containers do not cut it off.
bool CaptionFits(const QWidget* control);

// Makes each of `controls` `extra` pixels wider, for a window that grows by as much.
void WidenBy(int extra, std::initializer_list<QWidget*> controls);

// The width at which a title bar shows `window`'s title whole: the title in a bold
// system font, with room for the icon and the buttons that the desktop draws beside it.
int TitleBarWidth(const QWidget* window);

// Sizes `window` to its contents and moves it to the centre of its screen; one larger
// than the screen keeps its top left corner on the free area.
void CentreOnScreen(QWidget* window);

}  // namespace rivenor
