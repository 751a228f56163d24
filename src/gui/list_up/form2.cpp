#include "gui/list_up/form2.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "common/strings.h"
#include "gui/widgets/control_values.h"
#include "gui/widgets/drop_line_edit.h"
#include "gui/widgets/qt_message_host.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/window_jobs.h"
#include "gui/widgets/window_layout.h"
#include "listup/list_up_checks.h"
#include "listup/name_list_writer.h"
#include "listup/path_expansion.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace rivenor {

namespace {

// Two-digit year, month and day of today, as the default file name carries them.
std::u16string TodayYyMmDd() {
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    return FormatZeroPadded(now.year % 100, 2) + FormatZeroPadded(now.month, 2) +
           FormatZeroPadded(now.day, 2);
}

}  // namespace

Form2::Form2(std::u16string defaultFolder, QWidget* owner, Form2Options options)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      folderPicker_(options.folderPicker ? std::move(options.folderPicker)
                                         : FolderPicker(BrowseForFolder)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("フォルダ／ファイル名 リストアップ"));
    ownHost_ = std::make_unique<QtMessageHost>(this);
    host_ = options.messageHost != nullptr ? options.messageHost : ownHost_.get();
    BuildControls();
    SizeToCaptionsAndTitle();

    connect(folderEdit_, &QLineEdit::textChanged, this, [this] { UpdateDefaultOutputName(); });
    connect(folderEdit_, &DropLineEdit::pathsDropped, this, &Form2::TakeDroppedFolder);
    connect(outputEdit_, &DropLineEdit::pathsDropped, this, &Form2::TakeDroppedOutputFile);
    for (QRadioButton* option : kindButtons_) {
        connect(option, &QRadioButton::clicked, this, &Form2::OnListKindClicked);
    }
    connect(browseButton_, &QPushButton::clicked, this, &Form2::ChooseTargetFolder);
    connect(startButton_, &QPushButton::clicked, this, &Form2::StartNameList);
    connect(returnAction_, &QAction::triggered, this, &QWidget::close);

    WatchKeys();
    CentreOnScreen(this);
    setWindowIcon(owner != nullptr ? owner->window()->windowIcon() : ProgramIcon());
    LoadDefaults(defaultFolder);
}

Form2::~Form2() = default;

MessageHost& Form2::Host() { return *host_; }

void Form2::LoadDefaults(const std::u16string& defaultFolder) {
    folderEdit_->setText(ToQString(defaultFolder));
    subfoldersBox_->setChecked(false);
    kindButtons_[0]->setChecked(true);
    attributeButtons_[2]->setChecked(true);
    outputEdit_->clear();
    UpdateDefaultOutputName();
}

// Keystrokes are seen before the controls get them: Esc closes the window wherever the
// focus is, and no control ever receives it.
void Form2::WatchKeys() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress) close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// While the writer runs, the window must outlive it: a close then waits for its end.
void Form2::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Form2::done(int result) {
    if (running_) return;
    QDialog::done(result);
}

void Form2::UpdateDefaultOutputName() {
    std::u16string name;
    if (kindButtons_[0]->isChecked()) {
        name = u"FD";
    } else if (kindButtons_[1]->isChecked()) {
        name = u"FL";
    }
    name += TodayYyMmDd() + u".txt";
    // Typed as it stands, unexpanded; one separator before the name (a lone one when empty).
    outputEdit_->setText(ToQString(JoinPath(ToU16(folderEdit_->text()), std::move(name))));
}

void Form2::OnListKindClicked() {
    if (!folderEdit_->text().isEmpty()) UpdateDefaultOutputName();
}

void Form2::TakeDroppedFolder(const std::vector<std::u16string>& paths) {
    if (!paths.empty()) folderEdit_->setText(ToQString(paths.front()));
}

void Form2::TakeDroppedOutputFile(const std::vector<std::u16string>& paths) {
    if (!paths.empty()) outputEdit_->setText(ToQString(paths.front()));
}

void Form2::ChooseTargetFolder() {
    const std::u16string typed = ToU16(folderEdit_->text());
    // An empty box names nothing, so the chooser opens on the working folder.
    const std::u16string initial =
        !typed.empty() && platform::PathExists(typed) ? typed : platform::CurrentFolder();
    const std::u16string chosen = folderPicker_(this, u"フォルダを指定してください。", initial);
    if (!chosen.empty()) folderEdit_->setText(ToQString(chosen));
}

// The controls as the writer takes them: no kind button checked lists folders, no filter
// button normal entries only, and a greyed Check1 walks the folder alone and leaves
// subfolders out of the header.
NameListRequest Form2::Request() const {
    NameListRequest request;
    request.OutputFile = ToU16(outputEdit_->text());
    request.TargetFolder = ToU16(folderEdit_->text());
    request.ListKind = !kindButtons_[0]->isChecked() && kindButtons_[1]->isChecked()
                           ? ListedKind::Files
                           : ListedKind::Folders;
    if (attributeButtons_[1]->isChecked() && !attributeButtons_[0]->isChecked()) {
        request.AttributeScope = AttributeFilter::HiddenToo;
    } else if (attributeButtons_[2]->isChecked() && !attributeButtons_[0]->isChecked()) {
        request.AttributeScope = AttributeFilter::All;
    }
    const int subfolders = CheckValue(subfoldersBox_);
    request.SubfolderMode = subfolders == 0   ? SubfolderScope::TopOnly
                            : subfolders == 1 ? SubfolderScope::Whole
                                              : SubfolderScope::Unstated;
    return request;
}

void Form2::StartNameList() {
    const NameListRequest request = Request();
    if (!CheckNameListInputs(request.TargetFolder, request.OutputFile, Host())) return;
    const int answer =
        Host().ShowMessage(Question(u"出力処理を開始しますか?", MessageIcon::Question));
    if (answer != kAnswerYes) return;
    RunWriter(request);
}

void Form2::RunWriter(const NameListRequest& request) {
    running_ = true;
    bool closeAfter = false;
    {
        // MNU_Return closes the window: during the run it stops it first, as a close does.
        WindowRun run(this, startButton_, {QStringLiteral("MNU_Return")});
        NameListJob(run, request, Host());
        closeAfter = run.CloseRequested();
    }
    running_ = false;
    if (closeAfter) close();
}

}  // namespace rivenor
