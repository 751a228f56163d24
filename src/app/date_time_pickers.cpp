#include "app/date_time_pickers.h"

#include <QHBoxLayout>

#include "app/qt_strings.h"
#include "app/twips.h"
#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

// The weekday in brackets is the Japanese short day name whatever the system's locale.
const QLocale& PickerLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

// Fills `holder` with `picker`, following the holder's size without ever changing it.
void FillHolder(QWidget* holder, QAbstractSpinBox* picker) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(picker);
    picker->setGeometry(holder->rect());
    // The picker stands where its holder stands in the keyboard order; the holder then
    // passes any focus it is given on to the picker and is itself passed over.
    QWidget::setTabOrder(holder, picker);
    holder->setFocusProxy(picker);
}

template <class Picker>
Picker* MakePicker(QWidget* holder, const char* group, int index, const char* format) {
    auto* picker = new Picker(holder);
    picker->setObjectName(IndexedName(group, index));
    picker->setLocale(PickerLocale());
    picker->setDisplayFormat(QLatin1String(format));
    FillHolder(holder, picker);
    return picker;
}

}  // namespace

void DateTimePickers::Create(const Holders& dateHolders, const Holders& timeHolders) {
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    for (int i = 0; i < 2; ++i) {
        QDateEdit* date = MakePicker<QDateEdit>(dateHolders[Slot(i)], "DatePickers", i, kDatePickerFormat);
        date->setCalendarPopup(true);
        // File times begin in 1601; the texts are read back as dates from then on.
        date->setMinimumDate(QDate(1601, 1, 1));
        date_[Slot(i)] = date;
        QTimeEdit* time = MakePicker<QTimeEdit>(timeHolders[Slot(i)], "TimePickers", i, kTimePickerFormat);
        time_[Slot(i)] = time;
        SetValue(i, now);
    }
}

void DateTimePickers::Destroy() {
    for (int i = 0; i < 2; ++i) {
        for (QWidget* picker : {static_cast<QWidget*>(date_[Slot(i)]), static_cast<QWidget*>(time_[Slot(i)])}) {
            if (picker == nullptr) continue;
            if (QWidget* holder = picker->parentWidget()) holder->setFocusProxy(nullptr);
            delete picker;
        }
    }
}

bool DateTimePickers::Exist() const {
    return date_[0] != nullptr && time_[0] != nullptr && date_[1] != nullptr && time_[1] != nullptr;
}

std::u16string DateTimePickers::DateText(int i) const {
    const QDateEdit* picker = date_[Slot(i)];
    return picker != nullptr ? ToU16(picker->text()) : std::u16string();
}

std::u16string DateTimePickers::TimeText(int i) const {
    const QTimeEdit* picker = time_[Slot(i)];
    return picker != nullptr ? ToU16(picker->text()) : std::u16string();
}

std::optional<platform::LocalDateTime> DateTimePickers::Value(int i) const {
    return ParsePickedDateTime(DateText(i), TimeText(i));
}

void DateTimePickers::SetValue(int i, const platform::LocalDateTime& value) {
    if (QDateEdit* date = date_[Slot(i)]) date->setDate(QDate(value.year, value.month, value.day));
    if (QTimeEdit* time = time_[Slot(i)]) time->setTime(QTime(value.hour, value.minute, value.second));
}

}  // namespace rivenor
