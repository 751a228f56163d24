#include "gui/preview/undo_command.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>

#include "gui/main_window/browser_panel.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/form1.h"
#include "gui/widgets/qt_strings.h"
#include "platform/file_system.h"
#include "rename/rename_undo.h"

namespace rivenor {

std::u16string RenameFolderOf(const FileList& file1) {
    std::u16string folder = file1.Path();
    if (folder.empty() || folder.back() != platform::PathSeparator()) {
        folder += platform::PathSeparator();
    }
    return folder;
}

UndoCommand::UndoCommand(Form1& form, QAction* action)
    : QObject(&form), form_(form), action_(action) {
    connect(action_, &QAction::triggered, this, [this] { Run(); });
    // File1 is read again whenever its folder changes and after every run. It takes on
    // the new folder only once its list is filled, so look once the change is over.
    connect(
        form_.Browser().File1()->model(), &QAbstractItemModel::modelReset, this,
        [this] { Refresh(); }, Qt::QueuedConnection);
    Refresh();
}

void UndoCommand::Refresh() {
    action_->setEnabled(!running_ && HasUndo(RenameFolderOf(*form_.Browser().File1())));
}

void UndoCommand::Run() {
    if (running_) return;
    running_ = true;
    action_->setEnabled(false);
    FileList* file1 = form_.Browser().File1();
    const QString caption = form_.windowTitle();
    UndoProgress progress;
    progress.report = [this](std::int32_t done, std::int32_t total) {
        form_.setWindowTitle(ToQString(UndoProgressCaption(done, total)));
    };
    // The window repaints and answers the system while files go back; input waits until
    // the undo is over, as a click could start a run in the very folder being undone.
    progress.processPendingEvents = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    UndoLastRun(RenameFolderOf(*file1), form_.Host(), nullptr, progress);
    form_.setWindowTitle(caption);
    running_ = false;
    file1->Refresh();
    Refresh();
}

}  // namespace rivenor
