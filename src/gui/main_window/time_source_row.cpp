/*
 * Builds the row that chooses where new times come from and turns the choice into request fields.
 * Each drop-down item carries its TimeSource as data, and Source() reads it back, so the visible
 * fields, the checks and the request follow that one value. A change of item switches the fields
 * first and then emits sourceChanged. CheckInputs has to run before FillRequest, which reports no
 * errors itself.
 */
#include "gui/main_window/time_source_row.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "common/message_box.h"
#include "gui/widgets/drop_line_edit.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/window_layout.h"

namespace rivenor {

namespace {

constexpr char16_t kShiftUnreadable[] =
    u"ずらす時間は ±[日 ]時:分:秒 の形で入力して下さい。（例: -01:00:00、+2 00:00:00）";
constexpr char16_t kNoReferenceFile[] = u"基準ファイルを指定して下さい。";

struct SourceItem {
    TimeSource source;
    const char16_t* caption;
};
// The order here is the order in the drop-down.
constexpr SourceItem kSources[] = {
    {TimeSource::Picked, u"指定した日時"},       {TimeSource::DateTaken, u"撮影日時"},
    {TimeSource::NameDate, u"ファイル名の日付"}, {TimeSource::ReferenceFile, u"基準ファイルの日時"},
    {TimeSource::Shift, u"日時をずらす"},
};

}  // namespace

TimeSourceRow::TimeSourceRow(QWidget* page, const Twips& t) : QObject(page) {
    // The design leaves the top of the page free above the first picker pair.
    sourceBox_ =
        PlaceControl<QComboBox>(page, QStringLiteral("TimeSource"), t.Rect(120, 30, 2055, 300));
    for (const SourceItem& item : kSources) {
        // The Windows build has no metadata reader: the item is left out there.
        if (!TimeSourceAvailable(item.source)) continue;
        // The source travels as item data because the position is no guide: a skipped item moves
        // up those after it.
        sourceBox_->addItem(ToQString(item.caption), static_cast<int>(item.source));
    }
    sourceBox_->setAccessibleName(QStringLiteral("日時の取得元"));
    shiftField_ =
        PlaceControl<QLineEdit>(page, QStringLiteral("TimeShift"), t.Rect(2280, 30, 1935, 300));
    shiftField_->setPlaceholderText(QStringLiteral("±[日 ]00:00:00"));
    shiftField_->setToolTip(QStringLiteral("例: -01:00:00（1時間戻す）、+2 00:00:00（2日進める）"));
    shiftField_->setAccessibleName(QStringLiteral("ずらす時間"));
    // Shares its left edge, 2280 twips, with the shift field; ShowFieldsOfSource shows at most one
    // of them.
    referenceField_ = PlaceControl<DropLineEdit>(page, QStringLiteral("ReferenceFile"),
                                                 t.Rect(2280, 30, 1455, 300));
    referenceField_->setPlaceholderText(QStringLiteral("基準ファイル"));
    referenceField_->setToolTip(QStringLiteral("日時を写すファイル（ここへドロップも出来ます）"));
    referenceField_->setAccessibleName(QStringLiteral("基準ファイル"));
    referenceButton_ =
        PlaceControl<QPushButton>(page, QStringLiteral("ReferenceBrowse"),
                                  t.Rect(3780, 30, 435, 300), QStringLiteral("参照..."));
    referenceButton_->setAccessibleName(QStringLiteral("基準ファイルの参照"));
    connect(referenceField_, &DropLineEdit::pathsDropped, this,
            [this](const std::vector<std::u16string>& paths) {
                if (!paths.empty()) referenceField_->setText(ToQString(paths.front()));
            });
    connect(referenceButton_, &QPushButton::clicked, this, [this] { ChooseReferenceFile(); });
    // Connected after the items are in: the first addItem makes its item current, which would
    // otherwise emit sourceChanged during construction. The direct call below sets the fields for
    // that first item instead.
    connect(sourceBox_, &QComboBox::currentIndexChanged, this, [this] {
        ShowFieldsOfSource();
        emit sourceChanged();
    });
    ShowFieldsOfSource();
}

TimeSource TimeSourceRow::Source() const {
    return static_cast<TimeSource>(sourceBox_->currentData().toInt());
}

bool TimeSourceRow::UsesPickers() const {
    return Source() == TimeSource::Picked || Source() == TimeSource::NameDate;
}

QLineEdit* TimeSourceRow::ReferenceField() const { return referenceField_; }

void TimeSourceRow::ShowFieldsOfSource() {
    shiftField_->setVisible(Source() == TimeSource::Shift);
    referenceField_->setVisible(Source() == TimeSource::ReferenceFile);
    referenceButton_->setVisible(Source() == TimeSource::ReferenceFile);
}

void TimeSourceRow::ChooseReferenceFile() {
    // The dialog opens at the path already in the field; cancelling gives an empty string, which
    // leaves that path alone.
    const QString chosen = QFileDialog::getOpenFileName(
        sourceBox_->window(), QStringLiteral("基準ファイルの選択"), referenceField_->text());
    if (!chosen.isEmpty()) referenceField_->setText(QDir::toNativeSeparators(chosen));
}

bool TimeSourceRow::CheckInputs(MessageHost& host) const {
    if (Source() == TimeSource::Shift && !ParseTimeShift(ToU16(shiftField_->text()))) {
        host.ShowMessage(Notice(kShiftUnreadable, MessageIcon::Error));
        shiftField_->setFocus();
        shiftField_->selectAll();
        return false;
    }
    // Only a missing name is refused; whether the file exists or can be read is not tested here.
    if (Source() == TimeSource::ReferenceFile && referenceField_->text().trimmed().isEmpty()) {
        host.ShowMessage(Notice(kNoReferenceFile, MessageIcon::Error));
        referenceField_->setFocus();
        return false;
    }
    return true;
}

// An unreadable shift becomes 0, that is no shift, so CheckInputs must have refused it first. The
// inputs of sources that are not chosen leave the request untouched.
void TimeSourceRow::FillRequest(TimestampRequest& request) const {
    request.Source = Source();
    if (request.Source == TimeSource::Shift)
        request.ShiftSeconds = ParseTimeShift(ToU16(shiftField_->text())).value_or(0);
    if (request.Source == TimeSource::ReferenceFile)
        request.ReferencePath = ToU16(referenceField_->text().trimmed());
}

}  // namespace rivenor
