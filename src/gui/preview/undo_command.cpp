#include "gui/preview/undo_command.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>

#include "gui/widgets/caption_keeper.h"
#include "gui/widgets/qt_strings.h"
#include "rename/rename_undo.h"

namespace rivenor {

UndoCommand::UndoCommand(RenameSource source, QAction* action)
    : QObject(source.window), source_(std::move(source)), action_(action) {
    connect(action_, &QAction::triggered, this, [this] { Run(); });
    // File1 is read again whenever its folder changes and after every run. It takes on
    // the new folder only once its list is filled, so look once the change is over.
    connect(
        source_.files, &QAbstractItemModel::modelReset, this, [this] { Refresh(); },
        Qt::QueuedConnection);
    Refresh();
}

void UndoCommand::Refresh() { action_->setEnabled(!running_ && HasUndo(source_.folder())); }

void UndoCommand::Run() {
    if (running_) return;
    running_ = true;
    action_->setEnabled(false);
    QWidget* window = source_.window;
    // The window's own caption comes back as soon as the renames are over (before the
    // summary), and whatever way the undo ends.
    const CaptionKeeper caption(window);
    UndoProgress progress;
    progress.report = [window](std::int32_t done, std::int32_t total) {
        window->setWindowTitle(ToQString(UndoProgressCaption(done, total)));
    };
    progress.ended = [&caption] { caption.Restore(); };
    // The window repaints and answers the system while files go back. Its controls are
    // off, as a click could start a run in the very folder being undone; 中止 and Esc stop
    // the undo after the file in hand.
    progress.processPendingEvents = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    bool closeAfter = false;
    {
        const std::unique_ptr<StoppableRun> run =
            source_.startStoppableRun ? source_.startStoppableRun() : nullptr;
        if (run) progress.stopRequested = [&run] { return run->StopRequested(); };
        UndoLastRun(source_.folder(), *source_.host, nullptr, progress);
        closeAfter = run && run->CloseRequested();
    }
    caption.Restore();
    running_ = false;
    source_.refreshFiles();
    Refresh();
    if (closeAfter) window->close();
}

}  // namespace rivenor
