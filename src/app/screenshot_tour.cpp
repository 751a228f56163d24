#include "app/screenshot_tour.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>

#include "gui/list_up/list_up_window.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/form1.h"

namespace rivenor {

namespace {

QPalette DarkPalette() {
    const QColor window(45, 45, 48), base(30, 30, 32), text(225, 225, 225);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Highlight, QColor(42, 110, 190));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    }
    return palette;
}

bool Save(const QPixmap& picture, const QString& file, QStringList& written) {
    if (picture.isNull() || !picture.save(file, "PNG")) return false;
    written << file;
    return true;
}

// Triggers `item` and saves the first modal window it opens; every window it opens is
// closed again, whenever it shows, so that the tour never waits on one.
void SaveModal(QAction* item, const QString& file, QStringList& written) {
    if (item == nullptr) return;
    QTimer closer;
    closer.setInterval(50);
    bool saved = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible()) return;
        if (!saved) saved = Save(shown->grab(), file, written);
        shown->reject();
    });
    closer.start();
    item->trigger();  // returns once its windows are closed
}

void ChooseRule(Form1& form, int rule, const char* text1, const char* text2) {
    if (auto* page = form.findChild<QRadioButton*>(QStringLiteral("Option1(0)"))) page->click();
    if (auto* button = form.findChild<QRadioButton*>(QStringLiteral("Option2(%1)").arg(rule)))
        button->click();
    const auto set = [&](const char* name, const char* text) {
        if (auto* box = form.findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(QString::fromUtf8(text));
    };
    set("Text1", text1);
    set(rule == 4 ? "Text4" : rule == 2 ? "Text3" : "Text2", text2);
    QCoreApplication::processEvents();
}

// The window with the tools menu open under its bar item.
QPixmap ToolsMenuOpen(Form1& form) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("MNU_Tools"));
    if (menu == nullptr) return {};
    const QRect item = form.menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = form.menuBar()->mapTo(&form, item.bottomLeft());
    menu->popup(form.mapToGlobal(at));
    QCoreApplication::processEvents();
    const QPixmap window = form.grab();
    const QPixmap open = menu->grab();
    // The menu may reach past the window's right edge, as it does on the screen.
    const qreal scale = window.devicePixelRatio();
    QPixmap picture(QSize(
        std::max(window.width(), static_cast<int>((at.x() + open.width() / scale) * scale)),
        std::max(window.height(), static_cast<int>((at.y() + open.height() / scale) * scale))));
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawPixmap(QPoint(0, 0), window);
        painter.drawPixmap(at, open);
    }
    menu->hide();
    return picture;
}

// The timestamp page with its times taken from each file's own, shifted back an hour.
void ChooseTimeShift(Form1& form) {
    if (auto* page = form.findChild<QRadioButton*>(QStringLiteral("Option1(1)"))) page->click();
    if (auto* source = form.findChild<QComboBox*>(QStringLiteral("TimeSource")))
        source->setCurrentIndex(source->findText(QStringLiteral("日時をずらす")));
    if (auto* shift = form.findChild<QLineEdit*>(QStringLiteral("TimeShift")))
        shift->setText(QStringLiteral("-01:00:00"));
    QCoreApplication::processEvents();
}

}  // namespace

void UseScreenshotPalette() {
    if (qEnvironmentVariable("RIVENOR_SCREENSHOT_PALETTE") != QLatin1String("dark")) return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
}

QStringList ScreenshotNames() {
    return {QStringLiteral("page0"),     QStringLiteral("page1"),  QStringLiteral("rule0"),
            QStringLiteral("rule1"),     QStringLiteral("rule2"),  QStringLiteral("rule3"),
            QStringLiteral("rule4"),     QStringLiteral("tools"),  QStringLiteral("preview"),
            QStringLiteral("normalize"), QStringLiteral("listup"), QStringLiteral("timesource")};
}

QStringList SaveScreenshotTour(Form1& form, const QString& prefix) {
    const auto file = [&](const char* name) {
        return QStringLiteral("%1-%2.png").arg(prefix, QLatin1String(name));
    };
    QStringList written = form.SaveScreenshots(prefix);
    // Each rule with inputs of the kind a user types.
    ChooseRule(form, 0, "旅行", "travel");
    Save(form.grab(), file("rule0"), written);
    ChooseRule(form, 1, "2026_", "");
    Save(form.grab(), file("rule1"), written);
    ChooseRule(form, 2, "photo_", "3");
    Save(form.grab(), file("rule2"), written);
    ChooseRule(form, 3, "", "");
    Save(form.grab(), file("rule3"), written);
    ChooseRule(form, 4, "", "_");
    Save(form.grab(), file("rule4"), written);
    Save(ToolsMenuOpen(form), file("tools"), written);
    ChooseRule(form, 1, "new_", "");
    SaveModal(form.findChild<QAction*>(QStringLiteral("MNU_Preview")), file("preview"), written);
    SaveModal(form.findChild<QAction*>(QStringLiteral("MNU_Normalize")), file("normalize"),
              written);
    if (SaveListUpScreenshot(form.Browser().Folder(), &form, file("listup")))
        written << file("listup");
    ChooseTimeShift(form);
    Save(form.grab(), file("timesource"), written);
    return written;
}

}  // namespace rivenor
