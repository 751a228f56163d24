/*
 * Builds the numbering controls once, hidden, and then shows, greys or hides them as the rename
 * rule changes. Values travel three ways: from the settings into the controls, from the controls
 * back into the settings, and from the controls into the options of a run. The space the group
 * needs is worked out from the rule and kept, and a signal goes out only when it differs from
 * before. User edits are passed on through a second signal.
 */
#include "gui/main_window/numbering_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "gui/widgets/control_values.h"
#include "gui/widgets/window_layout.h"
#include "media/date_taken.h"

namespace rivenor {

namespace {

// Twips within the group; the page is 4335 wide.
constexpr int kGroupLeft = 120;
// 120 + 4095 = 4215, which leaves the same 120 twips free at the right of a page 4335 wide.
constexpr int kGroupWidth = 4095;
constexpr int kOrderRowHeight = 720;     // caption and the order's row
constexpr int kNumberRowsHeight = 1080;  // start, step and the check box
constexpr int kBottomMargin = 120;

// The order is stored as the item's data and read back from there, never from the row index. Where
// Taken is left out, Manual moves from row 5 to row 4 and still yields its own value.
struct OrderItem {
    const char16_t* caption;
    TargetOrder order;
};
// 撮影日時順 only where this build reads dates taken (not on Windows yet).
constexpr OrderItem kOrders[] = {
    {u"名前順", TargetOrder::Name},         {u"自然順", TargetOrder::Natural},
    {u"更新日時順", TargetOrder::Modified}, {u"サイズ順", TargetOrder::Size},
    {u"撮影日時順", TargetOrder::Taken},    {u"手動", TargetOrder::Manual},
};

QSpinBox* PlaceNumberBox(QWidget* parent, const char* name, const QRect& place, int smallest,
                         int largest) {
    auto* box = PlaceControl<QSpinBox>(parent, QLatin1String(name), place);
    // The range comes before any value is set: a spin box starts at 0 to 99 and would cut larger
    // numbers down to 99.
    box->setRange(smallest, largest);
    box->setGroupSeparatorShown(true);
    box->setAccelerated(true);
    return box;
}

}  // namespace

NumberingGroup::NumberingGroup(QWidget* page, const Twips& twips, int top)
    : QObject(page), twips_(twips) {
    const Twips& t = twips_;
    group_ = PlaceControl<QGroupBox>(
        page, QStringLiteral("NumberingGroup"),
        t.Rect(kGroupLeft, top, kGroupWidth, kOrderRowHeight + kNumberRowsHeight - 60));
    // Kept in pixels before the group is parked at 0 below; ShowFor moves it back here.
    top_ = group_->y();
    group_->setTitle(QStringLiteral("番号と順番"));
    auto* orderLabel = PlaceControl<QLabel>(group_, QStringLiteral("lblSortOrder"),
                                            t.Rect(120, 330, 900, 255), QStringLiteral("順番(&J)"));
    sortOrder_ =
        PlaceControl<QComboBox>(group_, QStringLiteral("SortOrder"), t.Rect(1080, 285, 1815, 315));
    for (const OrderItem& item : kOrders) {
        if (item.order == TargetOrder::Taken && !media::CanReadDateTaken()) continue;
        sortOrder_->addItem(QString::fromUtf16(item.caption), static_cast<int>(item.order));
    }
    orderLabel->setBuddy(sortOrder_);

    // Starts at 660 and is 1080 high, so it ends at 1740, exactly the height given to the group.
    // Change these heights together.
    numberRows_ =
        PlaceControl<QWidget>(group_, QStringLiteral("NumberRows"),
                              t.Rect(0, kOrderRowHeight - 60, kGroupWidth, kNumberRowsHeight));
    auto* startLabel =
        PlaceControl<QLabel>(numberRows_, QStringLiteral("lblStartNumber"),
                             t.Rect(120, 45, 900, 255), QStringLiteral("開始番号(&B)"));
    startNumber_ = PlaceNumberBox(numberRows_, "StartNumber", t.Rect(1080, 0, 1815, 315), 0,
                                  kLargestStartNumber);
    startLabel->setBuddy(startNumber_);
    auto* stepLabel = PlaceControl<QLabel>(numberRows_, QStringLiteral("lblNumberStep"),
                                           t.Rect(120, 405, 900, 255), QStringLiteral("増分(&Y)"));
    numberStep_ = PlaceNumberBox(numberRows_, "NumberStep", t.Rect(1080, 360, 1815, 315), 1,
                                 kLargestNumberStep);
    stepLabel->setBuddy(numberStep_);
    freeNamesFirst_ = PlaceControl<QCheckBox>(numberRows_, QStringLiteral("FreeNamesFirst"),
                                              t.Rect(120, 735, 3855, 255),
                                              QStringLiteral("対象同士の名前は空けてから付ける"));
    // The search is recursive, so it also reaches the labels inside numberRows_.
    for (QLabel* label : group_->findChildren<QLabel*>())
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Runs before the connections below, so filling in the defaults emits no changed().
    Apply(NumberingSettings{});
    group_->hide();
    group_->move(group_->x(), 0);

    connect(sortOrder_, &QComboBox::currentIndexChanged, this, &NumberingGroup::changed);
    connect(startNumber_, &QSpinBox::valueChanged, this, &NumberingGroup::changed);
    connect(numberStep_, &QSpinBox::valueChanged, this, &NumberingGroup::changed);
    connect(freeNamesFirst_, &QCheckBox::toggled, this, &NumberingGroup::changed);
}

// Disabling numberRows_ greys its child controls too, while their values stay. Going from Renumber
// to another rule that takes an order leaves the room equal, so roomChanged() is not emitted.
void NumberingGroup::ShowFor(RenameRule rule) {
    const bool shown = RuleTakesOrder(rule);
    // Rule 3 numbers nothing: its rows stay in sight, greyed, so the group keeps its shape.
    numberRows_->setEnabled(rule == RenameRule::Renumber);
    group_->setVisible(shown);
    // Hidden, it waits at the top of the page, so that no part of it lies outside.
    group_->move(group_->x(), shown ? top_ : 0);
    const int room = shown ? group_->height() + twips_(kBottomMargin) : 0;
    if (room == shownRoom_) return;
    // Stored before the signal, so a slot that calls Room() gets the new value.
    shownRoom_ = room;
    emit roomChanged();
}

int NumberingGroup::Room() const { return shownRoom_; }

// Reads the controls whether they are shown, greyed or hidden; the rule is not looked at here.
void NumberingGroup::FillOptions(RenameOptions& options) const {
    options.SortOrder = static_cast<TargetOrder>(sortOrder_->currentData().toInt());
    options.StartNumber = startNumber_->value();
    options.NumberStep = numberStep_->value();
    options.FreeNamesFirst = CheckValue(freeNamesFirst_) == 1;
}

void NumberingGroup::Apply(const NumberingSettings& settings) {
    // An order this build does not offer (dates taken without their reader) is the first.
    sortOrder_->setCurrentIndex(std::max(0, sortOrder_->findData(settings.SortOrder)));
    // The spin boxes clamp what they are given: a start of -5 becomes 0, a step of 0 becomes 1.
    startNumber_->setValue(settings.StartNumber);
    numberStep_->setValue(settings.NumberStep);
    SetCheckValue(freeNamesFirst_, settings.FreeNamesFirst == 1 ? 1 : 0);
}

// Stores what the controls hold, so a value that Apply clamped or replaced is stored in its
// changed form.
void NumberingGroup::Store(NumberingSettings& settings) const {
    settings.SortOrder = sortOrder_->currentData().toInt();
    settings.StartNumber = startNumber_->value();
    settings.NumberStep = numberStep_->value();
    settings.FreeNamesFirst = CheckValue(freeNamesFirst_);
}

}  // namespace rivenor
