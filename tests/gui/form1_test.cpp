// The main window as a whole: start-up, the mode switch, shut-down with the settings
// file, the menu, the layout and the keyboard order.

#include <QAbstractSpinBox>
#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <map>
#include <set>
#include <string_view>

#include "gui/form1_fixture.h"
#include "gui/widgets/window_layout.h"
#include "platform/fault_injection.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

// Where a control's caption is drawn: from its left edge, as wide as the caption needs
// (a push button's centred text is taken as the whole button).
QRect CaptionArea(const QWidget* control) {
    if (qobject_cast<const QPushButton*>(control) != nullptr) return control->geometry();
    const int textHeight = control->fontMetrics().height();
    const bool top = qobject_cast<const QLabel*>(control) != nullptr &&
                     (static_cast<const QLabel*>(control)->alignment() & Qt::AlignTop);
    return QRect(control->x(), control->y() + (top ? 0 : (control->height() - textHeight) / 2),
                 std::min(control->sizeHint().width(), control->width()), textHeight);
}

// The page whose controls the user sees at the centre of the pages' rectangle.
int PageInFront(Form1& form) {
    QWidget* client = form.centralWidget();
    const QRect pages = form.findChild<QWidget*>(QStringLiteral("Frame1(0)"))->geometry();
    for (QWidget* hit = client->childAt(pages.center()); hit != nullptr;
         hit = hit->parentWidget()) {
        if (hit->objectName() == QLatin1String("Frame1(0)")) return 0;
        if (hit->objectName() == QLatin1String("Frame1(1)")) return 1;
    }
    return -1;
}

TEST_F(Form1Test, StartsWithoutSettingsFileOnTheFileNamePageWithDefaults) {
    Form1& window = Open();
    EXPECT_EQ(window.windowTitle(), Q(u"ファイル名変更／タイムスタンプ変更"));
    EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(64, 64)));
    EXPECT_TRUE(RenameMode()->isChecked());
    EXPECT_EQ(PageInFront(window), 0);
    EXPECT_TRUE(Find("Frame1(0)")->isEnabled());
    EXPECT_FALSE(Find("Frame1(1)")->isEnabled());
    EXPECT_FALSE(IncludeSubfolders()->isChecked());
    EXPECT_FALSE(IncludeFolders()->isChecked());
    EXPECT_TRUE(WriteLog()->isChecked());
    EXPECT_EQ(Find<QComboBox>("Combo1(0)")->count(), 0);
    EXPECT_EQ(Find<QComboBox>("Combo1(1)")->count(), 0);
    EXPECT_TRUE(TimeKind(1)->isChecked());
    EXPECT_TRUE(Shown("Check4"));
    EXPECT_EQ(window.FolderOpenFlag(), 0x02000000u);
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) {
        EXPECT_TRUE(Text(name)->text().isEmpty()) << name;
    }
    // The rename options start from rule 0 and their defaults.
    for (const char* name :
         {"Option2(0)", "Option3(0)", "Option4(0)", "Option5(0)", "Option6(0)"}) {
        EXPECT_TRUE(Radio(name)->isChecked()) << name;
    }
    EXPECT_TRUE(IncludeDelimiter()->isChecked());
    EXPECT_FALSE(LockRule()->isChecked());
    EXPECT_EQ(Caption("Option6(0)"), Q(u"以前の文字列を削除"));
    EXPECT_EQ(Caption("Option6(1)"), Q(u"以降の文字列を削除"));
    // The browser shows the start folder and Dir1 has the focus.
    EXPECT_EQ(FolderView()->Path(), Work());
    EXPECT_EQ(FileView()->Path(), Work());
    EXPECT_EQ(window.focusWidget(), FolderView());

    // A run that changes nothing leaves no settings file behind.
    window.close();
    EXPECT_FALSE(temp.Exists("settings/rivenor.ini"));
}

TEST_F(Form1Test, SettingsWithSwitchOneOpenTheTimestampPageAndFillTheHistories) {
    const std::string ini =
        "[MainForm]\r\nSwitch=1\r\nSubFolder=1\r\nFolder_Change=1\r\nLog_Output=0\r\n"
        "C_RecentFile1=2024/05/06 (月) 9:08:07\r\nC_RecentFile2=2023/01/02 (月) 10:00:00\r\n"
        "W_RecentFile1=2022/12/31 (土) 23:59:59\r\n";
    temp.WriteFile("settings/rivenor.ini", ini);
    Form1& window = Open();
    EXPECT_TRUE(TimestampMode()->isChecked());
    EXPECT_EQ(PageInFront(window), 1);
    EXPECT_TRUE(Find("Frame1(1)")->isEnabled());
    EXPECT_FALSE(Find("Frame1(0)")->isEnabled());
    EXPECT_TRUE(IncludeSubfolders()->isChecked());
    EXPECT_TRUE(IncludeFolders()->isChecked());
    EXPECT_FALSE(WriteLog()->isChecked());
    auto* creation = Find<QComboBox>("Combo1(0)");
    ASSERT_EQ(creation->count(), 2);
    EXPECT_EQ(creation->itemText(0), Q(u"2024/05/06 (月) 9:08:07"));
    EXPECT_EQ(creation->itemText(1), Q(u"2023/01/02 (月) 10:00:00"));
    EXPECT_EQ(creation->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>("Combo1(1)")->count(), 1);
    // The rename page is still reset to rule 0.
    EXPECT_TRUE(Rule(0)->isChecked());
    EXPECT_TRUE(IncludeDelimiter()->isChecked());

    window.close();
    EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"), ini);
}

TEST_F(Form1Test, OutsideTheNtFamilyCheck4IsHiddenButKeepsItsSetting) {
    temp.WriteFile("settings/rivenor.ini", "[MainForm]\r\nFolder_Change=1\r\n");
    platformId = 1;
    Form1& window = Open();
    EXPECT_EQ(window.FolderOpenFlag(), 0u);
    EXPECT_FALSE(Shown("Check4"));
    EXPECT_TRUE(IncludeFolders()->isChecked());
    IncludeFolders()->setChecked(false);
    window.close();
    EXPECT_NE(temp.ReadFile("settings/rivenor.ini").find("Folder_Change=0"), std::string::npos);
}

TEST_F(Form1Test, ModeSwitchBringsOnePageToTheFrontAndDisablesTheOther) {
    Form1& window = Open();
    for (const int mode : {1, 0, 1}) {
        Radio(mode == 0 ? "Option1(0)" : "Option1(1)")->click();
        EXPECT_EQ(window.Mode(), mode);
        EXPECT_EQ(PageInFront(window), mode);
        EXPECT_TRUE(Find(mode == 0 ? "Frame1(0)" : "Frame1(1)")->isEnabled());
        EXPECT_FALSE(Find(mode == 0 ? "Frame1(1)" : "Frame1(0)")->isEnabled());
    }
    // The page behind keeps its values.
    TargetText()->setText(QStringLiteral("abc"));
    TimestampMode()->click();
    RenameMode()->click();
    EXPECT_EQ(TargetText()->text(), QStringLiteral("abc"));
}

TEST_F(Form1Test, EveryWayOfClosingSavesTheSettings) {
    struct Case {
        const char* how;
        void (*close)(Form1&);
    };
    const Case cases[] = {
        {"IDM_Exit",
         [](Form1& w) { w.findChild<QAction*>(QStringLiteral("IDM_Exit"))->trigger(); }},
        {"close box", [](Form1& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove(temp.path() / "settings/rivenor.ini");
        Form1& window = Open();
        WriteLog()->setChecked(false);
        TimestampMode()->click();
        RenameMode()->click();  // switched and back: nothing to write for Switch
        c.close(window);
        EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"), "[MainForm]\r\nLog_Output=0\r\n");
        form.reset();
    }
}

// A settings folder that refuses the save: the window says so at exit, naming the file,
// and says where the settings went when the fallback took them.
TEST_F(Form1Test, ASettingsSaveThatFailsIsReportedAtExit) {
    const int denied = AccessDeniedError();
    const std::u16string path = SettingsPath();
    const std::u16string fallback = temp.Path("config/Rivenor/rivenor.ini");
    const std::u16string failed =
        u"設定ファイル「" + path + u"」に設定を保存出来ませんでした。\r\n\r\n";
    const struct {
        const char* what;
        bool withFallback;
        std::u16string text;
        MessageIcon icon;
    } cases[] = {
        {"no fallback", false, failed + u"今回の変更は次回の起動には引き継がれません。",
         MessageIcon::Error},
        {"fallback", true, failed + u"設定は「" + fallback + u"」に保存しました。",
         MessageIcon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        Form1Options options = Options();
        if (c.withFallback) options.fallbackSettingsPath = fallback;
        Form1& window = Open(std::move(options));
        WriteLog()->setChecked(false);
        {
            platform::ScopedFaultHook hook([denied](platform::FsCall call, std::string_view file) {
                return call == platform::FsCall::CreateFile &&
                               file.find("settings") != std::string_view::npos
                           ? denied
                           : 0;
            });
            window.findChild<QAction*>(QStringLiteral("IDM_Exit"))->trigger();
        }
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.LastMessage().text, c.text);
        EXPECT_EQ(host.LastMessage().icon, c.icon);
        EXPECT_FALSE(temp.Exists("settings/rivenor.ini"));
        EXPECT_EQ(temp.Exists("config/Rivenor/rivenor.ini"), c.withFallback);
        form.reset();
    }
}

TEST_F(Form1Test, MenuItemsCarryTheirCaptionsAndListUpOpensTheListUpWindow) {
    int opened = 0;
    Form1Options options = Options();
    options.openListUp = [&](const std::u16string& folder, QWidget* owner) {
        ++opened;
        EXPECT_EQ(owner, form.get());
        EXPECT_EQ(folder, FileView()->Path());
    };
    form = std::make_unique<Form1>(std::move(options));
    form->Start();
    auto* exitItem = form->findChild<QAction*>(QStringLiteral("IDM_Exit"));
    auto* listUp = form->findChild<QAction*>(QStringLiteral("MNU_ListUp"));
    ASSERT_NE(exitItem, nullptr);
    ASSERT_NE(listUp, nullptr);
    EXPECT_EQ(exitItem->text(), Q(u"終了(&X)"));
    EXPECT_EQ(listUp->text(), Q(u"リストアップ(&L)"));
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);  // then the rename preview and the tools menu
    EXPECT_EQ(bar[0], exitItem);
    EXPECT_EQ(bar[1], listUp);
    EXPECT_EQ(bar[2]->objectName(), QStringLiteral("MNU_Preview"));
    EXPECT_EQ(bar[3]->objectName(), QStringLiteral("MNU_Tools"));
    EXPECT_EQ(bar[3]->text(), Q(u"ツール(&T)"));
    ASSERT_NE(bar[3]->menu(), nullptr);
    const QList<QAction*> tools = bar[3]->menu()->actions();
    ASSERT_GE(tools.size(), 4);
    EXPECT_EQ(tools[0]->objectName(), QStringLiteral("MNU_Undo"));
    EXPECT_EQ(tools[1]->objectName(), QStringLiteral("MNU_Redo"));
    EXPECT_EQ(tools[2]->objectName(), QStringLiteral("MNU_History"));
    EXPECT_EQ(tools[3]->objectName(), QStringLiteral("MNU_Normalize"));
    listUp->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Form1Test, ControlsSitWhereDesignedAndEveryCaptionIsWhole) {
    Form1& window = Open();
    // x, y, width, height in twips; widths may grow to fit the fallback font.
    struct Place {
        const char* name;
        int x, y, width, height;
    };
    const Place places[] = {
        {"Drive1", 120, 120, 2175, 300},
        {"Dir1", 120, 600, 2175, 1920},
        {"File1", 2400, 120, 2055, 2250},
        {"Option1(0)", 240, 2520, 1935, 255},
        {"Option1(1)", 2160, 2520, 1935, 255},
        // The pages are two rows taller than designed: rule 4's pattern box and PresetList.
        {"Frame1(0)", 120, 2760, 4335, 3885},
        {"Frame1(1)", 120, 2760, 4335, 3885},
        {"Option2(4)", 120, 1200, 2655, 255},
        {"Picture3", 2880, 240, 1335, 495},
        {"Text5", 2880, 1080, 1215, 270},
        {"Text1", 1080, 1560, 1455, 270},
        {"Text2", 1080, 1920, 1455, 270},
        {"Command1", 2880, 1560, 1215, 975},
        {"Picture5", 120, 1920, 2655, 1215},
        {"Text3", 960, 0, 255, 270},
        {"Picture6", 120, 1440, 2655, 1695},
        {"Picture7", 0, 360, 2655, 1335},
        {"Text4", 960, 120, 1470, 270},
        {"Check5", 3000, 2640, 975, 255},
        {"chkLock", 3000, 2895, 855, 255},
        {"PresetList", 1080, 3540, 3135, 300},
        {"Picture1(1)", 1320, 1200, 1695, 315},
        {"Picture2(0)", 3240, 360, 975, 315},
        {"Command3(1)", 120, 1560, 1575, 315},
        {"Combo1(0)", 1920, 720, 2295, 300},
        {"Command2", 120, 2160, 2535, 375},
        {"Command4", 3000, 2160, 1215, 375},
        {"Check4", 120, 2760, 2055, 255},
        {"Check3", 2280, 2760, 1935, 255},
    };
    const Twips twips(window.logicalDpiY());
    // The window starts as designed, its menu bar within the design's width. Where the
    // font needs a wider page for a whole date-time in the history boxes, the pages and
    // File1 take that much more, and the boxes may reach left towards the buttons beside
    // them.
    const int pagesWider = Find("Frame1(1)")->width() - twips(4335);
    EXPECT_GE(pagesWider, 0);
    EXPECT_EQ(Find("Frame1(0)")->width(), Find("Frame1(1)")->width());
    const int designWidth = twips(4575) + pagesWider;
    const QSize client = window.centralWidget()->size();
    EXPECT_EQ(client, QSize(designWidth, twips(6840)));
    const int wider = client.width() - designWidth;
    for (const Place& p : places) {
        const QRect got = Find(p.name)->geometry();
        const std::string_view name(p.name);
        const int shift = name == "File1" ? wider / 2 : 0;
        if (name.starts_with("Combo1")) {
            EXPECT_LE(got.left(), twips(p.x)) << p.name;
            EXPECT_GT(got.left(), Find("Command3(0)")->geometry().right()) << p.name;
        } else {
            EXPECT_EQ(got.left(), twips(p.x) + shift) << p.name;
        }
        EXPECT_EQ(got.top(), twips(p.y)) << p.name;
        EXPECT_EQ(got.height(), twips(p.height)) << p.name;
        EXPECT_GE(got.width(), twips(p.width)) << p.name;
    }

    // Every caption, under every rule and deletion mode, is shown whole.
    const auto checkCaptions = [&](const char* state) {
        for (QWidget* control : window.findChildren<QWidget*>()) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            const auto* label = qobject_cast<QLabel*>(control);
            if ((button == nullptr || button->text().isEmpty()) &&
                (label == nullptr || label->text().isEmpty()))
                continue;
            if (control->objectName().isEmpty()) continue;  // parts of Qt's own controls
            EXPECT_TRUE(CaptionFits(control))
                << state << ": " << control->objectName().toStdString();
            // No caption runs into another, nor under a control shown beside it.
            if (!control->isVisibleTo(&window)) continue;
            for (QWidget* sibling :
                 control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == control || !sibling->isVisibleTo(&window)) continue;
                const bool captioned = qobject_cast<QAbstractButton*>(sibling) != nullptr ||
                                       qobject_cast<QLabel*>(sibling) != nullptr;
                EXPECT_FALSE(CaptionArea(control).intersects(captioned ? CaptionArea(sibling)
                                                                       : sibling->geometry()))
                    << state << ": " << control->objectName().toStdString() << " and "
                    << sibling->objectName().toStdString();
            }
        }
    };

    for (const char* rule :
         {"Option2(0)", "Option2(1)", "Option2(2)", "Option2(3)", "Option2(4)"}) {
        Radio(rule)->click();
        checkCaptions(rule);
    }
    DeleteBy(1)->click();
    checkCaptions("by count");
    DeleteBy(0)->click();
    IncludeDelimiter()->click();
    checkCaptions("delimiter, Check1 unchecked");
}

// At the size the window starts with, the menu bar shows every item itself, with no
// overflow button.
TEST_F(Form1Test, EveryMenuItemIsOnTheBarAtTheStartSize) {
    Form1& window = Open();
    QMenuBar* bar = window.menuBar();
    for (QAction* item : bar->actions()) {
        const QRect place = bar->actionGeometry(item);
        EXPECT_FALSE(place.isEmpty()) << item->objectName().toStdString();
        EXPECT_TRUE(bar->rect().contains(place)) << item->objectName().toStdString();
    }
    for (const QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(child->isVisible()) << child->objectName().toStdString();
    }
}

// A larger window gives its room to Drive1, Dir1 and File1; the mode buttons and the
// pages keep their size under them. The size is kept for the next start, where it is
// held within the screen.
TEST_F(Form1Test, LargerWindowGrowsTheListsAndIsKeptInTheSettings) {
    Form1& window = Open();
    QWidget* client = window.centralWidget();
    const QSize start = client->size();
    EXPECT_EQ(client->minimumSize(), start);
    const auto places = [&] {
        std::map<std::string, QRect> got;
        for (const char* name :
             {"Drive1", "Dir1", "File1", "Option1(0)", "Option1(1)", "Frame1(0)", "Frame1(1)"}) {
            got[name] = Find(name)->geometry();
        }
        return got;
    };
    const auto before = places();
    window.resize(window.size() + QSize(200, 240));
    QApplication::processEvents();
    ASSERT_EQ(client->size(), start + QSize(200, 240));
    const auto after = places();
    EXPECT_EQ(after.at("Drive1"), before.at("Drive1").adjusted(0, 0, 100, 0));
    EXPECT_EQ(after.at("Dir1"), before.at("Dir1").adjusted(0, 0, 100, 240));
    EXPECT_EQ(after.at("File1"), before.at("File1").adjusted(100, 0, 200, 240));
    for (const char* below : {"Option1(0)", "Option1(1)", "Frame1(0)", "Frame1(1)"}) {
        EXPECT_EQ(after.at(below), before.at(below).translated(0, 240)) << below;
    }
    window.close();
    form.reset();
    const std::string stored = temp.ReadFile("settings/rivenor.ini");
    EXPECT_NE(stored.find("Width="), std::string::npos) << stored;

    Open();
    EXPECT_EQ(form->centralWidget()->size(), start + QSize(200, 240));
    form->close();
    form.reset();

    // A size larger than the screen (a settings file from a larger screen) fits it.
    temp.WriteFile("settings/rivenor.ini", "[MainForm]\r\nWidth=900000\r\nHeight=900000\r\n");
    Open();
    const QRect area = form->screen()->availableGeometry();
    EXPECT_LE(form->frameGeometry().width(), area.width());
    EXPECT_LE(form->frameGeometry().height(), area.height());
    EXPECT_GE(form->centralWidget()->width(), start.width());
}

// Everything the window keeps (check boxes, page, size) reaches the settings file in one
// replacement at exit.
TEST_F(Form1Test, ExitReplacesTheSettingsFileOnce) {
    Form1& window = Open();
    WriteLog()->setChecked(false);
    window.resize(window.size() + QSize(200, 300));
    QApplication::processEvents();
    int replaced = 0;
    {
        platform::ScopedFaultHook hook([&replaced](platform::FsCall call, std::string_view file) {
            if (call == platform::FsCall::Replace && file.find("rivenor.ini") != file.npos)
                ++replaced;
            return 0;
        });
        window.findChild<QAction*>(QStringLiteral("IDM_Exit"))->trigger();
        form.reset();
    }
    EXPECT_EQ(replaced, 1);
    const std::string stored = temp.ReadFile("settings/rivenor.ini");
    EXPECT_NE(stored.find("Log_Output=0\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Width="), std::string::npos) << stored;
}

// A window left at its start size writes no size of its own.
TEST_F(Form1Test, WindowAtItsStartSizeWritesNoSize) {
    Open();
    TimestampMode()->click();  // something to save
    form->close();
    form.reset();
    const std::string stored = temp.ReadFile("settings/rivenor.ini");
    EXPECT_EQ(stored.find("Width="), std::string::npos) << stored;
}

// The key given to a control, as the user presses it.
void PressShortcut(QWidget* window, QKeyCombination keys) {
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(keys)) emit shortcut->activated();
    }
}

// Keys for the controls whose captions carry no access key: each focuses and presses
// its control, and only while its page is in front.
TEST_F(Form1Test, PagesRulesAndCheckBoxesHaveKeys) {
    Form1& window = Open();
    const struct {
        QKeyCombination keys;
        const char* control;
    } keys[] = {
        {Qt::ALT | Qt::Key_3, "Option2(2)"},  {Qt::ALT | Qt::Key_5, "Option2(4)"},
        {Qt::ALT | Qt::Key_H, "Check1"},      {Qt::ALT | Qt::Key_1, "Option2(0)"},
        {Qt::ALT | Qt::Key_O, "Check5"},      {Qt::ALT | Qt::Key_K, "chkLock"},
        {Qt::CTRL | Qt::Key_2, "Option1(1)"}, {Qt::ALT | Qt::Key_E, "Check2(0)"},
        {Qt::ALT | Qt::Key_W, "Check2(1)"},   {Qt::ALT | Qt::Key_D, "Check4"},
        {Qt::ALT | Qt::Key_S, "Check3"},      {Qt::CTRL | Qt::Key_1, "Option1(0)"},
    };
    for (const auto& key : keys) {
        auto* button = Find<QAbstractButton>(key.control);
        if (!button->isEnabled()) continue;  // creation times cannot be set everywhere
        const bool before = button->isChecked();
        PressShortcut(&window, key.keys);
        EXPECT_EQ(button->isChecked(), qobject_cast<QRadioButton*>(button) ? true : !before)
            << key.control;
        EXPECT_EQ(QApplication::focusWidget(), button) << key.control;
    }
    EXPECT_EQ(window.Mode(), 0);
    // A rule's key does nothing while the timestamp page is in front.
    TimestampMode()->click();
    PressShortcut(&window, Qt::ALT | Qt::Key_2);
    EXPECT_FALSE(Rule(1)->isChecked());
}

// Tab enters each group of option buttons at its checked button, and the arrow keys
// move on within the group.
TEST_F(Form1Test, TabReachesTheCheckedButtonOfAGroup) {
    Form1& window = Open();
    DeleteBy(1)->click();
    TimestampMode()->click();
    for (const char* unchecked : {"Option1(0)", "Option2(1)", "Option5(0)", "Option6(1)"}) {
        EXPECT_FALSE(Radio(unchecked)->focusPolicy() & Qt::TabFocus) << unchecked;
    }
    for (const char* checked : {"Option1(1)", "Option2(0)", "Option5(1)", "Option6(0)"}) {
        EXPECT_TRUE(Radio(checked)->focusPolicy() & Qt::TabFocus) << checked;
    }
    Find("Dir1")->setFocus();
    Find("File1")->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(Find("File1"), &tab);
    EXPECT_EQ(QApplication::focusWidget(), TimestampMode());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(TimestampMode(), &left);
    EXPECT_EQ(QApplication::focusWidget(), RenameMode());
    EXPECT_TRUE(RenameMode()->isChecked());
    EXPECT_EQ(window.Mode(), 0);
}

TEST_F(Form1Test, KeyboardOrderFollowsTheDesign) {
    Form1& window = Open();
    const char* const order[] = {
        "Drive1",     "Dir1",       "File1",       "Option1(0)",  "Option1(1)",  "Option2(0)",
        "Option2(1)", "Option2(2)", "Option2(3)",  "Option2(4)",  "Option3(0)",  "Option3(1)",
        "Text5",      "Text1",      "Text3",       "Option4(0)",  "Option4(1)",  "Text2",
        "Option5(0)", "Option5(1)", "Text4",       "Option6(0)",  "Option6(1)",  "Check1",
        "Command1",   "Check5",     "Check2(0)",   "Picture1(0)", "Picture2(0)", "Command3(0)",
        "Combo1(0)",  "Check2(1)",  "Picture1(1)", "Picture2(1)", "Command3(1)", "Combo1(1)",
        "Command2",   "Command4",   "Check4",      "Check3",      "chkLock"};
    // The controls that Tab stops at, in chain order from Drive1. A part of a control
    // (a picker inside its holder, a combo box's field) stands for the control.
    const std::set<std::string> names(std::begin(order), std::end(order));
    const auto designControl = [&](QWidget* widget) -> std::string {
        for (; widget != nullptr && widget != &window; widget = widget->parentWidget()) {
            const std::string name = widget->objectName().toStdString();
            if (names.count(name) != 0) return name;
        }
        return {};
    };
    std::vector<std::string> chain;
    QWidget* start = Find(order[0]);
    QWidget* control = start;
    do {
        const std::string name = designControl(control);
        // Unchecked option buttons are in the chain too; Tab passes them over.
        if (control->focusPolicy() != Qt::NoFocus && control->focusProxy() == nullptr &&
            !name.empty() && (chain.empty() || chain.back() != name)) {
            chain.push_back(name);
        }
        control = control->nextInFocusChain();
    } while (control != start);
    EXPECT_EQ(chain, std::vector<std::string>(std::begin(order), std::end(order)));
    (void)window;
    // Access keys of the buttons.
    EXPECT_EQ(Caption("Command1"), Q(u"変換開始(&G)"));
    EXPECT_EQ(Caption("Command2"), Q(u"日時の変更(&C)"));
    EXPECT_EQ(Caption("Command4"), Q(u"個別変更(&I)"));
}

}  // namespace
}  // namespace rivenor::testing
