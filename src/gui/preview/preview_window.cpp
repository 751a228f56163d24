/*
 * Shows the expected outcome of a rename run as a table with a summary and a start button, and
 * lets rows be reordered where that is switched on. PreviewModel holds the report and answers the
 * table from it, PreviewDialog builds the controls around a PreviewRows, and PreviewWindow joins
 * the two. A new report must be in the model before ShowSummary is called, because the counts and
 * the next-failure button are read from the model. Replacing the report resets the model and drops
 * the table's current row, so MoveRow and ShowReport set it again.
 */
#include "gui/preview/preview_window.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/widgets/design_fonts.h"
#include "gui/widgets/palette_colours.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/screen_fit.h"
#include "rename/rename_preview.h"
#include "rename/renames.h"

namespace rivenor {

// Each of these replaces a kept value of 0 or less on its own, so a kept width can go with the
// default height.
constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 480;
constexpr int kDefaultNameColumn = 230;

// The binary search needs failureRows_ in ascending order. With failures in rows 2, 5 and 9, row 5
// gives 9, row 9 finds nothing later and wraps to 2, and -1 (no current row) gives 2.
int PreviewRows::NextFailureRow(int row) const {
    if (failureRows_.empty()) return -1;
    const auto next = std::upper_bound(failureRows_.begin(), failureRows_.end(), row);
    return next != failureRows_.end() ? *next : failureRows_.front();
}

void PreviewRows::SetColours(const RowColours& colours) {
    colours_ = colours;
    // An empty model has no valid corner indexes to report, so nothing is emitted for it.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

PreviewModel::PreviewModel(RenameReport report, QObject* parent) : PreviewRows(parent) {
    SetReport(std::move(report));
}

// The failure rows are rebuilt inside the reset, so a view that asks again at its end finds rows
// and failures of the same report. Going from the top down leaves them sorted, as NextFailureRow
// needs.
void PreviewModel::SetReport(RenameReport report) {
    beginResetModel();
    report_ = std::move(report);
    failureRows_.clear();
    for (std::size_t row = 0; row < report_.Targets.size(); ++row) {
        if (IsFailure(report_.Targets[row].Outcome)) failureRows_.push_back(static_cast<int>(row));
    }
    endResetModel();
}

// Qt passes a valid parent to ask for the children of a cell; a table has none, so the answer is
// 0.
int PreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.Targets.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TargetOutcome& target = report_.Targets[static_cast<std::size_t>(index.row())];
    const bool failed = IsFailure(target.Outcome);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const auto shown = role == Qt::ToolTipRole ? NameToolTip : DisplayName;
            switch (index.column()) {
                case kOldName:
                    return shown(target.OldName);
                case kNewName:
                    return shown(target.NewName);
                default:
                    return ToQString(PreviewOutcomeText(target));
            }
        }
        case Qt::AccessibleTextRole:
            // A screen reader names the column with the value.
            return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() +
                   QStringLiteral("：") + data(index, Qt::DisplayRole).toString();
        case Qt::AccessibleDescriptionRole:
            // And tells the whole row wherever the user is in it.
            return QStringLiteral("現在の名前：%1、新しい名前：%2、結果：%3")
                .arg(data(this->index(index.row(), kOldName), Qt::DisplayRole).toString(),
                     data(this->index(index.row(), kNewName), Qt::DisplayRole).toString(),
                     data(this->index(index.row(), kOutcome), Qt::DisplayRole).toString());
        case Qt::BackgroundRole:
            return failed ? QBrush(colours_.failureBackground) : QVariant();
        case Qt::ForegroundRole:
            if (failed && index.column() == kOutcome) return QBrush(colours_.failureText);
            // In an unchanged row the new name and the result are quietened, while the old name
            // keeps the normal colour.
            if (target.Outcome == RenameOutcome::Unchanged && index.column() != kOldName) {
                return QBrush(colours_.quietText);
            }
            return {};
        default:
            return {};
    }
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
        case kOldName:
            return QStringLiteral("現在の名前");
        case kNewName:
            return QStringLiteral("新しい名前");
        default:
            return QStringLiteral("結果");
    }
}

PreviewDialog::PreviewDialog(const PreviewTexts& texts, const std::u16string& folder,
                             PreviewRows* rows, const std::u16string& summary, bool refused,
                             QWidget* parent, const PreviewLayout& layout)
    : QDialog(parent), rows_(rows), table_(new QTableView(this)) {
    // The preview windows create their model without a parent; from here on the dialog owns it and
    // deletes it.
    rows_->setParent(this);
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);
    setFont(DesignFont(DesignFontRole::Control));

    // A deep folder's path would make the window wider than any screen: it is shortened
    // in the middle, and shown whole in the tooltip.
    auto* folderLabel = new ElidedLabel(QStringLiteral("フォルダ：") + DisplayName(folder), this);
    folderLabel->setObjectName(QStringLiteral("lblFolder"));
    folder_ = folderLabel;

    table_->setObjectName(QStringLiteral("grdTargets"));
    table_->setAccessibleName(texts.tableName);
    table_->setAccessibleDescription(texts.tableDescription);
    table_->setFont(NameListFont());
    table_->setModel(rows_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    // Every row the same height and no column measured against its contents: opening a
    // list of any length touches only the rows on screen.
    QHeaderView* rowHeader = table_->verticalHeader();
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    // The metrics are read after the list font is set, or the rows would be sized for another
    // font.
    rowHeader->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // A kept width of 0 becomes 230, one of 300 stays 300. The columns exist only once setModel
    // has run, so they cannot be sized earlier.
    const auto width = [](std::int32_t kept) { return kept > 0 ? kept : kDefaultNameColumn; };
    columns->resizeSection(0, width(layout.OldNameWidth));
    if (rows_->columnCount() > 2) columns->resizeSection(1, width(layout.NewNameWidth));
    columns->setStretchLastSection(true);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    // QLabel would otherwise detect text that looks like markup and render it as rich text.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);

    next_ = new QPushButton(texts.nextFailure, this);
    next_->setObjectName(QStringLiteral("cmdNextFailure"));
    next_->setToolTip(QStringLiteral("F8"));
    next_->setAutoDefault(false);
    connect(next_, &QPushButton::clicked, this, &PreviewDialog::GoToNextFailure);
    // The shortcut does not go through the button, so F8 also arrives while the button is
    // disabled; GoToNextFailure then finds no row and returns.
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(nextKey, &QShortcut::activated, this, &PreviewDialog::GoToNextFailure);

    run_ = new QPushButton(texts.start, this);
    run_->setObjectName(QStringLiteral("cmdRun"));
    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Enter closes the window unless the start button has the focus, so it does not start the run
    // by default.
    close->setDefault(true);
    // Without a guard the click accepts at once; a guard that returns false leaves the dialog
    // open.
    connect(run_, &QPushButton::clicked, this, [this] {
        if (!runGuard_ || runGuard_()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(next_);
    buttons->addStretch(1);
    buttons->addWidget(run_);
    buttons->addWidget(close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(folderLabel);
    box->addWidget(table_, 1);
    box->addWidget(summary_);
    box->addLayout(buttons);
    resize(layout.Width > 0 ? layout.Width : kDefaultWidth,
           layout.Height > 0 ? layout.Height : kDefaultHeight);
    ShowSummary(summary, refused);
    // Installed last, because a palette or style event of the table leads to UseThemeColours,
    // which needs summary_ to exist.
    table_->installEventFilter(this);
}

void PreviewDialog::ShowSummary(const std::u16string& summary, bool refused) {
    summary_->setText(ToQString(summary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Kept for UseThemeColours, which has to choose the summary's colour again whenever the theme
    // changes.
    refused_ = refused;
    next_->setEnabled(!rows_->FailureRows().empty());
    run_->setEnabled(!refused);
    UseThemeColours();
}

void PreviewDialog::UseThemeColours() {
    rows_->SetColours(RowColoursFor(table_->palette()));
    // The normal colour comes from the dialog and not from the summary label, whose own palette
    // may still hold the warning colour of an earlier refusal.
    const QPalette theme = palette();
    QPalette shown = summary_->palette();
    shown.setColor(QPalette::WindowText, refused_ ? WarningTextOn(theme.color(QPalette::Window),
                                                                  theme.color(QPalette::WindowText))
                                                  : theme.color(QPalette::WindowText));
    summary_->setPalette(shown);
}

bool PreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    // The theme changed while the preview is open.
    if (watched == table_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        UseThemeColours();
    return QDialog::eventFilter(watched, event);
}

void PreviewDialog::SetFolder(const std::u16string& folder) {
    const QString text = QStringLiteral("フォルダ：") + DisplayName(folder);
    if (folder_->text() != text) folder_->setText(text);
}

PreviewLayout PreviewDialog::Layout() const {
    const QHeaderView* columns = table_->horizontalHeader();
    return {width(), height(), columns->sectionSize(0), columns->sectionSize(1)};
}

void PreviewDialog::GoToNextFailure() {
    // With no current row the index is invalid and its row is -1, so the search begins at the top.
    const int row = rows_->NextFailureRow(table_->currentIndex().row());
    if (row < 0) return;
    const QModelIndex index = rows_->index(row, 0);
    table_->setCurrentIndex(index);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A size kept from a larger screen, or a parent near the screen's edge.
    KeepOnScreen(this);
}

// Creates the model before the base class is built: the private constructor has to hand the same
// pointer to PreviewDialog and to model_, and a base is initialised before the members.
PreviewWindow::PreviewWindow(const std::u16string& folder, RenameReport report, QWidget* parent,
                             const PreviewLayout& layout, const std::u16string& refusal,
                             const std::u16string& note)
    : PreviewWindow(folder, new PreviewModel(std::move(report), nullptr), parent, layout, refusal,
                    note) {}

PreviewWindow::PreviewWindow(const std::u16string& folder, PreviewModel* model, QWidget* parent,
                             const PreviewLayout& layout, const std::u16string& refusal,
                             const std::u16string& note)
    : PreviewDialog(
          {QStringLiteral("FormPreview"), QStringLiteral("変換のプレビュー"),
           QStringLiteral("変換開始(&G)"), QStringLiteral("次の変換出来ない行へ(&N)"),
           QStringLiteral("変換の対象"),
           QStringLiteral("1行に1件：現在の名前、新しい名前、結果。変換出来ない行は色が付きます")},
          folder, model, {}, !refusal.empty(), parent, layout),
      model_(model),
      note_(note) {
    // The base was given an empty summary because SummaryOf reads model_ and note_, which are set
    // only after the base. The real text is put in here.
    ShowSummary(SummaryOf(refusal), !refusal.empty());
}

// A run that will refuse before its first rename renames none of the rows.
std::u16string PreviewWindow::SummaryOf(const std::u16string& refusal) const {
    std::u16string text =
        refusal.empty() ? JoinLines(PreviewSummaryLines(CountOutcomes(model_->Report()))) : refusal;
    if (!note_.empty()) text += u"\r\n" + note_;
    return text;
}

void PreviewWindow::SetRowsMovable(bool movable) {
    if (rowsMovable_ == movable) return;
    rowsMovable_ = movable;
    // The filter stays installed when moving is switched off again; eventFilter then hands
    // everything on because rowsMovable_ is false. The table itself is already filtered by the
    // base constructor.
    Table()->viewport()->installEventFilter(this);
    Table()->setToolTip(movable ? QStringLiteral("行はドラッグか Alt+↑／Alt+↓ で移せます。")
                                : QString());
}

// `to` is the row's place in the finished list: in A B C D, moving 0 to 2 erases A, leaving B C D,
// and inserts it at 2, giving B C A D. The range check also turns away the -1 that comes from
// Alt+Up on the top row or from letting go below the last row.
bool PreviewWindow::MoveRow(int from, int to) {
    const int rows = model_->rowCount();
    if (from < 0 || to < 0 || from >= rows || to >= rows || from == to) return false;
    // Works on a copy, so that the model's own report changes only in SetReport, where views are
    // told and the failure rows rebuilt.
    RenameReport report = model_->Report();
    TargetOutcome moved = std::move(report.Targets[static_cast<std::size_t>(from)]);
    report.Targets.erase(report.Targets.begin() + from);
    report.Targets.insert(report.Targets.begin() + to, std::move(moved));
    model_->SetReport(std::move(report));
    // Making the moved row current lets repeated Alt+Down carry the same row further.
    Table()->setCurrentIndex(model_->index(to, PreviewModel::kOldName));
    // Emitted last, so that a listener already finds the new order in ShownNames.
    emit rowMoved();
    return true;
}

// The current row is kept by number, not by name: index 4 stays index 4 even if another target is
// there now, and with four rows or fewer none is restored.
void PreviewWindow::ShowReport(RenameReport report, const std::u16string& refusal) {
    const int current = Table()->currentIndex().row();
    model_->SetReport(std::move(report));
    if (current >= 0 && current < model_->rowCount())
        Table()->setCurrentIndex(model_->index(current, PreviewModel::kOldName));
    ShowSummary(SummaryOf(refusal), !refusal.empty());
}

std::vector<std::u16string> PreviewWindow::ShownNames() const {
    std::vector<std::u16string> names;
    names.reserve(model_->Report().Targets.size());
    for (const TargetOutcome& target : model_->Report().Targets) names.push_back(target.OldName);
    return names;
}

// Rows are moved by pressing on one and letting go over another, or by Alt+Up and
// Alt+Down on the current row.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!rowsMovable_) return PreviewDialog::eventFilter(watched, event);
    QTableView* table = Table();
    if (watched == table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int row = table->currentIndex().row();
            MoveRow(row, row + (key->key() == Qt::Key_Up ? -1 : 1));
            // Consumed even when the row could not move, so the table does not act on the key
            // itself at either end of the list.
            return true;
        }
    }
    // Mouse events of an item view arrive at its viewport, key events at the table. The press is
    // noted and still passed on, so selecting by click works; below the last row rowAt gives -1,
    // and the release then moves nothing.
    if (watched == table->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                draggedRow_ = table->rowAt(mouse->position().toPoint().y());
        } else if (event->type() == QEvent::MouseButtonRelease && draggedRow_ >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int from = draggedRow_;
            draggedRow_ = -1;
            // Letting go over the row that was pressed gives equal rows, so a plain click moves
            // nothing and its release goes on to the table.
            if (MoveRow(from, table->rowAt(mouse->position().toPoint().y()))) return true;
        }
    }
    return PreviewDialog::eventFilter(watched, event);
}

}  // namespace rivenor
