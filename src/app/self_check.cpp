/*
 * Checks how the running main window's captions can be drawn and returns the findings as text.
 * SelfCheckReport hands the window title, the menu bar's titles and the texts of buttons, labels
 * and group boxes to CountGlyphs, which adds them all up in one GlyphCount. The report lines are
 * then built from those totals, together with the texts ChooserButtons reads from a dialog that is
 * never shown. The form must already be filled, since its widgets are read as they stand.
 */
#include "app/self_check.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStringList>
#include <QTextLayout>

#include "gui/main_window/browser_panel.h"
#include "gui/main_window/drive_list.h"
#include "gui/main_window/form1.h"
#include "gui/widgets/design_fonts.h"

namespace rivenor {

namespace {

struct GlyphCount {
    int captions = 0;
    int missing = 0;  // characters drawn as the font's "no glyph" box
    QStringList fonts;
    QString firstMissing;
};

// Lays the text out as the widget draws it, fallback fonts included, and counts the
// characters that come out as glyph 0.
void CountGlyphs(QString text, const QFont& font, GlyphCount& count) {
    // The mnemonic marker of a caption is not a character to draw, so it goes before the layout
    // and is absent from firstMissing too.
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty()) return;
    ++count.captions;
    // Glyph runs exist only once a line has been created between beginLayout and endLayout.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Each run has a single font, so a caption that needs a fallback font gives several runs and
    // can add several families.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!count.fonts.contains(family)) count.fonts << family;
        const int missing = static_cast<int>(run.glyphIndexes().count(0));
        if (missing > 0 && count.firstMissing.isEmpty()) count.firstMissing = text;
        count.missing += missing;
    }
}

QStringList ChooserButtons() {
    // Qt's own chooser, as the program shows it where the desktop has none of its own.
    QFileDialog dialog;
    // Makes Qt build the dialog from its own widgets; with a native dialog there might be no
    // button box to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    QStringList texts;
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* button : box->buttons()) texts << button->text();
    }
    return texts;
}

}  // namespace

QString SelfCheckReport(Form1& form) {
    GlyphCount count;
    CountGlyphs(form.windowTitle(), form.font(), count);
    for (const QAction* action : form.menuBar()->actions()) {
        CountGlyphs(action->text(), form.menuBar()->font(), count);
    }
    // The search goes through all levels and includes hidden widgets, so pages not on show are
    // counted as well.
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CountGlyphs(button->text(), button->font(), count);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            CountGlyphs(label->text(), label->font(), count);
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            CountGlyphs(group->title(), group->font(), count);
        }
    }
    QStringList lines;
    // QFontInfo names the font actually matched, which can differ from the family DesignFont asks
    // for.
    lines << QStringLiteral("design font: %1")
                 .arg(QFontInfo(DesignFont(DesignFontRole::Control)).family());
    lines << QStringLiteral("caption fonts: %1").arg(count.fonts.join(QStringLiteral(", ")));
    lines << QStringLiteral("captions: %1").arg(count.captions);
    lines << QStringLiteral("missing glyphs: %1").arg(count.missing);
    if (!count.firstMissing.isEmpty())
        lines << QStringLiteral("first caption missing glyphs: %1").arg(count.firstMissing);
    lines
        << QStringLiteral("chooser buttons: %1").arg(ChooserButtons().join(QStringLiteral(" | ")));
    lines << QStringLiteral("Drive1: %1").arg(form.Browser().DriveBox()->currentText());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace rivenor
