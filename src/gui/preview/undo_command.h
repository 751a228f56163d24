#pragma once
// The menu item MNU_Undo: takes the last rename run in File1's folder back, asking first.
// It is enabled only while that folder has a run that can still be taken back, and never
// while an undo runs.

#include <QObject>
#include <string>

class QAction;

namespace rivenor {

class FileList;
class Form1;

// The folder of File1 as a rename run takes it: with a trailing separator.
std::u16string RenameFolderOf(const FileList& file1);

class UndoCommand : public QObject {
    Q_OBJECT
  public:
    UndoCommand(Form1& form, QAction* action);

    // Enables the item when File1's folder has a run to take back.
    void Refresh();
    void Run();

  private:
    Form1& form_;
    QAction* action_;
    bool running_ = false;
};

}  // namespace rivenor
