#pragma once
// The look the window was designed with: its fonts (or an installed Japanese UI font
// where they are missing), its icon, and captions that must stay fully readable.

#include <QFont>
#include <QIcon>

class QWidget;

namespace rivenor {

enum class DesignFontRole { Window, Control };

// 9 pt in the design's family when installed, else IPA P Gothic, else IPA Gothic.
QFont DesignFont(DesignFontRole role);

// The program's icon from the resources.
QIcon ProgramIcon();

// Widens every button and label under `root` whose caption is wider than the control,
// and any panel that then no longer holds it. The fallback font's glyphs can be wider
// than the design's.
void WidenToFitCaptions(QWidget* root);

// Whether the caption of `control` is shown whole: it fits the control, and the
// control's containers do not cut it off.
bool CaptionFits(const QWidget* control);

}  // namespace rivenor
