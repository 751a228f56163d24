#pragma once
// The preview of a timestamp batch (CommandTimesPreview): each object with its times now
// and the times it will get, or why it gets none, and what the batch will do. Its start
// button carries out the plan shown, or nothing when the folder has changed since.

#include <string>

#include "gui/preview/preview_window.h"
#include "timestamp/times_plan.h"

namespace rivenor {

class TimesPreviewModel : public PreviewRows {
    Q_OBJECT
public:
    enum Column { kName, kCreationNow, kWriteNow, kCreationNew, kWriteNew, kOutcome, kColumns };

    TimesPreviewModel(TimesPlan plan, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TimesPlan& Plan() const { return plan_; }

private:
    QString NameOf(int row) const;
    TimesPlan plan_;
    std::u16string root_;  // the folder with its separator: names are shown below it
};

class TimesPreviewWindow : public PreviewDialog {
    Q_OBJECT
public:
    TimesPreviewWindow(TimesPlan plan, QWidget* parent);

    TimesPreviewModel* Model() const { return model_; }

private:
    TimesPreviewWindow(TimesPreviewModel* model, QWidget* parent);
    TimesPreviewModel* model_;
};

}  // namespace rivenor
