#pragma once
// The look the windows were designed with: their fonts (or an installed Japanese UI font
// where they are missing) and the program's icon.

#include <QFont>
#include <QIcon>

namespace rivenor {

enum class DesignFontRole { Window, Control };

// 9 pt in the design's family when installed, else IPA P Gothic, else IPA Gothic.
QFont DesignFont(DesignFontRole role);

// The program's icon from the resources.
QIcon ProgramIcon();

}  // namespace rivenor
