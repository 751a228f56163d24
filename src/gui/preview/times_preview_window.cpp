/*
 * Shows a planned change of timestamps in the shared preview dialog, one row per entry with its
 * present times, its new times and the result. TimesPreviewModel owns the plan, finds the failing
 * rows once when it is built, and makes the texts whenever the table asks for them.
 * TimesPreviewWindow supplies the captions and the summary, and leaves the table, the buttons and
 * the colours to PreviewDialog. Entries and States of the plan are read with the same row number,
 * so the two lists have to run in step.
 */
#include "gui/preview/times_preview_window.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

#include "common/strings.h"
#include "gui/widgets/qt_strings.h"
#include "platform/file_system.h"
#include "rename/renames.h"
#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

bool IsFailure(PlanOutcome outcome) {
    return outcome == PlanOutcome::Unreadable || outcome == PlanOutcome::LinkLeft;
}

// Gives the same "不明" for a time that is absent and for one that cannot be converted to local
// time.
QString TimeText(const std::optional<platform::FileTime>& time) {
    if (!time) return QStringLiteral("不明");
    const std::optional<platform::LocalDateTime> local = platform::FileTimeToLocal(*time);
    return local ? ToQString(FormatDateTime(*local)) : QStringLiteral("不明");
}

}  // namespace

// root_ is made from plan_, as the parameter has already been moved from. This relies on plan_
// being declared before root_, since members are initialised in the order of their declaration.
TimesPreviewModel::TimesPreviewModel(TimesPlan plan, QObject* parent)
    : PreviewRows(parent),
      plan_(std::move(plan)),
      root_(platform::WithTrailingSeparator(plan_.Folder)) {
    for (std::size_t row = 0; row < plan_.Entries.size(); ++row) {
        if (IsFailure(plan_.Entries[row].Outcome)) failureRows_.push_back(static_cast<int>(row));
    }
}

int TimesPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(plan_.Entries.size());
}

int TimesPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString TimesPreviewModel::NameOf(int row) const {
    const std::u16string path = plan_.PathOf(static_cast<std::size_t>(row));
    return DisplayName(std::u16string_view(path).substr(std::min(root_.size(), path.size())));
}

QVariant TimesPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const PlanEntry& entry = plan_.Entries[row];
    const platform::FileTimes& now = plan_.States[row].Now;
    const PlannedTimes planned = entry.New();
    const bool changes = entry.Outcome == PlanOutcome::Changes;
    const bool readable =
        entry.Outcome != PlanOutcome::Unreadable && entry.Outcome != PlanOutcome::LinkLeft;
    // A kind that does not change keeps the time it has.
    const auto next = [&](const std::optional<platform::FileTime>& planned,
                          const std::optional<platform::FileTime>& now) {
        if (!readable) return QString();
        return TimeText(changes && planned ? planned : now);
    };
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            switch (index.column()) {
                case kName:
                    return NameOf(index.row());
                case kCreationNow:
                    return readable ? TimeText(now.creation) : QString();
                case kWriteNow:
                    return readable ? TimeText(now.lastWrite) : QString();
                case kCreationNew:
                    return next(planned.creation, now.creation);
                case kWriteNew:
                    return next(planned.lastWrite, now.lastWrite);
                default:
                    return changes ? QStringLiteral("変更する") : ToQString(PlanOutcomeText(entry));
            }
        case Qt::AccessibleTextRole:
            // A screen reader names the column with the value.
            return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() +
                   QStringLiteral("：") + data(index, Qt::DisplayRole).toString();
        case Qt::AccessibleDescriptionRole: {
            // And tells the whole row wherever the user is in it.
            QStringList parts;
            // Each part already carries its column's header, because the accessible text of the
            // cell is used and not its display text.
            for (int column = 0; column < kColumns; ++column)
                parts << data(this->index(index.row(), column), Qt::AccessibleTextRole).toString();
            return parts.join(QStringLiteral("、"));
        }
        case Qt::BackgroundRole:
            return IsFailure(entry.Outcome) ? QBrush(colours_.failureBackground) : QVariant();
        case Qt::ForegroundRole: {
            if (IsFailure(entry.Outcome) && index.column() == kOutcome)
                return QBrush(colours_.failureText);
            // Within a row that changes, a new time that merely repeats the present one is
            // quietened, so the times that will differ stand out. In the other rows everything but
            // the name is quiet, apart from a failure's result, which was coloured above.
            const bool kept = (index.column() == kCreationNew && !planned.creation) ||
                              (index.column() == kWriteNew && !planned.lastWrite);
            if ((!changes && index.column() != kName) || kept) return QBrush(colours_.quietText);
            return {};
        }
        default:
            return {};
    }
}

QVariant TimesPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
        case kName:
            return QStringLiteral("名前");
        case kCreationNow:
            return QStringLiteral("現在の作成日時");
        case kWriteNow:
            return QStringLiteral("現在の更新日時");
        case kCreationNew:
            return QStringLiteral("新しい作成日時");
        case kWriteNew:
            return QStringLiteral("新しい更新日時");
        default:
            return QStringLiteral("結果");
    }
}

TimesPreviewWindow::TimesPreviewWindow(TimesPlan plan, QWidget* parent)
    : TimesPreviewWindow(new TimesPreviewModel(std::move(plan), nullptr), parent) {}

// The model is created before this constructor runs because the base needs its folder and its
// summary counts. The refused flag is false, so the start button is enabled, and the two zero
// widths make PreviewDialog use its default of 230 for the first two columns.
TimesPreviewWindow::TimesPreviewWindow(TimesPreviewModel* model, QWidget* parent)
    : PreviewDialog({QStringLiteral("FormTimesPreview"), QStringLiteral("日時のプレビュー"),
                     QStringLiteral("変更開始(&G)"), QStringLiteral("次の変更出来ない行へ(&N)"),
                     QStringLiteral("日時の変更の対象"),
                     QStringLiteral("1行に1件：名前、現在の日時、新しい日時、結果")},
                    model->Plan().Folder, model,
                    JoinLines(PlanSummaryLines(CountPlan(model->Plan()))), false, parent,
                    {960, 480, 0, 0}),
      model_(model) {}

}  // namespace rivenor
