/*
 * Lists the changes recorded for one folder, shows what the chosen one did, and takes changes back
 * to that point. Reload fills the list and changes_ in the same order, so a row number finds its
 * record. Choosing a row leads through Chosen to ShowDetails, which reads that change's journal
 * and sets the undo button. An undo runs as a job and is followed by a fresh Reload.
 * HistoryCommand opens the window modally, and its size goes back to the settings when it closes.
 */
#include "gui/preview/history_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/strings.h"
#include "gui/widgets/design_fonts.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/window_jobs.h"
#include "rename/rename_log.h"
#include "rename/rename_undo.h"
#include "timestamp/times_undo.h"

namespace rivenor {

namespace {

constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 480;
constexpr int kNumberRole = Qt::UserRole;

// Year 0 marks an unknown time and is caught before formatting, or the row would show a date of
// zeros.
QString WhenText(const platform::LocalDateTime& t) {
    if (t.year == 0) return QStringLiteral("不明");
    return ToQString(FormatZeroPadded(t.year, 4) + u"/" + FormatZeroPadded(t.month, 2) + u"/" +
                     FormatZeroPadded(t.day, 2) + u" " + FormatZeroPadded(t.hour, 2) + u":" +
                     FormatZeroPadded(t.minute, 2) + u":" + FormatZeroPadded(t.second, 2));
}

// There is no default case, so a compiler that checks switches can point out a state added later.
// A value outside the enum gives an empty cell.
QString StateText(platform::ChangeState state) {
    switch (state) {
        case platform::ChangeState::Done:
            return QStringLiteral("実行済み");
        case platform::ChangeState::Undone:
            return QStringLiteral("元に戻した");
        case platform::ChangeState::PartlyUndone:
            return QStringLiteral("一部元に戻した");
    }
    return {};
}

QString WhatText(const platform::Change& change) {
    if (!change.What.empty()) return ToQString(change.What);
    return change.Kind == platform::ChangeKind::Times ? QStringLiteral("タイムスタンプの変更")
                                                      : QStringLiteral("以前の変換");
}

}  // namespace

HistoryWindow::HistoryWindow(RenameSource source, QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      list_(new QTreeWidget(this)),
      details_(new QListView(this)),
      detailLines_(new QStringListModel(this)),
      undoTo_(new QPushButton(QStringLiteral("ここまで元に戻す(&B)"), this)) {
    setObjectName(QStringLiteral("FormHistory"));
    setWindowTitle(QStringLiteral("履歴"));
    setFont(DesignFont(DesignFontRole::Control));
    // Read through source_, since source has been moved from. The list, the journals and the undo
    // all use this one folder.
    folder_ = source_.folder();

    auto* folderLabel = new QLabel(QStringLiteral("フォルダ：") + DisplayName(folder_), this);
    folderLabel->setObjectName(QStringLiteral("lblHistoryFolder"));
    auto* listLabel = new QLabel(QStringLiteral("変更(&L)"), this);
    listLabel->setBuddy(list_);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setAccessibleName(QStringLiteral("変更"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("日時"), QStringLiteral("内容"), QStringLiteral("件数"),
                            QStringLiteral("状態")});
    // Otherwise the state column would stretch too and take spare width from the contents column.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });

    auto* detailsLabel = new QLabel(QStringLiteral("変更の内容(&D)"), this);
    detailsLabel->setBuddy(details_);
    details_->setObjectName(QStringLiteral("HistoryDetails"));
    details_->setAccessibleName(QStringLiteral("変更の内容"));
    // A list of uniform rows: tens of thousands of renames cost only the rows on screen.
    details_->setModel(detailLines_);
    details_->setUniformItemSizes(true);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->setFont(NameListFont());

    undoTo_->setObjectName(QStringLiteral("HistoryUndoTo"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the list
    // could then start the undo.
    undoTo_->setAutoDefault(false);
    connect(undoTo_, &QPushButton::clicked, this, &HistoryWindow::UndoBackToChosen);
    auto* close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("HistoryClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(undoTo_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* box = new QVBoxLayout(this);
    box->addWidget(folderLabel);
    box->addWidget(listLabel);
    box->addWidget(list_, 3);
    box->addWidget(detailsLabel);
    box->addWidget(details_, 2);
    box->addLayout(buttons);
    setTabOrder(list_, details_);
    setTabOrder(details_, undoTo_);
    setTabOrder(undoTo_, close);

    const HistorySettings& kept = source_.settings->Current().History;
    resize(kept.Width > 0 ? kept.Width : kDefaultWidth,
           kept.Height > 0 ? kept.Height : kDefaultHeight);
    Reload();
    list_->setFocus();
}

void HistoryWindow::Reload() {
    const std::vector<platform::Change> oldestFirst = platform::ReadChanges(folder_);
    // The history comes oldest first and is turned round: changes 1, 2, 3 become rows 3, 2, 1, so
    // choosing the second row hands number 2 to the undo.
    changes_.assign(oldestFirst.rbegin(), oldestFirst.rend());
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(changes_.size()));
    for (const platform::Change& change : changes_) {
        auto* item = new QTreeWidgetItem(
            {WhenText(change.When), WhatText(change),
             change.Objects < 0 ? QStringLiteral("－") : ToQString(FormatGrouped(change.Objects)),
             StateText(change.State)});
        item->setData(0, kNumberRole, QVariant::fromValue<qulonglong>(change.Number));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.push_back(item);
    }
    list_->addTopLevelItems(items);
    for (int column : {0, 2, 3}) list_->resizeColumnToContents(column);
    // The renames of a run of tens of thousands of files take a moment to read: the list
    // shows first, and they follow as soon as the window's events allow.
    {
        // Without the blocker, setting the current item would run ShowDetails at once and read the
        // journal before the list is painted.
        const QSignalBlocker quiet(list_);
        if (!items.empty()) list_->setCurrentItem(items.front());
    }
    // Details of an earlier choice must not stand beside the new list, and the undo stays off
    // until ShowDetails has looked at the chosen change's state.
    detailLines_->setStringList({});
    undoTo_->setEnabled(false);
    QTimer::singleShot(0, this, [this] { ShowDetails(); });
}

// Relies on the rows keeping the order of changes_, so sorting the list would pick the wrong
// record. The pointer leads into changes_ and must not be used after the next Reload; it is null
// when no row is chosen.
const platform::Change* HistoryWindow::Chosen() const {
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    return row >= 0 && row < static_cast<int>(changes_.size()) ? &changes_[row] : nullptr;
}

void HistoryWindow::ShowDetails() {
    const platform::Change* change = Chosen();
    // A partly undone change can still be taken back; with no row chosen or a fully undone change
    // the button is off.
    undoTo_->setEnabled(change != nullptr && change->State != platform::ChangeState::Undone);
    if (change == nullptr) {
        detailLines_->setStringList({QStringLiteral("このフォルダの変更の記録はありません。")});
        return;
    }
    // Only the chosen change's journal is read: opening the window reads the list alone.
    QStringList lines;
    if (change->Kind == platform::ChangeKind::Rename) {
        for (const auto& [from, to] : RenamesOfChange(folder_, change->Journal))
            lines.push_back(ToQString(RenameLine(from, to)));
    } else {
        for (const TimesChangeLine& line : TimesOfChange(folder_, change->Journal))
            lines.push_back(ToQString(TimesChangeLineText(line)));
    }
    if (lines.isEmpty()) lines.push_back(QStringLiteral("記録されたファイルはありません。"));
    detailLines_->setStringList(lines);
}

void HistoryWindow::UndoBackToChosen() {
    const platform::Change* change = Chosen();
    if (change == nullptr) return;
    const std::uint64_t number = change->Number;
    {
        // The inner block ends the run before the files and the history are read again. Both are
        // read whatever came of the job, so an undo stopped midway shows how far it got.
        WindowRun run(this, undoTo_);
        UndoBackToJob(run, folder_, number, *source_.host);
    }
    source_.refreshFiles();
    Reload();
}

// QDialog's reject, which the close button, Esc and the title bar lead to, ends here, so the size
// is taken while the window still has it.
void HistoryWindow::done(int result) {
    HistorySettings& kept = source_.settings->Edit().History;
    kept.Width = width();
    kept.Height = height();
    // Should it fail, the save at shut-down tries again and says so.
    (void)source_.settings->Save();
    QDialog::done(result);
}

// The base is set up before source_, so source.window is read before source is moved from.
HistoryCommand::HistoryCommand(RenameSource source, QAction* action)
    : QObject(source.window), source_(std::move(source)) {
    connect(action, &QAction::triggered, this, [this] { Open(); });
}

// exec returns only when the window has closed, so the window can live on the stack. Each opening
// is given source_ anew and reads the history afresh.
void HistoryCommand::Open() {
    HistoryWindow window(source_, source_.window);
    KeepOnScreen(&window);
    window.exec();
}

}  // namespace rivenor
