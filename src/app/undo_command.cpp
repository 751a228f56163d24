#include "app/undo_command.h"

#include <QAbstractItemModel>
#include <QAction>

#include "app/browser_panel.h"
#include "app/file_list.h"
#include "app/form1.h"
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
    action_->setEnabled(HasUndo(RenameFolderOf(*form_.Browser().File1())));
}

void UndoCommand::Run() {
    FileList* file1 = form_.Browser().File1();
    UndoLastRun(RenameFolderOf(*file1), form_.Host());
    file1->Refresh();
    Refresh();
}

}  // namespace rivenor
