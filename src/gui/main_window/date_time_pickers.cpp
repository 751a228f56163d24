#include "gui/main_window/date_time_pickers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <type_traits>
#include <vector>

#include "gui/widgets/qt_strings.h"
#include "gui/widgets/twips.h"
#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

// The weekday in brackets is the Japanese short day name whatever the system's locale.
const QLocale& PickerLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

// The width of the field where a picker of `width` shows its text: a date picker with a
// calendar is drawn as a drop-down box, a time picker as a spin box.
int EditFieldWidth(const QAbstractSpinBox* picker, int width) {
    const QRect rect(0, 0, width, std::max(picker->height(), 1));
    const auto* date = qobject_cast<const QDateTimeEdit*>(picker);
    if (date != nullptr && date->calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(picker);
        option.rect = rect;
        option.editable = true;
        option.frame = picker->hasFrame();
        option.subControls = QStyle::SC_All;
        return picker->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker)
            .width();
    }
    QStyleOptionSpinBox option;
    option.initFrom(picker);
    option.rect = rect;
    option.frame = picker->hasFrame();
    option.buttonSymbols = picker->buttonSymbols();
    option.subControls = QStyle::SC_All;
    return picker->style()
        ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, picker)
        .width();
}

// The width that shows `widest` whole: the text, the margins of the field inside (two
// pixels on each side and the cursor), and the picker's frame and buttons.
int WidthToShow(const QAbstractSpinBox* picker, const QString& widest) {
    constexpr int kProbe = 200;
    const int chrome = kProbe - EditFieldWidth(picker, kProbe);
    return picker->fontMetrics().horizontalAdvance(widest) + 5 + chrome;
}

// The right edge that `holder` may grow to: short of the next control to its right on
// the same line, and inside its container's frame.
int RightLimit(const QWidget* holder) {
    constexpr int kGap = 2;
    const QWidget* parent = holder->parentWidget();
    const QRect place = holder->geometry();
    int limit = parent->contentsRect().right() + 1;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == holder || sibling->isHidden()) continue;
        const QRect other = sibling->geometry();
        const bool sameLine = other.top() <= place.bottom() && other.bottom() >= place.top();
        if (sameLine && other.left() > place.left()) limit = std::min(limit, other.left() - kGap);
    }
    return limit;
}

// The left edge that `control` may grow to: just past the next control to its left on
// the same line, and inside its container's frame.
int LeftLimit(const QWidget* control) {
    constexpr int kGap = 2;
    const QWidget* parent = control->parentWidget();
    const QRect place = control->geometry();
    int limit = parent->contentsRect().left();
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == control || sibling->isHidden()) continue;
        const QRect other = sibling->geometry();
        const bool sameLine = other.top() <= place.bottom() && other.bottom() >= place.top();
        if (sameLine && other.right() < place.left())
            limit = std::max(limit, other.right() + 1 + kGap);
    }
    return limit;
}

// Each digit as wide as the font's widest, each weekday tried: the widest text a picker
// of this format can show. A one-letter field ("H") can still take two digits.
QString WidestText(const QFontMetrics& metrics, const QString& format) {
    QChar digit = u'0';
    for (char16_t c = u'1'; c <= u'9'; ++c) {
        if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(digit))
            digit = QChar(c);
    }
    QString widest;
    for (int day = 1; day <= 7; ++day) {
        QString text;
        for (qsizetype i = 0; i < format.size();) {
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == format[i]) ++run;
            if (!format[i].isLetter()) {
                text += format.mid(i, run);
            } else if (format[i] == u'd' && run == 3) {
                text += PickerLocale().dayName(day, QLocale::ShortFormat);
            } else {
                text += QString(std::max<qsizetype>(run, 2), digit);
            }
            i += run;
        }
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
    }
    return widest;
}

// The holders are sized for the design's font; a wider fallback font may need more room.
// A holder grows to the right as far as it may; a time picker that still cannot show its
// text whole gives up its arrow buttons (the arrow keys and the wheel still step it).
void FitToText(QWidget* holder, QAbstractSpinBox* picker, const char* format) {
    const QString widest = WidestText(picker->fontMetrics(), QLatin1String(format));
    const int room = RightLimit(holder) - holder->x();
    int needed = WidthToShow(picker, widest);
    if (needed > room && qobject_cast<QTimeEdit*>(picker) != nullptr) {
        picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
        needed = WidthToShow(picker, widest);
    }
    if (needed > holder->width()) holder->resize(std::min(needed, room), holder->height());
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

// Which fields of `format` take input: every one but the weekday, which follows the date.
std::vector<bool> InputFields(const QString& format) {
    std::vector<bool> fields;
    for (qsizetype i = 0; i < format.size();) {
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == format[i]) ++run;
        if (format[i].isLetter()) fields.push_back(!(format[i] == u'd' && run >= 3));
        i += run;
    }
    return fields;
}

// One Tab enters a picker and the next leaves it, as with native date pickers; Left and
// Right move between its fields, Up and Down step the field chosen. A click chooses the
// field under the pointer whole, so that digits typed next replace it.
template <class Base>
class FieldPicker : public Base {
public:
    explicit FieldPicker(QWidget* parent) : Base(parent) {
        this->lineEdit()->installEventFilter(this);
    }

    void SetFormat(const QString& format) {
        this->setDisplayFormat(format);
        inputFields_ = InputFields(format);
    }

    // A screen reader announces the picker by its name, and its fields and the field
    // chosen by the description, which follows each move between the fields.
    void SetAccessibleTexts(const QString& name, const QString& fields) {
        this->setAccessibleName(name);
        fields_ = fields;
        AnnounceField();
    }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void keyPressEvent(QKeyEvent* event) override {
        const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        if (step == 0 || event->modifiers() != Qt::NoModifier) {
            Base::keyPressEvent(event);
            // A full field moves on by itself; past the last one that takes input, the
            // input stays in that one.
            if (!event->text().isEmpty() && !TakesInput(this->currentSectionIndex()))
                ChooseField(this->currentSectionIndex(), -1);
            AnnounceField();
            return;
        }
        const int field = this->currentSectionIndex() + step;
        if (field >= 0 && field < this->sectionCount()) ChooseField(field, step);
        event->accept();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this->lineEdit() && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !this->lineEdit()->hasSelectedText()) {
            // The click has put the cursor in the field under the pointer.
            ChooseField(this->currentSectionIndex(), -1);
        }
        return Base::eventFilter(watched, event);
    }

private:
    bool TakesInput(int field) const {
        return field >= 0 && static_cast<std::size_t>(field) < inputFields_.size() &&
               inputFields_[static_cast<std::size_t>(field)];
    }

    // Selects `field` whole, or the nearest field that takes input in the direction
    // `step`; keeps the field chosen when there is none that way.
    void ChooseField(int field, int step) {
        while (field >= 0 && field < this->sectionCount() && !TakesInput(field)) field += step;
        if (!TakesInput(field)) field = this->currentSectionIndex();
        if (!TakesInput(field)) return;
        this->setCurrentSectionIndex(field);
        this->setSelectedSection(this->sectionAt(field));
        AnnounceField();
    }

    void AnnounceField() {
        const QString chosen = FieldName(this->currentSection());
        const QString text =
            chosen.isEmpty() ? fields_ : fields_ + QStringLiteral("。選択中の欄：") + chosen;
        if (this->accessibleDescription() != text) this->setAccessibleDescription(text);
    }

    static QString FieldName(QDateTimeEdit::Section section) {
        switch (section) {
            case QDateTimeEdit::YearSection:
                return QStringLiteral("年");
            case QDateTimeEdit::MonthSection:
                return QStringLiteral("月");
            case QDateTimeEdit::DaySection:
                return QStringLiteral("日");
            case QDateTimeEdit::HourSection:
                return QStringLiteral("時");
            case QDateTimeEdit::MinuteSection:
                return QStringLiteral("分");
            case QDateTimeEdit::SecondSection:
                return QStringLiteral("秒");
            default:
                return {};
        }
    }

    std::vector<bool> inputFields_;
    QString fields_;
};

template <class Picker>
Picker* MakePicker(QWidget* holder, const char* group, int index, const char* format) {
    auto* picker = new FieldPicker<Picker>(holder);
    picker->setObjectName(IndexedName(group, index));
    picker->setLocale(PickerLocale());
    picker->SetFormat(QLatin1String(format));
    constexpr bool kDate = std::is_same_v<Picker, QDateEdit>;
    if constexpr (kDate) picker->setCalendarPopup(true);
    picker->SetAccessibleTexts(
        QString(index == 0 ? QStringLiteral("作成日時") : QStringLiteral("更新日時")) +
            (kDate ? QStringLiteral("の日付") : QStringLiteral("の時刻")),
        kDate
            ? QStringLiteral(
                  "年／月／日（曜日）の欄。左右の矢印キーで欄を選び、上下の矢印キーで値を変えます")
            : QStringLiteral(
                  "時：分：秒の欄。左右の矢印キーで欄を選び、上下の矢印キーで値を変えます"));
    picker->setGeometry(holder->rect());
    FitToText(holder, picker, format);
    FillHolder(holder, picker);
    return picker;
}

}  // namespace

int FitHistoryBoxToText(QComboBox* box) {
    const QFontMetrics& metrics = box->fontMetrics();
    const QString widest = WidestText(metrics, QLatin1String(kDatePickerFormat)) + u' ' +
                           WidestText(metrics, QLatin1String(kTimePickerFormat));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QSize text(metrics.horizontalAdvance(widest) + 4, metrics.height());
    const int needed =
        box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
    if (needed <= box->width()) return 0;
    QRect place = box->geometry();
    place.setRight(std::min(place.left() + needed, RightLimit(box)) - 1);
    if (place.width() < needed) place.setLeft(std::max(place.right() + 1 - needed, LeftLimit(box)));
    box->setGeometry(place);
    return std::max(0, needed - place.width());
}

void DateTimePickers::Create(const Holders& dateHolders, const Holders& timeHolders) {
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    for (int i = 0; i < 2; ++i) {
        QDateEdit* date =
            MakePicker<QDateEdit>(dateHolders[Slot(i)], "DatePickers", i, kDatePickerFormat);
        // File times begin in 1601; the texts are read back as dates from then on.
        date->setMinimumDate(QDate(1601, 1, 1));
        date_[Slot(i)] = date;
        QTimeEdit* time =
            MakePicker<QTimeEdit>(timeHolders[Slot(i)], "TimePickers", i, kTimePickerFormat);
        time_[Slot(i)] = time;
        SetValue(i, now);
    }
}

void DateTimePickers::Destroy() {
    for (int i = 0; i < 2; ++i) {
        for (QWidget* picker :
             {static_cast<QWidget*>(date_[Slot(i)]), static_cast<QWidget*>(time_[Slot(i)])}) {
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
    if (QTimeEdit* time = time_[Slot(i)])
        time->setTime(QTime(value.hour, value.minute, value.second));
}

}  // namespace rivenor
