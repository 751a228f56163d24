#pragma once
// The row at the top of the timestamp page that says where the new times come from:
// the drop-down TimeSource and, beside it, what the chosen source needs: the offset
// TimeShift ("±[D ]HH:MM:SS") or the reference file ReferenceFile (typed, dropped or
// chosen with ReferenceBrowse).

#include <QObject>
#include <string>

#include "gui/widgets/twips.h"
#include "timestamp/timestamp_engine.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rivenor {

class DropLineEdit;
class MessageHost;

class TimeSourceRow : public QObject {
    Q_OBJECT
public:
    TimeSourceRow(QWidget* page, const Twips& twips);

    TimeSource Source() const;
    // Whether the chosen source reads the pickers (the pickers' own values, or the clock
    // for a name with a date only).
    bool UsesPickers() const;
    // Refuses, with a message and the focus on the field, an offset that cannot be read
    // or a reference file left empty.
    bool CheckInputs(MessageHost& host) const;
    // The source and what it needs, into the request.
    void FillRequest(TimestampRequest& request) const;

    QComboBox* SourceBox() const { return sourceBox_; }
    QLineEdit* ShiftField() const { return shiftField_; }
    QLineEdit* ReferenceField() const;
    QPushButton* ReferenceButton() const { return referenceButton_; }

signals:
    // The source changed: the page greys the pickers a source does not read.
    void sourceChanged();

private:
    void ShowFieldsOfSource();
    void ChooseReferenceFile();

    QComboBox* sourceBox_ = nullptr;
    QLineEdit* shiftField_ = nullptr;
    DropLineEdit* referenceField_ = nullptr;
    QPushButton* referenceButton_ = nullptr;
};

}  // namespace rivenor
