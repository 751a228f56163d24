#include "gui/preview/preview_command.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "gui/widgets/window_jobs.h"
#include "rename/rename_run.h"
#include "settings/settings_store.h"

namespace rivenor {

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

PreviewCommand::PreviewCommand(RenameSource source, QAction* action, std::optional<RenameRule> rule,
                               CharForm conversion)
    : QObject(source.window),
      source_(std::move(source)),
      action_(action),
      rule_(rule),
      conversion_(conversion) {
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
    options.Conversion = conversion_;
    return options;
}

void PreviewCommand::Open() {
    // One preview at a time: it follows the inputs anyway. Another command's preview (a
    // conversion's, the rename rule's) gives way to this one once its own loop has ended.
    for (auto* shown : source_.window->findChildren<PreviewWindow*>()) {
        if (!shown->isVisible()) continue;
        if (shown == open_) {
            shown->raise();
            shown->activateWindow();
        } else {
            shown->reject();
            QTimer::singleShot(0, this, [this] { Open(); });
        }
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
                         settings.Current().Preview, preview.Refusal, preview.Note);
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
