#pragma once
// The menu items MNU_Undo and MNU_Redo: take the newest change in File1's folder back, or
// carry the newest one undone out again, asking first. Each is enabled only while that
// folder has such a change, and never while it runs.

#include <QObject>

#include "gui/preview/rename_source.h"
#include "rename/rename_undo.h"

class QAction;

namespace rivenor {

class UndoCommand : public QObject {
    Q_OBJECT
public:
    UndoCommand(RenameSource source, QAction* action, HistoryStep step = HistoryStep::Undo);

    // Enables the item when File1's folder has a change to take back (or to redo).
    void Refresh();
    void Run();

private:
    RenameSource source_;
    QAction* action_;
    HistoryStep step_;
    bool running_ = false;
};

}  // namespace rivenor
