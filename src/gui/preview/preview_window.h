#pragma once
// The previews: a rename run's (menu item MNU_Preview) and, on the same dialog, a timestamp
// batch's. The rows in run order with what the run will do to each, failures highlighted,
// and what the run will do in all. Its start button runs what it shows, without asking
// again whether to start: the preview was that question. Its size and column widths are
// kept in the settings file.

#include <QAbstractTableModel>
#include <QDialog>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/palette_colours.h"
#include "rename/rename_plan.h"
#include "settings/settings.h"

class QLabel;
class QPushButton;
class QTableView;

namespace rivenor {

// The rows of a preview, which of them will fail, and the colours rows are marked with.
class PreviewRows : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The rows that will fail, in order.
    const std::vector<int>& FailureRows() const { return failureRows_; }
    // The first failing row after `row`, round to the first; -1 when none fails.
    int NextFailureRow(int row) const;
    // The colours of failing and unchanged rows, made from the table's palette.
    void SetColours(const RowColours& colours);

protected:
    std::vector<int> failureRows_;
    RowColours colours_;
};

// The rows of a dry run. Texts are made only for the rows on screen, so that tens of
// thousands of targets cost no more than a screenful.
class PreviewModel : public PreviewRows {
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

private:
    RenameReport report_;
};

// What a kind of preview calls itself: the window's object name and title, and the
// captions of its start and next-failure buttons.
struct PreviewTexts {
    QString objectName;
    QString title;
    QString start;
    QString nextFailure;
    // What a screen reader calls the table of rows, and how it reads them.
    QString tableName;
    QString tableDescription;
};

// A preview window: the folder, the rows in run order with failures highlighted, what the
// run will do (or why it will not start: `refused`), and its buttons cmdNextFailure (F8),
// cmdRun and cmdClose. Accepted when the user chose to start the run. `layout` gives the
// size and the widths of the first two columns kept from the last opening (0: defaults).
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(const PreviewTexts& texts, const std::u16string& folder, PreviewRows* rows,
                  const std::u16string& summary, bool refused, QWidget* parent,
                  const PreviewLayout& layout = {});

    QTableView* Table() const { return table_; }
    // The size and column widths as they are now, to keep for the next opening.
    PreviewLayout Layout() const;
    // Selects the next row that will fail and scrolls it into view (cmdNextFailure, F8).
    void GoToNextFailure();
    // The folder the rows are of, after the user opened another one.
    void SetFolder(const std::u16string& folder);
    // Asked before the start button accepts: false keeps the window open.
    void SetRunGuard(std::function<bool()> guard) { runGuard_ = std::move(guard); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // What the run will do in all, or why it will not start (`refused`); the buttons follow.
    void ShowSummary(const std::u16string& summary, bool refused);

private:
    void UseThemeColours();

    PreviewRows* rows_;
    QTableView* table_;
    QLabel* folder_ = nullptr;
    QLabel* summary_ = nullptr;
    std::function<bool()> runGuard_;
    QPushButton* next_ = nullptr;
    QPushButton* run_ = nullptr;
    bool refused_ = false;
};

// The preview of a rename run (FormPreview).
class PreviewWindow : public PreviewDialog {
    Q_OBJECT
public:
    // `note` is a line under the counts, whatever the rows.
    PreviewWindow(const std::u16string& folder, RenameReport report, QWidget* parent,
                  const PreviewLayout& layout = {}, const std::u16string& refusal = {},
                  const std::u16string& note = {});

    PreviewModel* Model() const { return model_; }
    // In manual order the user moves rows, by dragging or with Alt+Up and Alt+Down; the
    // rows are then numbered in the order shown.
    void SetRowsMovable(bool movable);
    // Moves row `from` to `to` and tells rowMoved; false when either is no row.
    bool MoveRow(int from, int to);
    // The report of a new dry run after a move; the summary follows it.
    void ShowReport(RenameReport report, const std::u16string& refusal);
    // The old names of the rows, top down.
    std::vector<std::u16string> ShownNames() const;

signals:
    // The user moved a row.
    void rowMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreviewWindow(const std::u16string& folder, PreviewModel* model, QWidget* parent,
                  const PreviewLayout& layout, const std::u16string& refusal,
                  const std::u16string& note);
    std::u16string SummaryOf(const std::u16string& refusal) const;

    PreviewModel* model_;
    std::u16string note_;
    bool rowsMovable_ = false;
    int draggedRow_ = -1;
};

}  // namespace rivenor
