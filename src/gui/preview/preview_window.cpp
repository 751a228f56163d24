#include "gui/preview/preview_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/widgets/design_fonts.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/window_jobs.h"
#include "rename/rename_preview.h"
#include "rename/rename_run.h"
#include "rename/renames.h"
#include "settings/settings_store.h"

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

namespace {

// Keeps the first message of a dry run that follows the inputs, to show it in the window:
// no message box and no focus move while the user types.
class NotedHost : public MessageHost {
public:
    int ShowMessage(const MessageBoxRequest& request) override {
        if (first.empty()) first = request.text;
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
    std::u16string first;
};

// Ends the preview when the main window closes or is hidden: a run it would start has no
// window left to show it.
class EndsWithOwner : public QObject {
public:
    EndsWithOwner(QWidget* owner, QDialog* preview) : QObject(preview), preview_(preview) {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Minimised is hidden by the window system: the preview waits for it.
        if (event->type() == QEvent::Close ||
            (event->type() == QEvent::Hide && !event->spontaneous()))
            preview_->reject();
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* preview_;
};

bool TakesManualOrder(const RenameOptions& options) {
    return RuleTakesOrder(options.Rule) && options.SortOrder == TargetOrder::Manual;
}

}  // namespace

PreviewCommand::PreviewCommand(RenameSource source, QAction* action, std::optional<RenameRule> rule)
    : QObject(source.window), source_(std::move(source)), action_(action), rule_(rule) {
    connect(action_, &QAction::triggered, this, [this] { Open(); });
    // The rename inputs are on the file-name page: the preview goes with it.
    if (auto* fileNamePage =
            source_.window->findChild<QRadioButton*>(QStringLiteral("Option1(0)"))) {
        action_->setEnabled(fileNamePage->isChecked());
        connect(fileNamePage, &QRadioButton::toggled, action_, &QAction::setEnabled);
    }
    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    followTimer_->setInterval(kFollowDelayMs);
    WatchInputs();
}

void PreviewCommand::WatchInputs() {
    const auto changed = [this] {
        if (open_ != nullptr) followTimer_->start();
    };
    if (source_.page != nullptr) {
        for (auto* text : source_.page->findChildren<QLineEdit*>())
            connect(text, &QLineEdit::textChanged, this, changed);
        for (auto* button : source_.page->findChildren<QAbstractButton*>())
            connect(button, &QAbstractButton::toggled, this, changed);
        for (auto* list : source_.page->findChildren<QComboBox*>())
            connect(list, &QComboBox::currentIndexChanged, this, changed);
        for (auto* number : source_.page->findChildren<QSpinBox*>())
            connect(number, &QSpinBox::valueChanged, this, changed);
    }
    // File1 is read again for another folder or after a run; its selection is the targets.
    if (source_.files != nullptr) {
        connect(source_.files, &QAbstractItemModel::modelReset, this, [this, changed] {
            if (open_ != nullptr) open_->setProperty("relist", true);
            changed();
        });
    }
    if (source_.selection != nullptr)
        connect(source_.selection, &QItemSelectionModel::selectionChanged, this, changed);
}

RenameOptions PreviewCommand::Inputs() const {
    RenameOptions options = source_.readInputs();
    if (rule_) options.Rule = *rule_;
    return options;
}

void PreviewCommand::Open() {
    // One preview at a time: it follows the inputs anyway.
    for (auto* shown : source_.window->findChildren<PreviewWindow*>()) {
        if (!shown->isVisible()) continue;
        shown->raise();
        shown->activateWindow();
        return;
    }
    while (ShowAndRun() == RunStatus::Outdated) {
    }
}

void PreviewCommand::Follow(PreviewWindow& window, RenamePreview& shown, PreviewFolderLook& look) {
    followTimer_->stop();
    // File1 was read again: whatever changed in the folder is listed anew.
    if (window.property("relist").toBool()) {
        look.Forget();
        window.setProperty("relist", false);
    }
    RenameOptions options = Inputs();
    NotedHost noted;
    RenamePreview again;
    window.SetFolder(options.Folder);
    if (PreviewRename(options, noted, again, look) != RunStatus::Done) {
        // Nothing to run until the inputs are mended: the window says why.
        shown = {};
        window.ShowReport({}, noted.first.empty() ? u"変換出来ません。" : noted.first);
        return;
    }
    window.SetRowsMovable(!rule_ && TakesManualOrder(options) && source_.setManualOrder);
    shown.Targets = std::move(again.Targets);
    window.ShowReport(std::move(again.Report), again.Refusal);
}

RunStatus PreviewCommand::ShowAndRun() {
    RenameOptions options = Inputs();
    RenamePreview preview;
    PreviewFolderLook look;
    const RunStatus status = PreviewRename(options, *source_.host, preview, look);
    source_.writeBack(options);
    if (status != RunStatus::Done) return status;

    SettingsStore& settings = *source_.settings;
    PreviewWindow window(options.Folder, std::move(preview.Report), source_.window,
                         settings.Current().Preview, preview.Refusal);
    // Beside the main window, whose inputs it follows.
    window.setWindowModality(Qt::NonModal);
    new EndsWithOwner(source_.window, &window);
    // It goes with the file-name page, as its menu item does.
    if (auto* fileNamePage =
            source_.window->findChild<QRadioButton*>(QStringLiteral("Option1(0)"))) {
        connect(fileNamePage, &QRadioButton::toggled, &window, [&window](bool on) {
            if (!on) window.reject();
        });
    }
    // In manual order the rows the user moves are numbered as shown, and the run takes
    // them so: the dry run is made again for the new order, and its targets are the plan.
    window.SetRowsMovable(!rule_ && TakesManualOrder(options) && source_.setManualOrder);
    connect(&window, &PreviewWindow::rowMoved, &window, [&] {
        if (!source_.setManualOrder) return;
        source_.setManualOrder(window.ShownNames());
        Follow(window, preview, look);
    });
    const QMetaObject::Connection follow =
        connect(followTimer_, &QTimer::timeout, &window, [&] { Follow(window, preview, look); });
    // Inputs changed and not shown yet: the start button shows them first, and runs only
    // what the window shows.
    window.SetRunGuard([&] {
        if (!followTimer_->isActive()) return true;
        Follow(window, preview, look);
        return false;
    });
    open_ = &window;
    QEventLoop shown;
    connect(&window, &QDialog::finished, &shown, &QEventLoop::quit);
    window.show();
    // The inputs shown stay those of the window until the run takes them.
    shown.exec();
    open_ = nullptr;
    disconnect(follow);
    followTimer_->stop();
    const int chosen = window.result();
    settings.Edit().Preview = window.Layout();
    // Not worth a message of its own when it fails: the layout stays in the record, and
    // the save at shut-down tries again and reports what it could not keep.
    (void)settings.Save();
    if (chosen != QDialog::Accepted) return RunStatus::Declined;
    // The inputs as the run takes them now: those of the last rows shown.
    options = Inputs();
    RunStatus ran = RunStatus::Done;
    if (!rule_) {
        ran = source_.startRun(preview.Targets);
    } else {
        // Command1 runs the chosen rule; this rule is run here, as Command1 would run it.
        RenameOptions run = Inputs();
        {
            const std::unique_ptr<WindowRun> windowRun = source_.windowRun();
            ran =
                RunRenameJob(*windowRun, run, *source_.host, StartQuestion::Skip, &preview.Targets);
        }
        source_.writeBack(run);
        if (ran == RunStatus::Done) source_.refreshFiles();
    }
    // File1 shows the folder as the new preview finds it; a selection is kept, as it is
    // what the new preview renames.
    const bool anySelected = std::any_of(options.FileEntries.begin(), options.FileEntries.end(),
                                         [](const FileEntry& entry) { return entry.selected; });
    if (ran == RunStatus::Outdated && !anySelected) source_.refreshFiles();
    return ran;
}

}  // namespace rivenor
