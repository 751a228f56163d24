// The preview's marked rows in light, dark and high-contrast themes: every text keeps a
// contrast of at least 4.5:1 to the row it is drawn on and to the palette's base colour.

#include "gui/widgets/palette_colours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QTableView>

#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

QPalette Theme(QColor window, QColor windowText, QColor base, QColor text) {
    QPalette palette(windowText, window, window.lighter(), window.darker(), window.darker(150),
                     text, QColor(Qt::white), base, window);
    return palette;
}

struct NamedTheme {
    const char* name;
    QPalette palette;
};

std::vector<NamedTheme> Themes() {
    return {
        {"light (the style's own)", QApplication::style()->standardPalette()},
        {"dark", Theme(QColor(53, 53, 53), QColor(230, 230, 230), QColor(35, 35, 35),
                       QColor(230, 230, 230))},
        {"dark blue", Theme(QColor(30, 34, 48), QColor(200, 205, 220), QColor(20, 22, 32),
                            QColor(200, 205, 220))},
        {"high contrast black", Theme(Qt::black, Qt::white, Qt::black, Qt::white)},
        {"high contrast white", Theme(Qt::white, Qt::black, Qt::white, Qt::black)},
        {"high contrast yellow on black", Theme(Qt::black, Qt::yellow, Qt::black, Qt::yellow)},
    };
}

TEST(PaletteColoursTest, MarkedRowsReadInEveryTheme) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    for (const NamedTheme& theme : Themes()) {
        const QColor base = theme.palette.color(QPalette::Base);
        const QColor text = theme.palette.color(QPalette::Text);
        const RowColours colours = RowColoursFor(theme.palette);
        EXPECT_NE(colours.failureBackground, colours.failureText) << theme.name;
        EXPECT_GE(ContrastRatio(colours.failureText, colours.failureBackground), 4.5) << theme.name;
        EXPECT_GE(ContrastRatio(colours.failureText, base), 4.5) << theme.name;
        // The names of a failing row are in the plain text colour, on the tint.
        EXPECT_GE(ContrastRatio(text, colours.failureBackground), 4.5) << theme.name;
        EXPECT_GE(ContrastRatio(colours.quietText, base), 4.5) << theme.name;
        const QColor window = theme.palette.color(QPalette::Window);
        EXPECT_GE(
            ContrastRatio(WarningTextOn(window, theme.palette.color(QPalette::WindowText)), window),
            4.5)
            << theme.name;
    }
}

class PreviewThemeTest : public Form1Test {};

// The preview takes its colours from the theme it is shown in, and follows a change of it.
TEST_F(PreviewThemeTest, FailingRowsFollowTheTheme) {
    temp.Create({"work/a.txt", "work/b.txt", "work/new_b.txt"});
    Open();
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("new_"));
    const bool shown = WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        for (const NamedTheme& theme : Themes()) {
            window.setPalette(theme.palette);
            QApplication::processEvents();
            const QModelIndex outcome = window.Model()->index(1, 2);
            const QColor background = outcome.data(Qt::BackgroundRole).value<QBrush>().color();
            const QColor foreground = outcome.data(Qt::ForegroundRole).value<QBrush>().color();
            EXPECT_EQ(background, RowColoursFor(theme.palette).failureBackground) << theme.name;
            EXPECT_GE(ContrastRatio(foreground, background), 4.5) << theme.name;
            EXPECT_GE(ContrastRatio(foreground, theme.palette.color(QPalette::Base)), 4.5)
                << theme.name;
        }
    });
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace rivenor::testing
