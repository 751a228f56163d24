#pragma once
// What the rename preview and the undo take of the window that owns them (the main
// window): the window, the engines' host, File1's folder and list, and the file-name
// page's inputs and start button, the settings file. The main window fills it in.

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/window_run.h"
#include "rename/rename_run.h"
#include "settings/settings_store.h"

namespace rivenor {

struct RenameSource {
    QWidget* window = nullptr;  // owns the dialogs; its caption shows an undo's progress
    RenameHost* host = nullptr;
    // The file-name page: an open preview follows its controls.
    QWidget* page = nullptr;
    // File1's folder as a run takes it: with a trailing separator.
    std::function<std::u16string()> folder;
    // The inputs of a run as Command1 takes them, and their normalised texts handed back.
    std::function<RenameOptions()> readInputs;
    std::function<void(const RenameOptions&)> writeBack;
    // Command1's run without its start question, of the targets the preview showed or of
    // none (Outdated).
    std::function<RunStatus(const ShownTargets&)> startRun;
    // The order of the targets that the user gave the preview's rows (manual order).
    std::function<void(std::vector<std::u16string>)> setManualOrder;
    // The settings file's owner, where the preview keeps its size and column widths.
    SettingsStore* settings = nullptr;
    // File1's list: reset whenever it is read again; read again after an undo.
    QAbstractItemModel* files = nullptr;
    QItemSelectionModel* selection = nullptr;  // File1's selected names
    std::function<void()> refreshFiles;
    // Turns the window's controls off for a run the user can stop, and carries it out.
    std::function<std::unique_ptr<WindowRun>()> windowRun;
};

}  // namespace rivenor
