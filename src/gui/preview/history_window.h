#pragma once
// The history window 「履歴」 (MNU_History): the changes made in File1's folder, newest
// first, with when, what, how many objects and what became of each; the renames of the
// one chosen (old → new); and 「ここまで元に戻す」, which takes back the chosen change and
// every newer one as one job the user can stop. It keeps its size in the settings file.

#include <QDialog>
#include <QObject>
#include <cstdint>
#include <vector>

#include "gui/preview/rename_source.h"
#include "platform/change_history.h"

class QAction;
class QListView;
class QStringListModel;
class QPushButton;
class QTreeWidget;

namespace rivenor {

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(RenameSource source, QWidget* parent);

    // Reads the folder's history again and lists it, the newest change chosen.
    void Reload();
    // Takes back the chosen change and every newer one.
    void UndoBackToChosen();

protected:
    void done(int result) override;

private:
    void ShowDetails();
    const platform::Change* Chosen() const;

    RenameSource source_;
    std::u16string folder_;
    std::vector<platform::Change> changes_;  // newest first, as listed
    QTreeWidget* list_;
    QListView* details_;
    QStringListModel* detailLines_;
    QPushButton* undoTo_;
};

// Wires MNU_History: opens the window modally over the main window.
class HistoryCommand : public QObject {
    Q_OBJECT
public:
    HistoryCommand(RenameSource source, QAction* action);
    void Open();

private:
    RenameSource source_;
};

}  // namespace rivenor
