#include "gui/widgets/design_fonts.h"

// The resource file of a static library is brought in by name.
static void InitProgramResources() { Q_INIT_RESOURCE(rivenor); }

namespace rivenor {

QFont DesignFont(DesignFontRole role) {
    const QString designed = role == DesignFontRole::Window ? QStringLiteral("MS UI Gothic")
                                                            : QStringLiteral("ＭＳ Ｐゴシック");
    QFont font;
    // Tried in order. Listing the names, rather than looking them up in the font
    // database, also finds the fallbacks under a Japanese locale, where the database
    // gives their Japanese names.
    font.setFamilies({designed, QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setPointSize(9);
    return font;
}

QFont NameListFont() {
    QFont font = DesignFont(DesignFontRole::Control);
#ifndef Q_OS_WIN
    QStringList families = font.families();
    families.prepend(QStringLiteral("DejaVu Sans"));
    font.setFamilies(families);
#endif
    return font;
}

QIcon ProgramIcon() {
    InitProgramResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/rivenor/icons/rivenor-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace rivenor
