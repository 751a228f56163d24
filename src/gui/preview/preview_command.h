#pragma once
// The menu items that open the rename preview (MNU_Preview, and MNU_Normalize with its
// own rule): the dry run shown beside the main window, following its inputs, and the run
// of what it shows.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "gui/preview/preview_window.h"
#include "gui/preview/rename_source.h"
#include "rename/preview_folder_look.h"
#include "rename/rename_preview.h"

class QAction;

namespace rivenor {

// Wires MNU_Preview: enabled while the file-name page is chosen; a click takes the inputs
// as Command1 does, makes the dry run (a refusal shows its message as the run would) and
// shows the preview beside the main window. While it is open it follows the inputs (the
// page's controls, File1's folder and selection): a short while after the last change the
// dry run is made again. Its start button runs the targets shown or nothing: when the
// folder's have changed since, the preview is made again and shown.
// With `rule` (MNU_Normalize) the targets are taken as Command1 takes them but renamed by
// that rule instead of the chosen one, and the start button runs it; for RenameRule::Convert
// with the conversion `conversion` (the MNU_Convert… items).
class PreviewCommand : public QObject {
    Q_OBJECT
public:
    PreviewCommand(RenameSource source, QAction* action, std::optional<RenameRule> rule = {},
                   CharForm conversion = CharForm::HalfWidthAscii);

    void Open();

private:
    RenameOptions Inputs() const;
    // Shows one preview and runs it when asked: Outdated when it must be shown again.
    RunStatus ShowAndRun();
    // Makes the dry run of the inputs as they are now into the open window; a refusal of
    // the inputs is shown in place of the summary.
    void Follow(PreviewWindow& window, RenamePreview& shown, PreviewFolderLook& look);
    // Restarts `followTimer_` whenever an input changes.
    void WatchInputs();

    RenameSource source_;
    QAction* action_;
    std::optional<RenameRule> rule_;
    CharForm conversion_;
    QTimer* followTimer_ = nullptr;
    QPointer<PreviewWindow> open_;
};

// The delay after the last change of an input before the open preview follows it: keys
// typed while a dry run was being made are taken together, in one dry run.
constexpr int kFollowDelayMs = 5;

}  // namespace rivenor
