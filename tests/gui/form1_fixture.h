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

    // Triggers the menu item `item` and hands the preview window it opens to `inspect`
    // while it is shown modally. Returns whether a preview was shown at all.
    bool WithPreview(const char* item, const std::function<void(PreviewWindow&)>& inspect) {
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* window = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
            if (window == nullptr) return;
            shown = true;
            inspect(*window);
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
        options.renameHost = &host;
        return options;
    }

    // Builds and starts the window (shown, offscreen).
    Form1& Open() { return Open(Options()); }
    Form1& Open(Form1Options options) {
        form = std::make_unique<Form1>(std::move(options));
        form->Start();
        QApplication::processEvents();
        return *form;
    }

    QRadioButton* Radio(const char* name) const { return Find<QRadioButton>(name); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
    QLineEdit* Text(const char* name) const { return Find<QLineEdit>(name); }
    QString Caption(const char* name) const { return Find<QAbstractButton>(name)->text(); }
    QString LabelText(const char* name) const { return Find<QLabel>(name)->text(); }
    bool Shown(const char* name) const { return Find(name)->isVisibleTo(form.get()); }

    FolderList* FolderView() const { return form->Browser().FolderView(); }
    FileList* FileView() const { return form->Browser().FileView(); }
    DriveList* DriveBox() const { return form->Browser().DriveBox(); }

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
    std::optional<int> platformId = 2;
};

inline QString Q(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace rivenor::testing
