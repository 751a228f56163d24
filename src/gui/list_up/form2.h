#pragma once
// The list-up window: the user picks a folder, what to list and where to write it, and
// starts the name list writer. Opened modally from the main window, destroyed on close.

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/host.h"
#include "gui/widgets/folder_picker.h"
#include "listup/name_list_writer.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rivenor {

class DropLineEdit;

// What the window takes from outside; tests answer the messages and the folder chooser
// in the user's place.
struct Form2Options {
    MessageHost* messageHost = nullptr;  // null: this window's message boxes
    FolderPicker folderPicker;           // empty: the system's folder chooser
};

class Form2 : public QDialog {
    Q_OBJECT
public:
    // `defaultFolder` is the folder the main window's file list shows.
    explicit Form2(std::u16string defaultFolder, QWidget* owner = nullptr,
                   Form2Options options = {});
    ~Form2() override;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void SizeToCaptionsAndTitle();
    void WatchKeys();
    void LoadDefaults(const std::u16string& defaultFolder);

    void UpdateDefaultOutputName();
    void TakeDroppedFolder(const std::vector<std::u16string>& paths);
    void TakeDroppedOutputFile(const std::vector<std::u16string>& paths);
    void OnListKindClicked();
    void ChooseTargetFolder();
    void StartNameList();
    NameListRequest Request() const;
    void RunWriter(const NameListRequest& request);

    MessageHost& Host();

    QLabel* folderLabel_ = nullptr;
    DropLineEdit* folderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QCheckBox* subfoldersBox_ = nullptr;
    std::array<QRadioButton*, 2> kindButtons_{};
    QWidget* attributePanel_ = nullptr;
    std::array<QRadioButton*, 3> attributeButtons_{};
    QLabel* outputLabel_ = nullptr;
    DropLineEdit* outputEdit_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QAction* returnAction_ = nullptr;
    QWidget* client_ = nullptr;

    std::unique_ptr<MessageHost> ownHost_;
    MessageHost* host_ = nullptr;
    FolderPicker folderPicker_;
    bool running_ = false;
};

}  // namespace rivenor
