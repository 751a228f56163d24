#include "gui/preview/preview_window.h"

#include <QAction>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/widgets/design_fonts.h"
#include "gui/widgets/qt_strings.h"
#include "rename/rename_preview.h"
#include "rename/rename_run.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

const QColor kFailureBackground(255, 228, 225);
const QColor kFailureText(160, 0, 0);
const QColor kUnchangedText(110, 110, 110);

}  // namespace

PreviewModel::PreviewModel(RenameReport report, QObject* parent)
    : QAbstractTableModel(parent), report_(std::move(report)) {}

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
        case Qt::ToolTipRole:
            switch (index.column()) {
                case kOldName:
                    return DisplayName(target.OldName);
                case kNewName:
                    return DisplayName(target.NewName);
                default:
                    return ToQString(OutcomeText(target.Outcome));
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

PreviewWindow::PreviewWindow(const std::u16string& folder, RenameReport report, QWidget* parent)
    : QDialog(parent),
      model_(new PreviewModel(std::move(report), this)),
      table_(new QTableView(this)) {
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("変換のプレビュー"));
    setFont(DesignFont(DesignFontRole::Control));

    auto* folderLabel = new QLabel(QStringLiteral("フォルダ：") + DisplayName(folder), this);
    folderLabel->setObjectName(QStringLiteral("lblFolder"));
    folderLabel->setTextFormat(Qt::PlainText);

    table_->setObjectName(QStringLiteral("grdTargets"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    // Every row the same height and no column measured against its contents: opening a
    // list of any length touches only the rows on screen.
    QHeaderView* rows = table_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->resizeSection(PreviewModel::kOldName, 230);
    columns->resizeSection(PreviewModel::kNewName, 230);
    columns->setStretchLastSection(true);

    const RenameCounts& counts = model_->Report().Counts;
    auto* summary = new QLabel(ToQString(JoinLines(SummaryLines(counts)))
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                               this);
    summary->setObjectName(QStringLiteral("lblSummary"));
    summary->setTextFormat(Qt::PlainText);

    auto* run = new QPushButton(QStringLiteral("変換開始(&G)"), this);
    run->setObjectName(QStringLiteral("cmdRun"));
    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(run, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(run);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(760, 480);
}

PreviewCommand::PreviewCommand(RenameSource source, QAction* action, std::optional<RenameRule> rule)
    : QObject(source.window), source_(std::move(source)), action_(action), rule_(rule) {
    connect(action_, &QAction::triggered, this, [this] { Open(); });
    // The rename inputs are on the file-name page: the preview goes with it.
    if (auto* fileNamePage =
            source_.window->findChild<QRadioButton*>(QStringLiteral("Option1(0)"))) {
        action_->setEnabled(fileNamePage->isChecked());
        connect(fileNamePage, &QRadioButton::toggled, action_, &QAction::setEnabled);
    }
}

RenameOptions PreviewCommand::Inputs() const {
    RenameOptions options = source_.readInputs();
    if (rule_) options.Rule = *rule_;
    return options;
}

void PreviewCommand::Open() {
    RenameOptions options = Inputs();
    RenameReport report;
    const RunStatus status = PreviewRename(options, *source_.host, report);
    source_.writeBack(options);
    if (status != RunStatus::Done) return;

    PreviewWindow window(options.Folder, std::move(report), source_.window);
    // Modal: the inputs shown stay those of the window until the run takes them.
    if (window.exec() != QDialog::Accepted) return;
    if (!rule_) {
        source_.startRun();
        return;
    }
    // Command1 runs the chosen rule; this rule is run here, as Command1 would run it.
    RenameOptions run = Inputs();
    const RunStatus ran = RunRename(run, *source_.host);
    source_.writeBack(run);
    if (ran == RunStatus::Done) source_.refreshFiles();
}

}  // namespace rivenor
