#pragma once
// Form1, the main window: the browser, the mode buttons and the two pages, the menu,
// start-up and shut-down.

#include <QMainWindow>
#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/main_window/drive_list.h"
#include "rename/rename_run.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

class QAction;
class QFrame;
class QRadioButton;

namespace rivenor {

class BrowserGrowth;
class BrowserPanel;
class PresetCommands;
class QtHost;
struct RenameSource;
class RenamePanel;
class ScrollingClient;
class TimestampPage;
class WindowRun;
class Form1;

// What the window takes from outside; tests replace each part.
struct Form1Options {
    std::u16string settingsPath;  // empty: the program's settings file
    // Where a save goes that cannot write settingsPath; with settingsPath given, none when
    // empty.
    std::u16string fallbackSettingsPath;
    std::u16string startFolder;              // empty: the process's current folder
    std::vector<std::u16string> startFiles;  // selected in File1 as if dropped on it
    std::u16string startNotice;         // about start paths not used, shown once the window shows
    bool startOnTimestampPage = false;  // not saved unless the user changes page
    bool openListUpAtStart = false;
    std::optional<std::vector<Volume>> volumes;  // none: the mounted volumes
    std::optional<int> platformId;               // none: what the platform reports
    RenameHost* renameHost = nullptr;            // null: this window's message boxes
    // Shows the list-up window modally over the main window, on File1's folder.
    std::function<void(const std::u16string& folder, QWidget* owner)> openListUp;
};

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Form1Options options = {});
    ~Form1() override;

    // Start-up: the load steps, then the window is shown and Dir1 takes the focus.
    void Start();
    // The load steps alone, the window still hidden.
    void Load();

    // 0x02000000 where folders can be opened for their times, else 0.
    std::uint32_t FolderOpenFlag() const { return folderOpenFlag_; }
    // 0 while the file-name page is chosen, 1 for the timestamp page.
    int Mode() const;

    BrowserPanel& Browser() const { return *browser_; }
    RenamePanel& Rename() const { return *rename_; }
    TimestampPage& Timestamp() const { return *timestamp_; }
    // The host the engines talk to: the window's own or the one given in the options.
    RenameHost& Host() const;

    // Grabs each page as shown, into `prefix` + "-page0.png" and "-page1.png", leaving
    // the chosen mode as it was. Returns the files written.
    QStringList SaveScreenshots(const QString& prefix);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void BuildMenu();
    // Where the design size does not fit the screen, the client area scrolls.
    void FitClientToScreen();
    void SetTabOrder();
    void DescribeControlsForScreenReaders();
    void AddPressKeys();
    void SwitchMode(int index);
    // The file-name page takes the room its numbering group needs, and the window with it.
    void MakeNumberingRoom();
    // The inputs of a run as Command1 takes them: File1's folder and entries, the page's values.
    RenameOptions RenameInputs() const;
    // What the preview and the undo use of this window.
    RenameSource PreviewSource();
    std::unique_ptr<WindowRun> StartWindowRun();
    // Command1's run; from the preview without the start question, and of the targets it
    // showed or of none.
    RunStatus StartRename(StartQuestion start, const ShownTargets* shown = nullptr);
    std::u16string SettingsPath() const;
    void OnListUpClick();
    void ApplySettings(const Settings& settings);
    // The controls' values into the settings record.
    void StoreSettings(Settings& settings) const;
    void BuildConversionMenu();
    void SaveOnce();
    void ApplySavedSize(const MainWindowSize& saved);
    void ApplyHistoryLimits(const HistorySettings& history);
    MainWindowSize CurrentSize() const;

    Form1Options options_;
    std::unique_ptr<QtHost> ownHost_;
    QWidget* client_ = nullptr;
    ScrollingClient* scroll_ = nullptr;
    BrowserPanel* browser_ = nullptr;
    BrowserGrowth* growth_ = nullptr;
    // Manual order: the target names as the user last arranged the preview's rows.
    std::vector<std::u16string> manualOrder_;
    RenamePanel* rename_ = nullptr;
    TimestampPage* timestamp_ = nullptr;
    QRadioButton* modeButtons_[2] = {};
    QFrame* pages_[2] = {};
    QAction* idmExit_ = nullptr;
    QAction* mnuListUp_ = nullptr;
    QAction* mnuPreview_ = nullptr;
    QMenu* mnuTools_ = nullptr;
    QAction* mnuUndo_ = nullptr;
    QAction* mnuRedo_ = nullptr;
    QAction* mnuHistory_ = nullptr;
    QAction* mnuNormalize_ = nullptr;
    // The items of the submenu MNU_Convert and the conversion each runs.
    std::vector<std::pair<QAction*, CharForm>> conversionItems_;
    PresetCommands* presets_ = nullptr;
    std::uint32_t folderOpenFlag_ = 0;
    // The settings file's one owner; the preview keeps its layout there too.
    std::unique_ptr<SettingsStore> settings_;
    bool pageFromCommandLine_ = false;
    bool loaded_ = false;
    bool saved_ = false;
};

}  // namespace rivenor
