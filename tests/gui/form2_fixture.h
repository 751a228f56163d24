#pragma once
// The list-up window on real temporary folders: the clock pinned to 21 December 2026,
// the program's folder in the temporary folder, messages answered by a scripted host
// that also notes what the window showed at each message, the folder chooser answered
// by the test.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/strings.h"
#include "gui/list_up/form2.h"
#include "gui/widgets/qt_message_host.h"
#include "gui/widgets/qt_strings.h"
#include "gui/window_fixture.h"
#include "platform/process.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor::testing {

inline QString ToQ(std::u16string_view text) { return ToQString(text); }

inline const QString kCaption = QStringLiteral("フォルダ／ファイル名 リストアップ");

// Every named control and menu item of the window.
inline const std::set<QString> kControlNames = {
    "Label1(0)",  "Text1",    "Command2",   "Check1",     "Option1(0)",
    "Option1(1)", "Picture1", "Option2(0)", "Option2(1)", "Option2(2)",
    "Label1(1)",  "Text2",    "Command1",   "MNU_Return"};

// Records the window's state whenever a message is shown, so a test can see what the
// user saw at that moment.
class ObservingHost : public ScriptedHost {
public:
    QWidget* window = nullptr;
    std::vector<QString> captionsAtMessage;
    std::vector<bool> command1EnabledAtMessage;

    int ShowMessage(const MessageBoxRequest& request) override {
        captionsAtMessage.push_back(window->windowTitle());
        command1EnabledAtMessage.push_back(
            window->findChild<QPushButton*>(QStringLiteral("Command1"))->isEnabled());
        return ScriptedHost::ShowMessage(request);
    }
    // Focus moves go to the real controls as well.
    void SetFocus(const FocusRequest& request) override {
        ScriptedHost::SetFocus(request);
        QtMessageHost(window).SetFocus(request);
    }
};

struct PickerCall {
    QWidget* owner;
    std::u16string instruction;
    std::u16string initialFolder;
};

class Form2Test : public WindowTest<Form2> {
protected:
    void SetUp() override {
        platform::SetClockForTesting(
            [] { return platform::LocalDateTime{2026, 12, 21, 14, 3, 27}; });
        platform::OverrideProgramLocationForTesting(temp.Folder(), u"rivenor");
        temp.Create({"data/A/Sub/", "data/B/", "data/A/inner.txt", "data/top.txt", "note.txt"});
    }
    void TearDown() override {
        form.reset();
        platform::SetClockForTesting(nullptr);
        platform::OverrideProgramLocationForTesting(u"", u"");
    }

    std::u16string Data() const { return temp.Path("data"); }

    Form2& Open(const std::u16string& folder) {
        Form2Options options;
        options.messageHost = &host;
        options.folderPicker = [this](QWidget* owner, const std::u16string& instruction,
                                      const std::u16string& initial) {
            pickerCalls.push_back({owner, instruction, initial});
            return pickerAnswer;
        };
        form = std::make_unique<Form2>(folder, nullptr, std::move(options));
        host.window = form.get();
        form->show();
        QApplication::processEvents();
        return *form;
    }

    QLineEdit* Text(const char* name) const { return Find<QLineEdit>(name); }
    QRadioButton* Radio(const char* name) const { return Find<QRadioButton>(name); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    // The controls by role, looked up by their object names.
    QLineEdit* TargetFolder() const { return Text("Text1"); }
    QLineEdit* OutputFile() const { return Text("Text2"); }
    QPushButton* StartButton() const { return Button("Command1"); }
    QPushButton* BrowseButton() const { return Button("Command2"); }
    QCheckBox* IncludeSubfolders() const { return Find<QCheckBox>("Check1"); }
    QRadioButton* ListFiles() const { return Radio("Option1(1)"); }
    QRadioButton* ListFolders() const { return Radio("Option1(0)"); }
    QRadioButton* Attributes(int i) const {
        return Find<QRadioButton>(("Option2(" + std::to_string(i) + ")").c_str());
    }
    QAction* MenuReturn() const { return Find<QAction>("MNU_Return"); }

    void SetText(const char* name, const std::u16string& text) const {
        Text(name)->setText(ToQ(text));
    }
    std::u16string TextOf(const char* name) const { return ToU16(Text(name)->text()); }

    // Every named control with its enabled state.
    std::vector<std::pair<QString, bool>> EnabledStates() const {
        std::vector<std::pair<QString, bool>> states;
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (kControlNames.count(control->objectName())) {
                states.emplace_back(control->objectName(), control->isEnabled());
            }
        }
        states.emplace_back(MenuReturn()->objectName(), MenuReturn()->isEnabled());
        return states;
    }
    void ExpectAllEnabled() const {
        for (const auto& [name, enabled] : EnabledStates())
            EXPECT_TRUE(enabled) << name.toStdString();
    }

    TempFolder temp;
    ObservingHost host;
    std::vector<PickerCall> pickerCalls;
    std::u16string pickerAnswer;
};

inline const MessageBoxRequest kStartQuestion{u"出力処理を開始しますか?", MessageButtons::YesNo,
                                              MessageIcon::Question, DefaultButton::Second};

}  // namespace rivenor::testing
