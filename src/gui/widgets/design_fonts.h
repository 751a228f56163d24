#pragma once
// The look the windows were designed with: their fonts (or an installed Japanese UI font
// where they are missing) and the program's icon.

#include <QFont>
#include <QIcon>

namespace rivenor {

enum class DesignFontRole { Window, Control };

// 9 pt in the design's family when installed, else IPA P Gothic, else IPA Gothic.
QFont DesignFont(DesignFontRole role);

// The font of the lists of file and folder names (File1, Dir1, the preview): the
// control font, except that on POSIX a Latin family comes first. There a backslash is
// an ordinary character of a name, and the Japanese fallback fonts draw U+005C as a yen
// sign; the Japanese characters still come from the design's families.
QFont NameListFont();

// The program's icon from the resources.
QIcon ProgramIcon();

}  // namespace rivenor
