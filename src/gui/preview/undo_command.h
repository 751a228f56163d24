#pragma once
// The menu item MNU_Undo: takes the last rename run in File1's folder back, asking first.
// It is enabled only while that folder has a run that can still be taken back, and never
// while an undo runs.

#include <QObject>

#include "gui/preview/rename_source.h"

class QAction;

namespace rivenor {

class UndoCommand : public QObject {
    Q_OBJECT
public:
    UndoCommand(RenameSource source, QAction* action);

    // Enables the item when File1's folder has a run to take back.
    void Refresh();
    void Run();

private:
    RenameSource source_;
    QAction* action_;
    bool running_ = false;
};

}  // namespace rivenor
