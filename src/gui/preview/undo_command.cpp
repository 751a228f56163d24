#include "gui/preview/undo_command.h"

#include <QAbstractItemModel>
#include <QAction>
#include "gui/widgets/window_jobs.h"
#include "rename/rename_undo.h"

namespace rivenor {

UndoCommand::UndoCommand(RenameSource source, QAction* action, HistoryStep step)
    : QObject(source.window), source_(std::move(source)), action_(action), step_(step) {
    connect(action_, &QAction::triggered, this, [this] { Run(); });
    // File1 is read again whenever its folder changes and after every run. It takes on
    // the new folder only once its list is filled, so look once the change is over.
    connect(
        source_.files, &QAbstractItemModel::modelReset, this, [this] { Refresh(); },
        Qt::QueuedConnection);
    Refresh();
}

void UndoCommand::Refresh() {
    const std::u16string folder = source_.folder();
    action_->setEnabled(!running_ &&
                        (step_ == HistoryStep::Undo ? HasUndo(folder) : HasRedo(folder)));
}

void UndoCommand::Run() {
    if (running_) return;
    running_ = true;
    action_->setEnabled(false);
    QWidget* window = source_.window;
    // Its controls are off, as a click could start a run in the very folder being undone;
    // 中止 and Esc stop the undo after the file in hand. The window's own caption comes
    // back as soon as the renames are over (before the summary).
    bool closeAfter = false;
    {
        const std::unique_ptr<WindowRun> run = source_.windowRun();
        HistoryStepJob(*run, source_.folder(), step_, *source_.host);
        closeAfter = run->CloseRequested();
    }
    running_ = false;
    source_.refreshFiles();
    Refresh();
    if (closeAfter) window->close();
}

}  // namespace rivenor
