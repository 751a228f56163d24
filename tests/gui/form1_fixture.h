/*
 * Gives GUI tests a running main window and short ways to reach its controls. SetUp makes the
 * folders and points the program's location at them, Open builds the window from Options, starts
 * it and lets waiting events run, and TearDown takes the window down again. The window and the
 * test share temp and host, so files and messages can be compared with what the window did.
 * Changes to the settings file, volumes or platformId have to come before Open, which reads them
 * through Options.
 */
#pragma once
// A main window on real temporary folders: settings in a folder of their own, the
// browser started in work/, the volumes given by the test, messages answered by a
// scripted host.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/strings.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/form1.h"
#include "gui/preview/preview_window.h"
#include "gui/widgets/qt_strings.h"
#include "gui/window_fixture.h"
#include "platform/process.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor::testing {

class Form1Test : public WindowTest<Form1> {
protected:
    QAction* Item(const char* name) const { return form->findChild<QAction*>(QLatin1String(name)); }

    // The preview window shown beside the main window, or null.
    PreviewWindow* OpenPreview() const {
        for (auto* window : form->findChildren<PreviewWindow*>()) {
            if (window->isVisible()) return window;
        }
        return nullptr;
    }

    // Triggers the menu item `item` and hands the preview window it opens to `inspect`
    // while the item waits for it to close. Returns whether a preview was shown at all.
    bool WithPreview(const char* item, const std::function<void(PreviewWindow&)>& inspect) {
        bool shown = false;
        // The zero timer is set before the item is triggered, because trigger() does not return
        // while the preview is open; the timer then fires inside the preview's own event loop.
        QTimer::singleShot(0, form.get(), [&] {
            PreviewWindow* window = OpenPreview();
            if (window == nullptr) return;
            shown = true;
            inspect(*window);
            // Closes the preview unless inspect already has, since trigger() below waits for that.
            if (window->isVisible()) window->reject();
        });
        Item(item)->trigger();
        return shown;
    }

    void SetUp() override {
        temp.Create({"work/", "settings/"});
        platform::OverrideProgramLocationForTesting(temp.Folder(), u"rivenor");
    }
    void TearDown() override {
        // form is held by a base class, so without this it would be destroyed after temp and host,
        // which it was given to work with.
        form.reset();
        platform::OverrideProgramLocationForTesting(u"", u"");
    }

    std::u16string SettingsPath() const { return temp.Path("settings/rivenor.ini"); }
    std::u16string Work() const { return temp.Path("work"); }

    Form1Options Options() {
        Form1Options options;
        options.settingsPath = SettingsPath();
        options.startFolder = Work();
        options.volumes = volumes;
        options.platformId = platformId;
        // Points at the fixture's own host; a test that wants another one replaces the pointer
        // before Open.
        options.renameHost = &host;
        return options;
    }

    // Builds and starts the window (shown, offscreen).
    Form1& Open() { return Open(Options()); }
    Form1& Open(Form1Options options) {
        // The new window is built before the old one is released, so a test that opens twice
        // resets form first if the two must not overlap.
        form = std::make_unique<Form1>(std::move(options));
        form->Start();
        // Lets the show and layout events run, so that tests can read geometry and focus at once.
        QApplication::processEvents();
        return *form;
    }

    QRadioButton* Radio(const char* name) const { return Find<QRadioButton>(name); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
    QLineEdit* Text(const char* name) const { return Find<QLineEdit>(name); }
    QString Caption(const char* name) const { return Find<QAbstractButton>(name)->text(); }
    QString LabelText(const char* name) const { return Find<QLabel>(name)->text(); }
    // Takes hidden parents below the window into account, but not whether the window itself is
    // shown.
    bool Shown(const char* name) const { return Find(name)->isVisibleTo(form.get()); }

    // "Option2(3)" and the like.
    static std::string Indexed(const char* name, int i) {
        return std::string(name) + "(" + std::to_string(i) + ")";
    }
    // The controls by role, looked up by their object names.
    QRadioButton* RenameMode() const { return Radio("Option1(0)"); }
    QRadioButton* TimestampMode() const { return Radio("Option1(1)"); }
    // The string from Indexed lives to the end of the full expression, long enough for Find to
    // look the name up.
    QRadioButton* Rule(int i) const { return Find<QRadioButton>(Indexed("Option2", i).c_str()); }
    QRadioButton* PartOfName(int i) const {
        return Find<QRadioButton>(Indexed("Option3", i).c_str());
    }
    QRadioButton* DeleteBy(int i) const {
        return Find<QRadioButton>(Indexed("Option5", i).c_str());
    }
    QRadioButton* DeleteSide(int i) const {
        return Find<QRadioButton>(Indexed("Option6", i).c_str());
    }
    QCheckBox* IncludeDelimiter() const { return Check("Check1"); }
    QCheckBox* TimeKind(int i) const { return Find<QCheckBox>(Indexed("Check2", i).c_str()); }
    QCheckBox* IncludeSubfolders() const { return Check("Check3"); }
    QCheckBox* IncludeFolders() const { return Check("Check4"); }
    QCheckBox* WriteLog() const { return Check("Check5"); }
    QCheckBox* LockRule() const { return Check("chkLock"); }
    QLineEdit* TargetText() const { return Text("Text1"); }
    QLineEdit* ReplacementText() const { return Text("Text2"); }
    QLineEdit* DigitsText() const { return Text("Text3"); }
    QLineEdit* DelimiterText() const { return Text("Text4"); }
    QLineEdit* ExtensionText() const { return Text("Text5"); }

    FolderList* FolderView() const { return form->Browser().FolderView(); }
    FileList* FileView() const { return form->Browser().FileView(); }
    DriveList* DriveBox() const { return form->Browser().DriveBox(); }

    // Read from the list in the window, not from the disk, so comparing the names also checks that
    // the list is up to date and in order.
    std::vector<std::u16string> FileNames() const {
        std::vector<std::u16string> names;
        for (int i = 0; i < FileView()->ListCount(); ++i) names.push_back(FileView()->List(i));
        return names;
    }
    std::vector<std::u16string> SelectedNames() const {
        std::vector<std::u16string> names;
        for (int i = 0; i < FileView()->ListCount(); ++i) {
            if (FileView()->Selected(i)) names.push_back(FileView()->List(i));
        }
        return names;
    }

    TempFolder temp;
    ScriptedHost host;
    std::vector<Volume> volumes{{u"/", {}}};
    // With 2 the window shows Check4; with 1 it hides Check4 and its FolderOpenFlag() is 0.
    std::optional<int> platformId = 2;
};

// Copies up to the terminating zero, so the text must have one but need not outlive the call.
inline QString Q(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace rivenor::testing
