#include "gui/widgets/design_fonts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

// The resource file of a static library is brought in by name.
static void InitProgramResources() { Q_INIT_RESOURCE(rivenor); }

namespace rivenor {

namespace {

int CaptionWidth(const QWidget* control) {
    return control->sizeHint().width();
}

bool HasCaption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return !button->text().isEmpty();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return !label->text().isEmpty();
    return false;
}

}  // namespace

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

QIcon ProgramIcon() {
    InitProgramResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/rivenor/icons/rivenor-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

void WidenToFitCaptions(QWidget* root) {
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!HasCaption(control)) continue;
        const int needed = CaptionWidth(control);
        if (needed <= control->width()) continue;
        control->resize(needed, control->height());
        // Panels grow to show the caption; the page and the window stay as designed.
        for (QWidget* panel = control->parentWidget(); panel != nullptr && panel != root;
             panel = panel->parentWidget()) {
            if (!panel->objectName().startsWith(QLatin1String("Picture"))) break;
            const int right = control->mapTo(panel, QPoint(needed, 0)).x();
            if (right > panel->width()) panel->resize(right, panel->height());
        }
    }
}

bool CaptionFits(const QWidget* control) {
    const QSize caption(CaptionWidth(control), control->fontMetrics().height());
    if (caption.width() > control->width() || caption.height() > control->height()) return false;
    for (const QWidget* outer = control->parentWidget(); outer != nullptr;
         outer = outer->parentWidget()) {
        if (!outer->rect().contains(QRect(control->mapTo(outer, QPoint(0, 0)), caption))) return false;
        if (outer->isWindow()) break;
    }
    return true;
}

}  // namespace rivenor
