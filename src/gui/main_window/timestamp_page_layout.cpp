/*
 * Builds the timestamp page's controls, places them in twips and joins their signals to the page's
 * handlers. Paired controls share one index, 0 for the creation time and 1 for the update time,
 * and the history lists are taken in the same order. The constructor makes and connects the
 * controls; ticking the kinds and filling the history boxes are separate steps. The time source
 * row decides whether the picker controls can be used.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "gui/main_window/date_time_pickers.h"
#include "gui/main_window/time_source_row.h"
#include "gui/main_window/timestamp_commands.h"
#include "gui/main_window/timestamp_page.h"
#include "gui/widgets/window_layout.h"

namespace rivenor {

namespace {

QWidget* MakeHolder(QWidget* parent, const QString& name, const QRect& place) {
    auto* holder = PlaceControl<QWidget>(parent, name, place);
    holder->setAutoFillBackground(true);
    holder->setBackgroundRole(QPalette::Window);
    holder->setFocusPolicy(Qt::TabFocus);  // hands the focus on to its picker
    return holder;
}

}  // namespace

// The page widget is the QObject parent and so deletes this object. Build goes first, as Connect
// uses the pointers it sets.
TimestampPage::TimestampPage(QWidget& window, BrowserPanel& browser, MessageHost& host,
                             QWidget* page, const Twips& twips)
    : QObject(page), window_(window), browser_(browser), host_(host) {
    Build(page, twips);
    Connect();
}

void TimestampPage::Build(QWidget* page, const Twips& t) {
    static const char16_t* const kKinds[] = {u"作成日時", u"更新日時"};
    static const char16_t* const kCopies[] = {u"更新日時へ複写", u"作成日時へ複写"};
    for (int i = 0; i < 2; ++i) {
        // The pairs start at 360 and 1200. Copy button and history box sit 360 lower, at 720 and
        // 1560, so the second pair ends at 1875, clear of the buttons at 2160.
        const int y = 360 + 840 * i;  // the second pair sits 840 twips below the first
        kindBoxes_[i] =
            PlaceControl<QCheckBox>(page, IndexedName("Check2", i), t.Rect(120, y + 30, 1215, 255),
                                    QString::fromUtf16(kKinds[i]));
        dateHolders_[i] = MakeHolder(page, IndexedName("Picture1", i), t.Rect(1320, y, 1695, 315));
        timeHolders_[i] = MakeHolder(page, IndexedName("Picture2", i), t.Rect(3240, y, 975, 315));
        copyAcrossButtons_[i] = PlaceControl<QPushButton>(page, IndexedName("Command3", i),
                                                          t.Rect(120, y + 360, 1575, 315),
                                                          QString::fromUtf16(kCopies[i]));
        historyBoxes_[i] = PlaceControl<QComboBox>(page, IndexedName("Combo1", i),
                                                   t.Rect(1920, y + 360, 2295, 300));
    }
    folderBatchButton_ =
        PlaceControl<QPushButton>(page, QStringLiteral("Command2"), t.Rect(120, 2160, 2535, 375),
                                  QStringLiteral("日時の変更(&C)"));
    selectionButton_ =
        PlaceControl<QPushButton>(page, QStringLiteral("Command4"), t.Rect(3000, 2160, 1215, 375),
                                  QStringLiteral("個別変更(&I)"));
    foldersTooBox_ =
        PlaceControl<QCheckBox>(page, QStringLiteral("Check4"), t.Rect(120, 2760, 2055, 255),
                                QStringLiteral("フォルダの日時も変更"));
    subfoldersBox_ =
        PlaceControl<QCheckBox>(page, QStringLiteral("Check3"), t.Rect(2280, 2760, 1935, 255),
                                QStringLiteral("サブ フォルダも対象"));
    sourceRow_ = new TimeSourceRow(page, t);
}

int TimestampPage::FitHistoryBoxes() {
    int lacking = 0;
    // The boxes stand one above the other, so the larger lack counts, not the sum: 12 and 30 give
    // 30.
    for (QComboBox* box : historyBoxes_) lacking = std::max(lacking, FitHistoryBoxToText(box));
    return lacking;
}

void TimestampPage::Connect() {
    connect(folderBatchButton_, &QPushButton::clicked, this,
            [this] { StartFolderTimestampBatch(); });
    connect(selectionButton_, &QPushButton::clicked, this,
            [this] { StartSelectionTimestampBatch(); });
    for (int i = 0; i < 2; ++i) {
        connect(copyAcrossButtons_[i], &QPushButton::clicked, this,
                [this, i] { CopyPickedTimesAcross(i); });
        // Qt sends activated only for the user's choice, so filling the box or resetting its index
        // in code picks nothing.
        connect(historyBoxes_[i], &QComboBox::activated, this, [this, i] { PickHistoryEntry(i); });
    }
    connect(sourceRow_, &TimeSourceRow::sourceChanged, this, [this] { EnablePickersForSource(); });
}

// The kind boxes are left alone. Disabling a holder also disables the widgets inside it.
void TimestampPage::EnablePickersForSource() {
    const bool on = sourceRow_->UsesPickers();
    for (int i = 0; i < 2; ++i) {
        dateHolders_[i]->setEnabled(on);
        timeHolders_[i]->setEnabled(on);
        copyAcrossButtons_[i]->setEnabled(on);
        historyBoxes_[i]->setEnabled(on);
    }
}

void TimestampPage::CheckBothKinds() {
    kindBoxes_[0]->setChecked(true);
    kindBoxes_[1]->setChecked(true);
    // Must come after the checks above, as it may uncheck the creation box again.
    ApplyCreationTimeSupport(kindBoxes_[0]);
}

void TimestampPage::FillHistoryBoxes() {
    const HistoryList* lists[] = {&History.CreationHistory, &History.WriteHistory};
    for (int i = 0; i < 2; ++i) {
        historyBoxes_[i]->clear();
        for (const std::u16string& slot : *lists[i]) {
            // The first empty slot ends the list, so row n of the box is slot n.
            if (slot.empty()) break;
            historyBoxes_[i]->addItem(QString::fromStdU16String(slot));
        }
        // Qt selects the first item added to an empty box; -1 leaves it with no choice.
        historyBoxes_[i]->setCurrentIndex(-1);
    }
}

}  // namespace rivenor
