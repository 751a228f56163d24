#include "app/screenshot_tour.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "gui/list_up/list_up_window.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/form1.h"
#include "gui/preview/preview_window.h"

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

// Triggers `item` and hands every modal window it opens to `answer` as soon as it shows,
// which must close it, so that the tour never waits on one.
void AnswerModals(QAction* item, const std::function<void(QDialog&)>& answer) {
    if (item == nullptr) return;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The rename preview stays open beside the main window: no modal window, yet the
        // command waits for it as for one.
        if (shown == nullptr) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(window);
                if (dialog != nullptr && dialog->isVisible() &&
                    dialog->objectName().startsWith(QLatin1String("Form"))) {
                    shown = dialog;
                    break;
                }
            }
        }
        if (shown != nullptr && shown->isVisible()) answer(*shown);
    });
    closer.start();
    item->trigger();  // returns once its windows are closed
}

// Saves the first of the program's own windows (FormPreview, FormHistory) that `item`
// opens, after `arrange` set it up; a message box instead leaves the picture missing.
// Every window it opens is closed unanswered.
void SaveModal(QAction* item, const QString& file, QStringList& written,
               const std::function<void(QDialog&)>& arrange = {}) {
    bool saved = false;
    AnswerModals(item, [&](QDialog& shown) {
        if (!saved && shown.objectName().startsWith(QLatin1String("Form"))) {
            if (arrange) arrange(shown);
            QCoreApplication::processEvents();
            saved = Save(shown.grab(), file, written);
        }
        shown.reject();
    });
}

// Starts the run that `item` previews and says yes to every question it asks.
void RunAndConfirm(QAction* item) {
    AnswerModals(item, [](QDialog& shown) {
        if (auto* box = qobject_cast<QMessageBox*>(&shown)) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::YesRole) {
                    button->click();
                    return;
                }
            }
        }
        shown.accept();
    });
}

QAction* Item(Form1& form, const char* name) {
    return form.findChild<QAction*>(QLatin1String(name));
}

// Opens the sample folder `name` beside the one the program started in; false when it
// could not be opened, so that its pictures are missing rather than of another folder.
bool OpenSample(Form1& form, const QString& start, const QString& name) {
    const QString folder = QDir::cleanPath(start + QStringLiteral("/../") + name);
    form.Browser().DropOnFolderList({folder.toStdU16String()});
    QCoreApplication::processEvents();
    return QString::fromStdU16String(form.Browser().Folder()).startsWith(folder);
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

// The window with `open` (a menu or a drop-down list shown over it) drawn where it is on
// the screen; the picture grows where it reaches past the window's edges, as it does there.
QPixmap WithPopup(Form1& form, QWidget* open) {
    QCoreApplication::processEvents();
    const QPixmap window = form.grab();
    const QPixmap popup = open->grab();
    const QRect area(QPoint(0, 0), form.size());
    const QRect shown(form.mapFromGlobal(open->mapToGlobal(QPoint(0, 0))), open->size());
    const QRect whole = area.united(shown);
    const qreal scale = window.devicePixelRatio();
    QPixmap picture(whole.size() * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawPixmap(area.topLeft() - whole.topLeft(), window);
        painter.drawPixmap(shown.topLeft() - whole.topLeft(), popup);
    }
    open->hide();
    return picture;
}

// The window with the tools menu open under its bar item.
QPixmap ToolsMenuOpen(Form1& form) {
    auto* menu = form.findChild<QMenu*>(QStringLiteral("MNU_Tools"));
    if (menu == nullptr) return {};
    const QRect item = form.menuBar()->actionGeometry(menu->menuAction());
    menu->popup(form.menuBar()->mapToGlobal(item.bottomLeft()));
    return WithPopup(form, menu);
}

// The rename page with the presets' drop-down open.
QPixmap PresetListOpen(Form1& form) {
    auto* list = form.findChild<QComboBox*>(QStringLiteral("PresetList"));
    if (list == nullptr || list->count() == 0) return {};
    list->showPopup();
    QCoreApplication::processEvents();
    QPixmap picture = WithPopup(form, list->view()->window());
    list->hidePopup();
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

// Rule 2 on its own: the order chosen by its caption, the regular expressions off.
void ChooseNumbering(Form1& form, const char* order) {
    ChooseRule(form, 2, "img", "3");
    if (auto* box = form.findChild<QComboBox*>(QStringLiteral("SortOrder")))
        box->setCurrentIndex(box->findText(QString::fromUtf8(order)));
    QCoreApplication::processEvents();
}

void UseRegex(Form1& form, bool on) {
    if (auto* box = form.findChild<QCheckBox*>(QStringLiteral("UseRegex"))) box->setChecked(on);
    QCoreApplication::processEvents();
}

// Saves what the rename page shows as the preset `name`, through its menu item.
void SavePreset(Form1& form, const QString& name) {
    AnswerModals(Item(form, "MNU_PresetSave"), [&](QDialog& shown) {
        auto* ask = qobject_cast<QInputDialog*>(&shown);
        if (ask == nullptr || ask->objectName() != QLatin1String("PresetNameDialog")) {
            shown.reject();
            return;
        }
        ask->setTextValue(name);
        ask->accept();
    });
}

// The pictures of numbering, manual order and presets, in the sample folder 連番.
void SaveNumberingScenes(Form1& form, const QString& start, QStringList& written,
                         const std::function<QString(const char*)>& file) {
    if (!OpenSample(form, start, QStringLiteral("連番"))) return;
    ChooseNumbering(form, "自然順");
    Save(form.grab(), file("numbering"), written);
    ChooseNumbering(form, "手動");
    // The last row moved to the top, as Alt+Up on it would.
    SaveModal(Item(form, "MNU_Preview"), file("manual-order"), written, [](QDialog& shown) {
        if (auto* preview = qobject_cast<PreviewWindow*>(&shown))
            preview->MoveRow(preview->Model()->rowCount() - 1, 0);
    });
}

void SaveRegexScenes(Form1& form, const QString& start, QStringList& written,
                     const std::function<QString(const char*)>& file) {
    if (!OpenSample(form, start, QStringLiteral("正規表現"))) return;
    ChooseRule(form, 0, R"(^(\d+)-(\w+)$)", "$2-$1");
    UseRegex(form, true);
    Save(form.grab(), file("regex"), written);
    SaveModal(Item(form, "MNU_Preview"), file("regex-preview"), written);
    UseRegex(form, false);
}

void SaveConversionScenes(Form1& form, const QString& start, QStringList& written,
                          const std::function<QString(const char*)>& file) {
    ChooseRule(form, 0, "", "");
    if (OpenSample(form, start, QStringLiteral("半角カナ")))
        SaveModal(Item(form, "MNU_ConvertFullWidthKana"), file("convert-kana"), written);
    if (OpenSample(form, start, QStringLiteral("文字コード")))
        SaveModal(Item(form, "MNU_ConvertShiftJis"), file("convert-sjis"), written);
}

// Two presets saved, the page set to the first again and the drop-down open.
void SavePresetScene(Form1& form, const QString& start, QStringList& written,
                     const std::function<QString(const char*)>& file) {
    if (!OpenSample(form, start, QStringLiteral("連番"))) return;
    ChooseRule(form, 0, R"(^(\d+)-(\w+)$)", "$2-$1");
    UseRegex(form, true);
    SavePreset(form, QStringLiteral("番号と名前の入れ替え"));
    UseRegex(form, false);
    ChooseNumbering(form, "自然順");
    SavePreset(form, QStringLiteral("連番 img（3桁）"));
    Save(PresetListOpen(form), file("presets"), written);
}

// The history of the first sample folder after two rename runs and the undo of the second.
void SaveHistoryScene(Form1& form, const QString& start, QStringList& written,
                      const std::function<QString(const char*)>& file) {
    if (!OpenSample(form, start, QDir(start).dirName())) return;
    // No log: the run would leave it in the folder and open it.
    if (auto* log = form.findChild<QCheckBox*>(QStringLiteral("Check5"))) log->setChecked(false);
    ChooseRule(form, 0, "memo", "メモ");
    RunAndConfirm(Item(form, "MNU_Preview"));
    ChooseRule(form, 1, "2026_", "");
    RunAndConfirm(Item(form, "MNU_Preview"));
    RunAndConfirm(Item(form, "MNU_Undo"));
    SaveModal(Item(form, "MNU_History"), file("history"), written);
}

}  // namespace

void UseScreenshotPalette() {
    if (qEnvironmentVariable("RIVENOR_SCREENSHOT_PALETTE") != QLatin1String("dark")) return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
}

bool ScreenshotSamples() {
    return qEnvironmentVariable("RIVENOR_SCREENSHOT_SAMPLES") == QLatin1String("1");
}

QStringList ScreenshotNames() {
    QStringList names{
        QStringLiteral("page0"),     QStringLiteral("page1"),  QStringLiteral("rule0"),
        QStringLiteral("rule1"),     QStringLiteral("rule2"),  QStringLiteral("rule3"),
        QStringLiteral("rule4"),     QStringLiteral("tools"),  QStringLiteral("preview"),
        QStringLiteral("normalize"), QStringLiteral("listup"), QStringLiteral("timesource")};
    if (ScreenshotSamples()) {
        names << QStringLiteral("numbering") << QStringLiteral("manual-order")
              << QStringLiteral("regex") << QStringLiteral("regex-preview")
              << QStringLiteral("convert-kana") << QStringLiteral("convert-sjis")
              << QStringLiteral("presets") << QStringLiteral("history");
    }
    return names;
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
    // The tools of the later chapters, each in a sample folder of its own beside the first;
    // they rename there, so only in folders made for it.
    if (!ScreenshotSamples()) return written;
    const QString start = QString::fromStdU16String(form.Browser().Folder());
    SaveNumberingScenes(form, start, written, file);
    SaveRegexScenes(form, start, written, file);
    SaveConversionScenes(form, start, written, file);
    SavePresetScene(form, start, written, file);
    SaveHistoryScene(form, start, written, file);
    return written;
}

}  // namespace rivenor
