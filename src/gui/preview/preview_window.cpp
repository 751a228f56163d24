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
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/screen_fit.h"
#include "rename/rename_preview.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

const QColor kFailureBackground(255, 228, 225);
const QColor kFailureText(160, 0, 0);
const QColor kUnchangedText(110, 110, 110);

}  // namespace

constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 480;
constexpr int kDefaultNameColumn = 230;

PreviewModel::PreviewModel(RenameReport report, QObject* parent)
    : QAbstractTableModel(parent), report_(std::move(report)) {
    for (std::size_t row = 0; row < report_.Targets.size(); ++row) {
        if (IsFailure(report_.Targets[row].Outcome)) failureRows_.push_back(static_cast<int>(row));
    }
}

void PreviewModel::SetReport(RenameReport report) {
    beginResetModel();
    report_ = std::move(report);
    failureRows_.clear();
    for (std::size_t row = 0; row < report_.Targets.size(); ++row) {
        if (IsFailure(report_.Targets[row].Outcome)) failureRows_.push_back(static_cast<int>(row));
    }
    endResetModel();
}

int PreviewModel::NextFailureRow(int row) const {
    if (failureRows_.empty()) return -1;
    const auto next = std::upper_bound(failureRows_.begin(), failureRows_.end(), row);
    return next != failureRows_.end() ? *next : failureRows_.front();
}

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
        case Qt::BackgroundRole:
            return failed ? QBrush(kFailureBackground) : QVariant();
        case Qt::ForegroundRole:
            if (failed && index.column() == kOutcome) return QBrush(kFailureText);
            if (target.Outcome == RenameOutcome::Unchanged && index.column() != kOldName) {
                return QBrush(kUnchangedText);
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

PreviewWindow::PreviewWindow(const std::u16string& folder, RenameReport report, QWidget* parent,
                             const PreviewLayout& layout, const std::u16string& refusal)
    : QDialog(parent),
      model_(new PreviewModel(std::move(report), this)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("変換のプレビュー"));
    setFont(DesignFont(DesignFontRole::Control));

    // A deep folder's path would make the window wider than any screen: it is shortened
    // in the middle, and shown whole in the tooltip.
    auto* folderLabel = new ElidedLabel(QStringLiteral("フォルダ：") + DisplayName(folder), this);
    folderLabel->setObjectName(QStringLiteral("lblFolder"));
    folder_ = folderLabel;

    table_->setObjectName(QStringLiteral("grdTargets"));
    table_->setFont(NameListFont());
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    // Every row the same height and no column measured against its contents: opening a
    // list of any length touches only the rows on screen.
    QHeaderView* rows = table_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    const auto width = [](std::int32_t kept) { return kept > 0 ? kept : kDefaultNameColumn; };
    columns->resizeSection(PreviewModel::kOldName, width(layout.OldNameWidth));
    columns->resizeSection(PreviewModel::kNewName, width(layout.NewNameWidth));
    columns->setStretchLastSection(true);

    summary_ = new QLabel(this);
    QLabel* summary = summary_;
    summary->setObjectName(QStringLiteral("lblSummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);

    next_ = new QPushButton(QStringLiteral("次の変換出来ない行へ(&N)"), this);
    QPushButton* next = next_;
    next->setObjectName(QStringLiteral("cmdNextFailure"));
    next->setToolTip(QStringLiteral("F8"));
    next->setAutoDefault(false);
    connect(next, &QPushButton::clicked, this, &PreviewWindow::GoToNextFailure);
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(nextKey, &QShortcut::activated, this, &PreviewWindow::GoToNextFailure);

    run_ = new QPushButton(QStringLiteral("変換開始(&G)"), this);
    QPushButton* run = run_;
    run->setObjectName(QStringLiteral("cmdRun"));
    ShowSummary(refusal);
    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(run, &QPushButton::clicked, this, [this] {
        if (!runGuard_ || runGuard_()) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(next);
    buttons->addStretch(1);
    buttons->addWidget(run);
    buttons->addWidget(close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(folderLabel);
    box->addWidget(table_, 1);
    box->addWidget(summary);
    box->addLayout(buttons);
    resize(layout.Width > 0 ? layout.Width : kDefaultWidth,
           layout.Height > 0 ? layout.Height : kDefaultHeight);
}

void PreviewWindow::ShowSummary(const std::u16string& refusal) {
    const PreviewCounts counts = CountOutcomes(model_->Report());
    // A run that will refuse before its first rename renames none of the rows.
    const std::u16string summaryText =
        refusal.empty() ? JoinLines(PreviewSummaryLines(counts)) : refusal;
    summary_->setText(ToQString(summaryText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QPalette palette = summary_->palette();
    palette.setColor(QPalette::WindowText,
                     refusal.empty() ? palette.color(QPalette::Text) : kFailureText);
    summary_->setPalette(palette);
    next_->setEnabled(counts.Failed > 0);
    run_->setEnabled(refusal.empty());
}

void PreviewWindow::SetRowsMovable(bool movable) {
    if (rowsMovable_ == movable) return;
    rowsMovable_ = movable;
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    table_->setToolTip(movable ? QStringLiteral("行はドラッグか Alt+↑／Alt+↓ で移せます。")
                               : QString());
}

bool PreviewWindow::MoveRow(int from, int to) {
    const int rows = model_->rowCount();
    if (from < 0 || to < 0 || from >= rows || to >= rows || from == to) return false;
    RenameReport report = model_->Report();
    TargetOutcome moved = std::move(report.Targets[static_cast<std::size_t>(from)]);
    report.Targets.erase(report.Targets.begin() + from);
    report.Targets.insert(report.Targets.begin() + to, std::move(moved));
    model_->SetReport(std::move(report));
    table_->setCurrentIndex(model_->index(to, PreviewModel::kOldName));
    emit rowMoved();
    return true;
}

void PreviewWindow::ShowReport(RenameReport report, const std::u16string& refusal) {
    const int current = table_->currentIndex().row();
    model_->SetReport(std::move(report));
    if (current >= 0 && current < model_->rowCount())
        table_->setCurrentIndex(model_->index(current, PreviewModel::kOldName));
    ShowSummary(refusal);
}

void PreviewWindow::SetFolder(const std::u16string& folder) {
    const QString text = QStringLiteral("フォルダ：") + DisplayName(folder);
    if (folder_->text() != text) folder_->setText(text);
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
    if (!rowsMovable_) return QDialog::eventFilter(watched, event);
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int row = table_->currentIndex().row();
            MoveRow(row, row + (key->key() == Qt::Key_Up ? -1 : 1));
            return true;
        }
    }
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                draggedRow_ = table_->rowAt(mouse->position().toPoint().y());
        } else if (event->type() == QEvent::MouseButtonRelease && draggedRow_ >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int from = draggedRow_;
            draggedRow_ = -1;
            if (MoveRow(from, table_->rowAt(mouse->position().toPoint().y()))) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

PreviewLayout PreviewWindow::Layout() const {
    const QHeaderView* columns = table_->horizontalHeader();
    return {width(), height(), columns->sectionSize(PreviewModel::kOldName),
            columns->sectionSize(PreviewModel::kNewName)};
}

void PreviewWindow::GoToNextFailure() {
    const int row = model_->NextFailureRow(table_->currentIndex().row());
    if (row < 0) return;
    const QModelIndex index = model_->index(row, PreviewModel::kOldName);
    table_->setCurrentIndex(index);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A size kept from a larger screen, or a parent near the screen's edge.
    KeepOnScreen(this);
}

}  // namespace rivenor
