#pragma once
// The four date and time pickers of the timestamp page, index 0 for the creation
// date-time and 1 for the last write. DatePickers(i) fills the holder Picture1(i),
// TimePickers(i) fills Picture2(i). What the rest of the window reads from a picker is
// the text it shows; a value is set as a calendar record, both pickers of a pair at once.

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>
#include <QTimeEdit>
#include <array>
#include <optional>
#include <string>

#include "platform/process.h"

namespace rivenor {

inline constexpr char kDatePickerFormat[] = "yyyy/MM/dd (ddd)";
inline constexpr char kTimePickerFormat[] = "H:mm:ss";

// Widens a history box, which shows pairs' texts as "yyyy/MM/dd (ddd) H:mm:ss", so that
// any such text shows whole: to the right as far as it may, then to the left. Returns
// how many pixels it still lacks (0 when it fits).
int FitHistoryBoxToText(QComboBox* box);

class DateTimePickers {
public:
    using Holders = std::array<QWidget*, 2>;

    // Creates each picker filling its holder, showing the current local date-time. The
    // picker takes its holder's place in the keyboard order, and a holder that is given
    // the focus hands it on to its picker.
    void Create(const Holders& dateHolders, const Holders& timeHolders);
    // DatePickers(0), TimePickers(0), DatePickers(1), TimePickers(1), in that order.
    void Destroy();
    bool Exist() const;

    QDateEdit* DatePicker(int i) const { return date_[Slot(i)]; }
    QTimeEdit* TimePicker(int i) const { return time_[Slot(i)]; }

    // The displayed texts: "yyyy/MM/dd (ddd)" with the Japanese weekday, and "H:mm:ss".
    // Empty once the pickers are gone.
    std::u16string DateText(int i) const;
    std::u16string TimeText(int i) const;
    // The pair's value read from its texts; empty when they do not read as a date-time.
    std::optional<platform::LocalDateTime> Value(int i) const;
    // Sets the pair: the date picker shows the date part, the time picker the time part.
    void SetValue(int i, const platform::LocalDateTime& value);

private:
    static std::size_t Slot(int i) { return static_cast<std::size_t>(i); }

    std::array<QPointer<QDateEdit>, 2> date_;
    std::array<QPointer<QTimeEdit>, 2> time_;
};

}  // namespace rivenor
