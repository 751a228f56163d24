#pragma once
// The preview of a rename run (menu item MNU_Preview): the targets in run order with their
// current and new names and the predicted outcome, failures highlighted, and what the run
// will do. Its start button runs the rename as Command1 does, without asking again whether
// to start: the preview was that question. Its size and column widths are kept in the
// settings file.

#include <QAbstractTableModel>
#include <QDialog>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "rename/rename_plan.h"
#include "settings/settings.h"

class QLabel;
class QPushButton;
class QTableView;

namespace rivenor {

// The rows of a dry run. Texts are made only for the rows on screen, so that tens of
// thousands of targets cost no more than a screenful.
class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kOldName, kNewName, kOutcome, kColumns };

    PreviewModel(RenameReport report, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const RenameReport& Report() const { return report_; }
    // A new dry run of the same targets, after the user moved a row.
    void SetReport(RenameReport report);
    // The rows that will fail, in order.
    const std::vector<int>& FailureRows() const { return failureRows_; }
    // The first failing row after `row`, round to the first; -1 when none fails.
    int NextFailureRow(int row) const;

private:
    RenameReport report_;
    std::vector<int> failureRows_;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Accepted when the user chose to start the run. `layout` gives the size and the
    // column widths kept from the last opening (0: the defaults).
    PreviewWindow(const std::u16string& folder, RenameReport report, QWidget* parent,
                  const PreviewLayout& layout = {}, const std::u16string& refusal = {});

    QTableView* Table() const { return table_; }
    PreviewModel* Model() const { return model_; }
    // In manual order the user moves rows, by dragging or with Alt+Up and Alt+Down; the
    // rows are then numbered in the order shown.
    void SetRowsMovable(bool movable);
    // Moves row `from` to `to` and tells rowMoved; false when either is no row.
    bool MoveRow(int from, int to);
    // The report of a new dry run after a move; the summary follows it.
    void ShowReport(RenameReport report, const std::u16string& refusal);
    // The folder the rows are of, after the user opened another one.
    void SetFolder(const std::u16string& folder);
    // Asked before the start button accepts: false keeps the window open.
    void SetRunGuard(std::function<bool()> guard) { runGuard_ = std::move(guard); }
    // The old names of the rows, top down.
    std::vector<std::u16string> ShownNames() const;
    // The size and column widths as they are now, to keep for the next opening.
    PreviewLayout Layout() const;
    // Selects the next row that will fail and scrolls it into view (cmdNextFailure, F8).
    void GoToNextFailure();

signals:
    // The user moved a row.
    void rowMoved();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSummary(const std::u16string& refusal);

    PreviewModel* model_;
    QTableView* table_;
    QLabel* summary_ = nullptr;
    QLabel* folder_ = nullptr;
    std::function<bool()> runGuard_;
    QPushButton* next_ = nullptr;
    QPushButton* run_ = nullptr;
    bool rowsMovable_ = false;
    int draggedRow_ = -1;
};

}  // namespace rivenor
