#include "gui/main_window/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "gui/main_window/browser_growth.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/browser_paths.h"
#include "gui/main_window/command_line.h"
#include "gui/main_window/numbering_group.h"
#include "gui/main_window/preset_commands.h"
#include "gui/main_window/rename_panel.h"
#include "gui/main_window/timestamp_page.h"
#include "gui/preview/history_window.h"
#include "gui/preview/preview_command.h"
#include "gui/preview/preview_window.h"
#include "gui/preview/rename_source.h"
#include "gui/preview/undo_command.h"
#include "gui/widgets/accessible_texts.h"
#include "gui/widgets/control_values.h"
#include "gui/widgets/option_group.h"
#include "gui/widgets/press_keys.h"
#include "gui/widgets/qt_host.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/scrolling_client.h"
#include "gui/widgets/window_jobs.h"
#include "gui/widgets/window_layout.h"
#include "platform/change_history.h"
#include "platform/char_forms.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/process.h"

namespace rivenor {

namespace {

// The row of PresetList below the rename page's design controls; both pages and the
// window grow by it.

}  // namespace

Form1::Form1(Form1Options options) : options_(std::move(options)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ファイル名変更／タイムスタンプ変更"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(DesignFont(DesignFontRole::Window));
    ownHost_ = std::make_unique<QtHost>(this);
    const bool given = !options_.settingsPath.empty();
    settings_ = std::make_unique<SettingsStore>(
        SettingsPath(), given ? options_.fallbackSettingsPath : DefaultFallbackSettingsPath());
    BuildMenu();
    BuildWindow();
    // The rename preview and undo need the browser and the file-name page.
    new PreviewCommand(PreviewSource(), mnuPreview_);
    new UndoCommand(PreviewSource(), mnuUndo_);
    new UndoCommand(PreviewSource(), mnuRedo_, HistoryStep::Redo);
    new HistoryCommand(PreviewSource(), mnuHistory_);
    new PreviewCommand(PreviewSource(), mnuNormalize_, RenameRule::Normalize);
    for (const auto& [item, conversion] : conversionItems_) {
        new PreviewCommand(PreviewSource(), item, RenameRule::Convert, conversion);
    }
    presets_ = new PresetCommands(this, mnuTools_, *rename_, *settings_, Host());
    SetTabOrder();
    AddPressKeys();
    DescribeControlsForScreenReaders();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SaveOnce(); });
}

Form1::~Form1() = default;

void Form1::BuildMenu() {
    idmExit_ = menuBar()->addAction(QStringLiteral("終了(&X)"));
    idmExit_->setObjectName(QStringLiteral("IDM_Exit"));
    mnuListUp_ = menuBar()->addAction(QStringLiteral("リストアップ(&L)"));
    mnuListUp_->setObjectName(QStringLiteral("MNU_ListUp"));
    connect(idmExit_, &QAction::triggered, this, &QWidget::close);
    connect(mnuListUp_, &QAction::triggered, this, [this] { OnListUpClick(); });
    mnuPreview_ = menuBar()->addAction(QStringLiteral("プレビュー(&P)"));
    mnuPreview_->setObjectName(QStringLiteral("MNU_Preview"));
    // Commands beyond the original four items gather in one menu, so the bar keeps its width
    // however many of them there are.
    mnuTools_ = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
    mnuTools_->setObjectName(QStringLiteral("MNU_Tools"));
    mnuTools_->menuAction()->setObjectName(QStringLiteral("MNU_Tools"));
    mnuUndo_ = mnuTools_->addAction(QStringLiteral("元に戻す(&U)"));
    mnuUndo_->setObjectName(QStringLiteral("MNU_Undo"));
    mnuRedo_ = mnuTools_->addAction(QStringLiteral("やり直す(&R)"));
    mnuRedo_->setObjectName(QStringLiteral("MNU_Redo"));
    mnuHistory_ = mnuTools_->addAction(QStringLiteral("履歴(&H)"));
    mnuHistory_->setObjectName(QStringLiteral("MNU_History"));
    mnuNormalize_ = mnuTools_->addAction(QStringLiteral("名前の正規化(&N)"));
    mnuNormalize_->setObjectName(QStringLiteral("MNU_Normalize"));
    BuildConversionMenu();
}

// Each item opens the preview of its conversion first, as 名前の正規化 does.
void Form1::BuildConversionMenu() {
    QMenu* convert = mnuTools_->addMenu(QStringLiteral("文字種の変換"));
    convert->setObjectName(QStringLiteral("MNU_Convert"));
    convert->menuAction()->setObjectName(QStringLiteral("MNU_Convert"));
    static const struct {
        const char* objectName;
        const char16_t* caption;
        CharForm conversion;
    } kItems[] = {
        {"MNU_ConvertHalfWidth", u"英数字・記号を半角に", CharForm::HalfWidthAscii},
        {"MNU_ConvertFullWidthKana", u"半角カナを全角に", CharForm::FullWidthKana},
        {"MNU_ConvertKatakana", u"ひらがなをカタカナに", CharForm::HiraganaToKatakana},
        {"MNU_ConvertHiragana", u"カタカナをひらがなに", CharForm::KatakanaToHiragana},
        {"MNU_ConvertLower", u"小文字に", CharForm::Lower},
        {"MNU_ConvertUpper", u"大文字に", CharForm::Upper},
        {"MNU_ConvertExtensionLower", u"拡張子を小文字に", CharForm::LowerExtension},
        {"MNU_ConvertNfkc", u"互換文字を標準形に（NFKC）", CharForm::Nfkc},
        {"MNU_ConvertShiftJis", u"文字化けした名前を修復（Shift_JIS）", CharForm::ShiftJisRepair},
    };
    for (const auto& item : kItems) {
        // Names on Windows are UTF-16: none of them can be made of another code page's bytes.
        if (item.conversion == CharForm::ShiftJisRepair &&
            !platform::ConversionAvailable(platform::CharConversion::ShiftJisRepair)) {
            continue;
        }
        QAction* action = convert->addAction(QString::fromUtf16(item.caption));
        action->setObjectName(QString::fromLatin1(item.objectName));
        conversionItems_.emplace_back(action, item.conversion);
    }
}

// What the settings file asks of the history of changes; the store's defaults otherwise.
void Form1::ApplyHistoryLimits(const HistorySettings& history) {
    platform::ChangeLimits limits;
    if (history.MaxEntries > 0) limits.Changes = static_cast<std::size_t>(history.MaxEntries);
    if (history.MaxMegabytes > 0)
        limits.Bytes = static_cast<std::uint64_t>(history.MaxMegabytes) * 1024 * 1024;
    platform::SetChangeLimits(limits);
}

void Form1::BuildWindow() {
    const Twips twips = WindowTwips(this);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFont(DesignFont(DesignFontRole::Control));
    client_->resize(twips(4575), twips(6210 + RenamePanel::kExtraPageHeight));

    const std::vector<Volume> volumes = options_.volumes ? *options_.volumes : MountedVolumes();
    const std::u16string start =
        options_.startFolder.empty() ? platform::CurrentFolder() : options_.startFolder;
    browser_ = new BrowserPanel(client_, twips, volumes, start);
    connect(browser_, &BrowserPanel::folderRefused, this, [this](const std::u16string& message) {
        Host().ShowMessage(Notice(message, MessageIcon::Error));
    });
    if (!options_.startFiles.empty()) browser_->DropOnFileList(options_.startFiles);

    static const char16_t* const kModes[] = {u"ファイル名変更", u"タイムスタンプ変更"};
    for (int i = 0; i < 2; ++i) {
        modeButtons_[i] = PlaceControl<QRadioButton>(
            client_, IndexedName("Option1", i), twips.Rect(i == 0 ? 240 : 2160, 2520, 1935, 255),
            QString::fromUtf16(kModes[i]));
        connect(modeButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on) return;
            pageFromCommandLine_ = false;
            SwitchMode(i);
        });
    }
    GroupButtons(this, modeButtons_);
    for (int i = 0; i < 2; ++i) {
        pages_[i] =
            PlaceControl<QFrame>(client_, IndexedName("Frame1", i),
                                 twips.Rect(120, 2760, 4335, 3255 + RenamePanel::kExtraPageHeight));
        pages_[i]->setFrameStyle(QFrame::Box | QFrame::Sunken);
        pages_[i]->setAutoFillBackground(true);  // the page in front hides the other
    }
    rename_ = new RenamePanel(pages_[0], twips);
    timestamp_ = new TimestampPage(*this, *browser_, Host(), pages_[1], twips);
    connect(rename_->RenameButton(), &QPushButton::clicked, this,
            [this] { StartRename(StartQuestion::Ask); });
    FitCaptions(client_);
    // A font wider than the design's may need a wider page to show a whole date-time in
    // the history boxes: the window grows for it, and File1 takes the room above.
    if (const int lacking = timestamp_->FitHistoryBoxes(); lacking > 0) {
        WidenBy(lacking, {client_, pages_[0], pages_[1], browser_->FileView()});
        timestamp_->FitHistoryBoxes();
    }
    growth_ = new BrowserGrowth(client_);
    // The window may grow, never shrink below its design, unless the screen is smaller.
    client_->setMinimumSize(growth_->DesignSize());
    scroll_ = new ScrollingClient(client_, this);
    setCentralWidget(scroll_);
    connect(rename_->Numbering(), &NumberingGroup::roomChanged, this,
            [this] { MakeNumberingRoom(); });
}

void Form1::FitClientToScreen() {
    const QSize room = RoomOnScreen(this) - QSize(0, menuBar()->sizeHint().height());
    scroll_->FitInto(room);
}

void Form1::MakeNumberingRoom() {
    if (growth_ == nullptr) return;
    const int room = Mode() == 0 ? rename_->Numbering()->Room() : 0;
    const int change = room - growth_->ExtraRoom();
    if (change == 0) return;
    const int heightBefore = height();
    growth_->SetExtraRoom(room, {pages_[0], pages_[1]});
    client_->setMinimumSize(growth_->DesignSize());
    FitClientToScreen();
    // The window keeps its width and whatever height the user gave it beyond the design;
    // its layout learns the new smallest size first (growing the window to it), or a
    // smaller window would be refused. On a screen too small for it the client scrolls.
    if (layout() != nullptr) layout()->activate();
    resize(width(),
           std::min(heightBefore + change, std::max(heightBefore, RoomOnScreen(this).height())));
}

// The pages, the rules and the check boxes have design captions without access keys.
void Form1::AddPressKeys() {
    static const struct {
        const char* control;
        QKeyCombination keys;
    } kKeys[] = {
        {"Option1(0)", Qt::CTRL | Qt::Key_1}, {"Option1(1)", Qt::CTRL | Qt::Key_2},
        {"Option2(0)", Qt::ALT | Qt::Key_1},  {"Option2(1)", Qt::ALT | Qt::Key_2},
        {"Option2(2)", Qt::ALT | Qt::Key_3},  {"Option2(3)", Qt::ALT | Qt::Key_4},
        {"Option2(4)", Qt::ALT | Qt::Key_5},  {"Check1", Qt::ALT | Qt::Key_H},
        {"Check5", Qt::ALT | Qt::Key_O},      {"chkLock", Qt::ALT | Qt::Key_K},
        {"Check2(0)", Qt::ALT | Qt::Key_E},   {"Check2(1)", Qt::ALT | Qt::Key_W},
        {"Check4", Qt::ALT | Qt::Key_D},      {"Check3", Qt::ALT | Qt::Key_S},
    };
    for (const auto& key : kKeys) {
        if (auto* button = client_->findChild<QAbstractButton*>(QLatin1String(key.control)))
            AddPressKey(button, QKeySequence(key.keys));
    }
}

void Form1::SetTabOrder() {
    static const char* const kOrder[] = {
        "Drive1",     "Dir1",       "File1",       "Option1(0)",  "Option1(1)",  "Option2(0)",
        "Option2(1)", "Option2(2)", "Option2(3)",  "Option2(4)",  "Option3(0)",  "Option3(1)",
        "Text5",      "Text1",      "Text3",       "Option4(0)",  "Option4(1)",  "Text2",
        "Option5(0)", "Option5(1)", "Text4",       "Option6(0)",  "Option6(1)",  "Check1",
        "Command1",   "Check5",     "Check2(0)",   "Picture1(0)", "Picture2(0)", "Command3(0)",
        "Combo1(0)",  "Check2(1)",  "Picture1(1)", "Picture2(1)", "Command3(1)", "Combo1(1)",
        "Command2",   "Command4",   "Check4",      "Check3",      "chkLock"};
    QWidget* previous = nullptr;
    for (const char* name : kOrder) {
        QWidget* control = client_->findChild<QWidget*>(QLatin1String(name));
        if (control == nullptr) continue;
        if (previous != nullptr) setTabOrder(previous, control);
        previous = control;
    }
    // The find options come after the rule's last input, before the start button.
    setTabOrder(rename_->IncludeDelimiterBox(), rename_->UseRegexBox());
    setTabOrder(rename_->UseRegexBox(), rename_->IgnoreCharFormsBox());
}

void Form1::Start() {
    Load();
    show();
    browser_->FolderView()->setFocus();
    if (!options_.startNotice.empty())
        Host().ShowMessage(Notice(options_.startNotice, MessageIcon::Warning));
    if (options_.openListUpAtStart) {
        QTimer::singleShot(0, this, [this] { OnListUpClick(); });
    }
}

void Form1::Load() {
    FitClientToScreen();
    CentreOnScreen(this);
    settings_->Load();
    ApplySavedSize(settings_->Loaded().WindowSize);
    ApplyHistoryLimits(settings_->Loaded().History);

    const int platformId = options_.platformId ? *options_.platformId : platform::GetPlatformId();
    folderOpenFlag_ = platformId < 2 ? 0 : platform::kOpenFolderFlag;
    timestamp_->SetFolderOpenFlag(folderOpenFlag_);
    timestamp_->FoldersTooBox()->setVisible(platformId >= 2);

    ApplySettings(settings_->Loaded());
    if (options_.startOnTimestampPage) {
        modeButtons_[1]->setChecked(true);
        pageFromCommandLine_ = true;
    }

    rename_->EmptyTexts();
    rename_->SetDefaults();

    timestamp_->CreatePickers();
    timestamp_->CheckBothKinds();
    timestamp_->FillHistoryBoxes();
    NameMenus(this);  // menus filled while loading, too
    loaded_ = true;
}

void Form1::ApplySettings(const Settings& settings) {
    timestamp_->History.CreationHistory = settings.CreationHistory;
    timestamp_->History.WriteHistory = settings.WriteHistory;
    modeButtons_[settings.Switch == 1 ? 1 : 0]->setChecked(true);
    SetCheckValue(timestamp_->SubfoldersBox(), settings.SubFolder);
    SetCheckValue(timestamp_->FoldersTooBox(), settings.Folder_Change);
    SetCheckValue(rename_->LogOutputBox(), settings.Log_Output);
    rename_->Numbering()->Apply(settings.Numbering);
    SetCheckValue(rename_->UseRegexBox(), settings.UseRegex);
    SetCheckValue(rename_->IgnoreCharFormsBox(), settings.IgnoreCharForms);
    presets_->Refresh();
}

void Form1::StoreSettings(Settings& current) const {
    current.CreationHistory = timestamp_->History.CreationHistory;
    current.WriteHistory = timestamp_->History.WriteHistory;
    // A page chosen on the command line is for this start only.
    current.Switch =
        pageFromCommandLine_ ? settings_->Loaded().Switch : static_cast<std::int16_t>(Mode());
    current.SubFolder = CheckValue(timestamp_->SubfoldersBox());
    current.Folder_Change = CheckValue(timestamp_->FoldersTooBox());
    current.Log_Output = CheckValue(rename_->LogOutputBox());
    rename_->Numbering()->Store(current.Numbering);
    current.UseRegex = CheckValue(rename_->UseRegexBox());
    current.IgnoreCharForms = CheckValue(rename_->IgnoreCharFormsBox());
    current.WindowSize = CurrentSize();
}

int Form1::Mode() const {
    if (modeButtons_[0]->isChecked()) return 0;
    return modeButtons_[1]->isChecked() ? 1 : 0;
}

void Form1::SwitchMode(int index) {
    pages_[index]->raise();
    pages_[index]->setEnabled(true);
    pages_[1 - index]->setEnabled(false);
    MakeNumberingRoom();
}

void Form1::OnListUpClick() {
    if (options_.openListUp) options_.openListUp(browser_->Folder(), this);
}

RenameHost& Form1::Host() const {
    return options_.renameHost != nullptr ? *options_.renameHost : *ownHost_;
}

RenameOptions Form1::RenameInputs() const {
    RenameOptions options;
    options.Folder = WithTrailingSeparator(browser_->Folder());
    options.FileEntries = browser_->FileEntries();
    rename_->FillOptions(options);
    options.ManualOrder = manualOrder_;
    return options;
}

RenameSource Form1::PreviewSource() {
    RenameSource source;
    source.window = this;
    source.host = &Host();
    source.folder = [this] { return WithTrailingSeparator(browser_->Folder()); };
    source.readInputs = [this] { return RenameInputs(); };
    source.writeBack = [this](const RenameOptions& options) { rename_->WriteBack(options); };
    source.startRun = [this](const ShownTargets& shown) {
        return StartRename(StartQuestion::Skip, &shown);
    };
    source.setManualOrder = [this](std::vector<std::u16string> names) {
        manualOrder_ = std::move(names);
    };
    source.settings = settings_.get();
    source.files = browser_->FileView()->model();
    source.selection = browser_->FileView()->selectionModel();
    source.page = pages_[0];
    source.refreshFiles = [this] { browser_->FileView()->Refresh(); };
    source.windowRun = [this] { return StartWindowRun(); };
    return source;
}

std::u16string Form1::SettingsPath() const {
    return options_.settingsPath.empty() ? DefaultSettingsPath() : options_.settingsPath;
}

// The 中止 button stands over the start button of the page shown; 終了 stays on, to stop
// the run and close the window.
std::unique_ptr<WindowRun> Form1::StartWindowRun() {
    QWidget* start = Mode() == 1 ? static_cast<QWidget*>(timestamp_->FolderBatchButton())
                                 : static_cast<QWidget*>(rename_->RenameButton());
    return std::make_unique<WindowRun>(this, start, QStringList{QStringLiteral("IDM_Exit")});
}

RunStatus Form1::StartRename(StartQuestion start, const ShownTargets* shown) {
    RenameOptions options = RenameInputs();
    RunStatus status = RunStatus::Failed;
    bool stopped = false;
    bool closeAfter = false;
    {
        const std::unique_ptr<WindowRun> run = StartWindowRun();
        status = RunRenameJob(*run, options, Host(), start, shown);
        stopped = run->StopRequested();
        closeAfter = run->CloseRequested();
    }
    rename_->WriteBack(options);
    if (status == RunStatus::Failed) browser_->ShowNearestReadableFolder();
    // A run the user stopped renamed some files: File1 shows them.
    if (status == RunStatus::Stopped && stopped) browser_->FileView()->Refresh();
    if (closeAfter) {
        close();
        return status;
    }
    if (status != RunStatus::Done) return status;

    browser_->FileView()->Refresh();
    if (CheckValue(rename_->ChkLock()) != 1) return status;
    // Back into the rule's text box for the next run, caret at the end. Only a box that
    // is really shown can take the focus (Text4 sits on a panel that may be hidden).
    for (const int number : {1, 4}) {
        QLineEdit* text = rename_->Text(number);
        if (!text->isVisibleTo(this)) continue;
        text->setFocus(Qt::OtherFocusReason);
        text->deselect();
        text->setCursorPosition(static_cast<int>(text->text().size()));
        break;
    }
    return status;
}

void Form1::closeEvent(QCloseEvent* event) {
    timestamp_->DestroyPickers();
    SaveOnce();
    event->accept();
}

void Form1::SaveOnce() {
    if (!loaded_ || saved_) return;
    saved_ = true;
    StoreSettings(settings_->Edit());
    // Everything goes in one replacement, to the fallback file when the settings file
    // cannot take it.
    const SettingsSave save = settings_->SaveOrFallBack();
    // The user must learn that this run's changes were not kept where they will be read.
    if (const std::u16string message = SettingsSaveMessage(save); !message.empty()) {
        Host().ShowMessage(
            Notice(message, save.savedPath.empty() ? MessageIcon::Error : MessageIcon::Warning));
    }
}

// The saved size, within the screen's free area and never below the smallest size,
// centred on the screen.
void Form1::ApplySavedSize(const MainWindowSize& saved) {
    if (!saved.Saved()) return;
    const qreal dpi = WindowTwips(this).dpi();
    QSize client(static_cast<int>(std::lround(saved.Width * dpi / 1440.0)),
                 static_cast<int>(std::lround(saved.Height * dpi / 1440.0)));
    // Called right after the window was sized to its contents: the client is at its
    // smallest then, and the rest of the window is the menu bar.
    const QSize aroundClient = size() - scroll_->minimumSize();
    // The title bar and borders are known only once the window is shown; until then
    // room is left for a usual frame.
    const QSize frame = frameGeometry().size() - size() == QSize(0, 0)
                            ? QSize(2 * 8, 8 + 40)
                            : frameGeometry().size() - size();
    const QScreen* where = screen();
    const QRect area = where != nullptr ? where->availableGeometry() : QRect();
    if (where != nullptr) client = client.boundedTo(area.size() - aroundClient - frame);
    resize(client.expandedTo(scroll_->minimumSize()) + aroundClient);
    if (where != nullptr) {
        move(area.x() + (area.width() - width() - frame.width()) / 2,
             area.y() + (area.height() - height() - frame.height()) / 2);
    }
}

MainWindowSize Form1::CurrentSize() const {
    const Twips twips = WindowTwips(this);
    const auto toTwips = [&](int pixels) {
        return static_cast<std::int32_t>(std::lround(pixels * 1440.0 / twips.dpi()));
    };
    const MainWindowSize current{toTwips(client_->width()), toTwips(client_->height())};
    // A window never shown, or at its first size, has no size of its own to keep.
    const MainWindowSize& loaded = settings_->Loaded().WindowSize;
    if (!client_->isVisible()) return loaded;
    if (!loaded.Saved() && client_->size() == client_->minimumSize()) return loaded;
    return current;
}

QStringList Form1::SaveScreenshots(const QString& prefix) {
    QStringList written;
    const int original = Mode();
    const bool fromCommandLine = pageFromCommandLine_;
    for (int i = 0; i < 2; ++i) {
        modeButtons_[i]->setChecked(true);
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1-page%2.png").arg(prefix).arg(i);
        if (grab().save(file, "PNG")) written << file;
    }
    modeButtons_[original]->setChecked(true);
    pageFromCommandLine_ = fromCommandLine;
    return written;
}

}  // namespace rivenor
