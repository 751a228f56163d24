// The timestamp page: the pickers, the history boxes and the change commands, on real
// temporary folders with the questions answered by a scripted host.

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <filesystem>
#include <map>

#include "gui/form1_fixture.h"
#include "gui/widgets/control_values.h"
#include "gui/widgets/window_run.h"
#include "platform/fault_injection.h"
#include "platform/file_times.h"
#include "support/time_zone.h"

namespace rivenor::testing {
namespace {

using platform::FileTime;
using platform::FileTimeFromUnix;

constexpr FileTime kBaseline = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
// 2024/07/15 12:34:56 in Berlin (summer time) is 10:34:56 UTC.
constexpr FileTime kPickedUtc = FileTimeFromUnix(1721039696);
const QDate kPickedDate(2024, 7, 15);
const QTime kPickedTime(12, 34, 56);

class TimestampPageTest : public Form1Test {
protected:
    void SetUp() override {
        PinBerlinTimeZone();
        Form1Test::SetUp();
    }

    // The window on the timestamp page, with the last-write pickers set to the picked
    // value and every file and folder under work/ (and work/ itself) at the baseline.
    Form1& OpenPage() {
        Form1& window = Open();
        TimestampMode()->click();
        Pick(1, kPickedDate, kPickedTime);
        SetBaseline();
        return window;
    }

    void SetBaseline() const {
        SetTimes(Work(), kBaseline);
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(temp.path() / "work")) {
            SetTimes(entry.path().u16string(), kBaseline);
        }
    }
    static void SetTimes(const std::u16string& path, FileTime time) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(
            handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
    }
    FileTime LastWrite(const std::string& relative) const { return TimesOf(relative).lastWrite; }
    platform::FileTimes TimesOf(const std::string& relative) const {
        platform::FileTimes times;
        EXPECT_TRUE(
            platform::ReadFileTimes(temp.Path(relative), platform::kOpenFolderFlag, times).ok());
        return times;
    }

    QDateEdit* DatePicker(int i) const {
        return Find<QDateEdit>(i == 0 ? "DatePickers(0)" : "DatePickers(1)");
    }
    QTimeEdit* TimePicker(int i) const {
        return Find<QTimeEdit>(i == 0 ? "TimePickers(0)" : "TimePickers(1)");
    }
    QComboBox* Combo(int i) const { return Find<QComboBox>(i == 0 ? "Combo1(0)" : "Combo1(1)"); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    void Pick(int pair, const QDate& date, const QTime& time) const {
        DatePicker(pair)->setDate(date);
        TimePicker(pair)->setTime(time);
    }
    QString PairText(int pair) const {
        return DatePicker(pair)->text() + u' ' + TimePicker(pair)->text();
    }
    QStringList Items(int box) const {
        QStringList items;
        for (int i = 0; i < Combo(box)->count(); ++i) items << Combo(box)->itemText(i);
        return items;
    }
    void Choose(int box, int item) const {
        Combo(box)->setCurrentIndex(item);
        emit Combo(box)->activated(item);
    }
    void SelectFiles(const std::vector<std::u16string>& names) const {
        const std::vector<std::u16string> all = FileNames();
        for (const auto& name : names) {
            const auto at = std::find(all.begin(), all.end(), name);
            ASSERT_NE(at, all.end());
            FileView()->SetSelected(static_cast<int>(at - all.begin()), true);
        }
    }
    // The texts of the messages shown, for failure output.
    std::string Texts() const {
        QString all;
        for (const auto& message : host.messages) all += ToQString(message.text) + u'|';
        return all.toStdString();
    }
};

MessageBoxRequest Info(const char16_t* text) {
    return {text, MessageButtons::Ok, MessageIcon::Information, DefaultButton::First};
}
MessageBoxRequest Ask(std::u16string text) {
    return {std::move(text), MessageButtons::YesNo, MessageIcon::Question, DefaultButton::Second};
}

TEST_F(TimestampPageTest, PickersFillTheirHoldersShowTheDesignFormatsAndTakeTheFocus) {
    platform::SetClockForTesting([] { return platform::LocalDateTime{2023, 3, 4, 9, 5, 6}; });
    Form1& window = Open();
    platform::SetClockForTesting(nullptr);
    TimestampMode()->click();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QWidget* dateHolder = Find(i == 0 ? "Picture1(0)" : "Picture1(1)");
        QWidget* timeHolder = Find(i == 0 ? "Picture2(0)" : "Picture2(1)");
        EXPECT_EQ(DatePicker(i)->parentWidget(), dateHolder);
        EXPECT_EQ(TimePicker(i)->parentWidget(), timeHolder);
        EXPECT_EQ(DatePicker(i)->geometry(), dateHolder->rect());
        EXPECT_EQ(TimePicker(i)->geometry(), timeHolder->rect());
        EXPECT_TRUE(DatePicker(i)->calendarPopup());
        // A new picker shows the current local date-time.
        EXPECT_EQ(PairText(i), Q(u"2023/03/04 (土) 9:05:06"));
    }
    // Wide dates and times show whole, and no holder runs into its neighbour or out of the page.
    Pick(1, QDate(2028, 8, 23), QTime(20, 48, 58));
    QApplication::processEvents();
    for (QAbstractSpinBox* picker : {static_cast<QAbstractSpinBox*>(DatePicker(1)),
                                     static_cast<QAbstractSpinBox*>(TimePicker(1))}) {
        const auto* field = picker->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(picker->text()) + 4)
            << picker->objectName().toStdString();
    }
    EXPECT_LT(Find("Picture1(1)")->geometry().right(), Find("Picture2(1)")->geometry().left());
    EXPECT_LE(Find("Picture2(1)")->geometry().right(),
              Find<QFrame>("Frame1(1)")->contentsRect().right());

    // One digit for an hour before ten, two from ten on; the weekday in Japanese.
    Pick(0, QDate(2024, 7, 5), QTime(9, 3, 0));
    EXPECT_EQ(DatePicker(0)->text(), Q(u"2024/07/05 (金)"));
    EXPECT_EQ(TimePicker(0)->text(), Q(u"9:03:00"));
    TimePicker(0)->setTime(QTime(10, 3, 0));
    EXPECT_EQ(TimePicker(0)->text(), Q(u"10:03:00"));

    // A holder given the focus hands it on, and Tab from Check2(1) lands in the picker.
    window.activateWindow();
    Find("Picture2(0)")->setFocus();
    EXPECT_TRUE(TimePicker(0)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == TimePicker(0));
    TimeKind(1)->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(TimeKind(1), &tab);
    EXPECT_TRUE(QApplication::focusWidget() == DatePicker(1) ||
                DatePicker(1)->isAncestorOf(QApplication::focusWidget()));
}

// One Tab enters a date picker and the next leaves it; Left and Right move between its
// fields, Up steps the field chosen.
TEST_F(TimestampPageTest, PickersTakeOneTabAndArrowsMoveBetweenFields) {
    Form1& window = OpenPage();
    window.activateWindow();
    Pick(1, QDate(2024, 7, 15), QTime(12, 34, 56));
    const auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const auto focused = [](QWidget* picker) {
        QWidget* focus = QApplication::focusWidget();
        return focus == picker || picker->isAncestorOf(focus);
    };
    TimeKind(1)->setFocus();
    press(TimeKind(1), Qt::Key_Tab);
    ASSERT_TRUE(focused(DatePicker(1)));
    EXPECT_EQ(DatePicker(1)->currentSection(), QDateTimeEdit::YearSection);
    press(DatePicker(1), Qt::Key_Right);
    EXPECT_EQ(DatePicker(1)->currentSection(), QDateTimeEdit::MonthSection);
    press(DatePicker(1), Qt::Key_Right);
    press(DatePicker(1), Qt::Key_Up);
    EXPECT_EQ(DatePicker(1)->date(), QDate(2024, 7, 16));
    press(DatePicker(1), Qt::Key_Right);  // the weekday takes no input: the day stays chosen
    EXPECT_EQ(DatePicker(1)->currentSectionIndex(), 2);
    press(DatePicker(1), Qt::Key_Left);
    EXPECT_EQ(DatePicker(1)->currentSection(), QDateTimeEdit::MonthSection);
    press(DatePicker(1), Qt::Key_Tab);
    EXPECT_TRUE(focused(TimePicker(1)));
    press(TimePicker(1), Qt::Key_Right);
    EXPECT_EQ(TimePicker(1)->currentSection(), QDateTimeEdit::MinuteSection);
    press(TimePicker(1), Qt::Key_Tab);
    EXPECT_FALSE(focused(TimePicker(1)));
}

// A click chooses the field under the pointer and the digits typed next go into it; the
// weekday takes none, a click on it chooses the day.
TEST_F(TimestampPageTest, DigitsTypedAfterAClickGoIntoTheFieldUnderThePointer) {
    OpenPage();
    struct Case {
        bool date;
        int clickAt;  // a character of the field clicked
        const char* typed;
        const char16_t* shown;
        int fieldAfter;
    };
    const Case cases[] = {
        {true, 9, "15", u"2024/07/15 (月)", 2},        // the day 25
        {true, 1, "20240301", u"2024/03/01 (金)", 2},  // the year, then month and day
        {true, 6, "12", u"2024/12/25 (水)", 2},        // the month, on to the day
        {true, 12, "03", u"2024/07/03 (水)", 2},       // the weekday: the day takes it
        {false, 3, "05", u"12:05:56", 2},              // the minutes, on to the seconds
        {false, 6, "7", u"12:34:07", 2},               // the seconds
    };
    for (const Case& c : cases) {
        Pick(1, QDate(2024, 7, 25), QTime(12, 34, 56));
        QAbstractSpinBox* picker = c.date ? static_cast<QAbstractSpinBox*>(DatePicker(1))
                                          : static_cast<QAbstractSpinBox*>(TimePicker(1));
        auto* edit = picker->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // A point inside the field: just right of the character clicked.
        QPoint at(-1, edit->height() / 2);
        for (int x = 0; x < edit->width() && at.x() < 0; ++x) {
            if (edit->cursorPositionAt(QPoint(x, at.y())) == c.clickAt + 1) at.setX(x);
        }
        ASSERT_GE(at.x(), 0) << c.typed;
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        QTest::keyClicks(picker, QLatin1String(c.typed));
        EXPECT_EQ(picker->text(), Q(c.shown)) << c.typed;
        EXPECT_EQ(static_cast<QDateTimeEdit*>(picker)->currentSectionIndex(), c.fieldAfter)
            << c.typed;
    }
}

TEST_F(TimestampPageTest, ClosingDestroysThePickersInOrderBeforeTheSettingsAreSaved) {
    Form1& window = OpenPage();
    std::vector<std::string> destroyed;
    for (const char* name :
         {"DatePickers(0)", "TimePickers(0)", "DatePickers(1)", "TimePickers(1)"}) {
        QObject::connect(Find(name), &QObject::destroyed,
                         [&destroyed, name] { destroyed.emplace_back(name); });
    }
    Button("Command2")->click();  // changes the last-write history, so the close writes it
    window.close();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"DatePickers(0)", "TimePickers(0)",
                                                   "DatePickers(1)", "TimePickers(1)"}));
    EXPECT_EQ(window.findChild<QDateEdit*>(), nullptr);
    EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"),
              "[MainForm]\r\nW_RecentFile1=2024/07/15 (月) 12:34:56\r\nW_RecentFile2=\r\n"
              "W_RecentFile3=\r\nW_RecentFile4=\r\nSwitch=1\r\n");
}

// A close during the run stops it after the object in hand; the window says what was
// done, then closes, and the picked times are in the history it saved.
TEST_F(TimestampPageTest, WindowClosedDuringTheWalkStopsTheRunThenCloses) {
    temp.Create({"work/a.txt", "work/sub/", "work/sub/b.txt"});
    Form1& window = OpenPage();
    IncludeSubfolders()->setChecked(true);
    const FileTime before = LastWrite("work/a.txt");
    // Runs at the walk's first look at pending events.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    Button("Command2")->click();
    ASSERT_EQ(host.messages.size(), 2u) << Texts();
    EXPECT_EQ(host.messages[1],
              Info(u"日時の変更を中止しました。\r\nファイルの日時は変更していません。"));
    EXPECT_EQ(LastWrite("work/a.txt"), before);
    EXPECT_NE(LastWrite("work/sub/b.txt"), kPickedUtc);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.findChild<QDateEdit*>(), nullptr);
    EXPECT_NE(temp.ReadFile("settings/rivenor.ini").find("W_RecentFile1=2024/07/15 (月) 12:34:56"),
              std::string::npos);
}

// Esc during a batch stops it after the file in hand, and the message counts what was
// changed and what was not. Meanwhile every control that could change the run's inputs
// is off, 終了 is on, and 中止 stands over Command2 with the focus; afterwards each
// control is as it was.
TEST_F(TimestampPageTest, EscStopsABatchAfterTheFileInHandAndTheInputsAreOffMeanwhile) {
    temp.Create(
        {"work/f1.txt", "work/f2.txt", "work/f3.txt", "work/sub/f4.txt", "work/sub/f5.txt"});
    Form1& window = OpenPage();
    IncludeSubfolders()->setChecked(true);
    const char* const kInputs[] = {"Drive1",      "Dir1",       "File1",       "Option1(0)",
                                   "Option1(1)",  "Check2(1)",  "Picture1(1)", "Picture2(1)",
                                   "Command3(1)", "Combo1(1)",  "Command2",    "Command4",
                                   "Check3",      "MNU_ListUp", "MNU_Preview", "MNU_Normalize"};
    const auto enabled = [&](const char* name) {
        if (auto* item = window.findChild<QAction*>(QLatin1String(name))) return item->isEnabled();
        return Find(name)->isEnabled();
    };
    std::map<std::string, bool> before, during;
    for (const char* name : kInputs) before[name] = enabled(name);
    bool exitOn = false, stopInPlace = false;
    int setTimes = 0;
    {
        // Five files are set on the batch's one thread; the hook looks at the window on
        // the window's thread while the batch waits.
        platform::ScopedFaultHook watch([&](platform::FsCall call, std::string_view) {
            if (call != platform::FsCall::SetTimes || ++setTimes != 3) return 0;
            OnWindowThread([&] {
                for (const char* name : kInputs) during[name] = enabled(name);
                exitOn = window.findChild<QAction*>(QStringLiteral("IDM_Exit"))->isEnabled();
                auto* stop = window.findChild<QPushButton*>(QStringLiteral("cmdStop"));
                stopInPlace =
                    stop != nullptr && stop->isVisible() && stop->hasFocus() &&
                    stop->mapTo(&window, QPoint()) == Button("Command2")->mapTo(&window, QPoint());
                SendKey(QApplication::focusWidget(), Qt::Key_Escape);
            });
            return 0;
        });
        Button("Command2")->click();
    }
    EXPECT_EQ(setTimes, 3);
    ASSERT_EQ(host.messages.size(), 2u) << Texts();
    EXPECT_EQ(host.messages[1], Info(u"3件のファイルを変更した所で中止しました。\r\n"
                                     u"2件のファイルは変更していません。"));
    int changed = 0;
    for (const char* file :
         {"work/f1.txt", "work/f2.txt", "work/f3.txt", "work/sub/f4.txt", "work/sub/f5.txt"}) {
        changed += LastWrite(file) == kPickedUtc;
    }
    EXPECT_EQ(changed, 3);
    for (const char* name : kInputs) {
        EXPECT_FALSE(during[name]) << name;
        EXPECT_EQ(enabled(name), before[name]) << name;
    }
    EXPECT_TRUE(exitOn);
    EXPECT_TRUE(stopInPlace);
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdStop")), nullptr);
}

// With several files selected, Esc stops Command4 between two files.
TEST_F(TimestampPageTest, EscStopsAChangeOfSelectedFilesBetweenTwoFiles) {
    temp.Create({"work/a.txt", "work/b.txt", "work/c.txt"});
    Form1& window = OpenPage();
    SelectFiles({u"a.txt", u"b.txt", u"c.txt"});
    int setTimes = 0;
    {
        platform::ScopedFaultHook watch([&](platform::FsCall call, std::string_view) {
            if (call == platform::FsCall::SetTimes && ++setTimes == 1)
                OnWindowThread([&] { SendKey(&window, Qt::Key_Escape); });
            return 0;
        });
        Button("Command4")->click();
    }
    ASSERT_EQ(host.messages.size(), 2u) << Texts();
    EXPECT_EQ(host.messages[1], Info(u"1件のファイルを変更した所で中止しました。\r\n"
                                     u"2件のファイルは変更していません。"));
    EXPECT_EQ(LastWrite("work/a.txt"), kPickedUtc);
    EXPECT_NE(LastWrite("work/c.txt"), kPickedUtc);
}

TEST_F(TimestampPageTest, CreationBoxFollowsWhatThePlatformCanSet) {
    OpenPage();
    QCheckBox* creation = TimeKind(0);
    if (platform::CanSetCreationTime()) {
        EXPECT_TRUE(creation->isChecked());
        EXPECT_TRUE(creation->isEnabled());
    } else {
        EXPECT_FALSE(creation->isChecked());
        EXPECT_FALSE(creation->isEnabled());
        EXPECT_EQ(creation->toolTip(), Q(u"このシステムでは作成日時を変更出来ません。"));
    }
    EXPECT_TRUE(TimeKind(1)->isChecked());
}

TEST_F(TimestampPageTest, NeitherKindCheckedRefusesBothChangeCommands) {
    temp.Create({"work/a.txt"});
    OpenPage();
    TimeKind(0)->setChecked(false);
    TimeKind(1)->setChecked(false);
    SelectFiles({u"a.txt"});
    for (const char* command : {"Command2", "Command4"}) {
        SCOPED_TRACE(command);
        host.messages.clear();
        host.focusMoves.clear();
        Button(command)->click();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.LastMessage(),
                  (MessageBoxRequest{
                      u"作成日時・更新日時のいずれか、または両方にチェックを入れて下さい。",
                      MessageButtons::Ok, MessageIcon::Error, DefaultButton::First}));
        // The creation box takes the focus unless it cannot be used at all.
        const std::u16string focus = platform::CanSetCreationTime() ? u"Check2(0)" : u"Check2(1)";
        EXPECT_EQ(host.focusMoves, std::vector<std::u16string>{focus});
    }
    EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    EXPECT_EQ(Combo(1)->count(), 0);
}

TEST_F(TimestampPageTest, BatchAsksForTheScopeAndChangesWhatItCovers) {
    struct Case {
        int subfolders;  // Check3's value
        bool folders;    // Check4
        const char16_t* phrase;
        const char16_t* result;
        std::vector<std::string> changed, unchanged;
    };
    const Case cases[] = {
        {0,
         false,
         u"フォルダ直下のファイルを",
         u"2件のファイルを変更しました。",
         {"work/a.txt", "work/.hidden"},
         {"work/sub", "work/sub/c.txt", "work"}},
        {1,
         false,
         u"フォルダ及びサブフォルダを",
         u"3件のファイルを変更しました。",
         {"work/a.txt", "work/.hidden", "work/sub/c.txt"},
         {"work/sub", "work"}},
        {1,
         true,
         u"フォルダ及びサブフォルダを",
         u"4件のファイルを変更しました。",
         {"work/a.txt", "work/sub", "work/sub/c.txt"},
         {"work"}},
        // A greyed box (only the settings file gives it) names no scope and stays in the folder.
        {2,
         true,
         u"",
         u"3件のファイルを変更しました。",
         {"work/a.txt", "work/sub"},
         {"work/sub/c.txt"}},
    };
    temp.Create({"work/a.txt", "work/.hidden", "work/sub/", "work/sub/c.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subfolders * 10 + c.folders);
        host.messages.clear();
        Form1& window = OpenPage();
        SetCheckValue(IncludeSubfolders(), c.subfolders);
        IncludeFolders()->setChecked(c.folders);
        SelectFiles({u"a.txt"});  // a batch ignores the selection

        std::vector<QString> captions;
        std::vector<bool> enabledWhileRunning;
        QObject::connect(&window, &QWidget::windowTitleChanged, [&](const QString& title) {
            captions.push_back(title);
            enabledWhileRunning.push_back(Button("Command2")->isEnabled() ||
                                          Button("Command4")->isEnabled());
        });
        Button("Command2")->click();

        ASSERT_EQ(host.messages.size(), 2u) << Texts();
        EXPECT_EQ(host.messages[0], Ask(u"'" + Work() + u"/' " + c.phrase +
                                        u"\r\n\r\n対象とした変更を開始してよろしいですか?"));
        EXPECT_EQ(host.messages[1], Info(c.result));
        for (const auto& path : c.changed) EXPECT_EQ(LastWrite(path), kPickedUtc) << path;
        for (const auto& path : c.unchanged) EXPECT_EQ(LastWrite(path), kBaseline) << path;
        // The caption shows the progress and comes back; no second run could start meanwhile.
        ASSERT_GE(captions.size(), 2u);
        EXPECT_TRUE(captions.front().startsWith(Q(u"日時を変更中・・・ 0／")))
            << captions.front().toStdString();
        EXPECT_EQ(captions.back(), Q(u"ファイル名変更／タイムスタンプ変更"));
        EXPECT_EQ(std::count(enabledWhileRunning.begin(), enabledWhileRunning.end(), true), 0);
        EXPECT_TRUE(Button("Command2")->isEnabled());
        EXPECT_TRUE(Button("Command4")->isEnabled());
        EXPECT_EQ(Items(1), QStringList{Q(u"2024/07/15 (月) 12:34:56")});
        form.reset();
    }
}

// The last access follows the last write for every object of the batch, folders too:
// nothing the batch or the window reads afterwards moves it to the time of the run.
TEST_F(TimestampPageTest, BatchLeavesFoldersWithThePickedLastAccess) {
    temp.Create({"work/a.txt", "work/sub/c.txt", "work/sub/deeper/d.txt", "work/empty/"});
    OpenPage();
    SetCheckValue(IncludeSubfolders(), 1);
    IncludeFolders()->setChecked(true);
    Button("Command2")->click();
    ASSERT_EQ(host.messages.size(), 2u) << Texts();
    EXPECT_EQ(host.messages[1], Info(u"6件のファイルを変更しました。"));
    for (const char* path : {"work/a.txt", "work/sub", "work/sub/c.txt", "work/sub/deeper",
                             "work/sub/deeper/d.txt", "work/empty"}) {
        const platform::FileTimes times = TimesOf(path);
        EXPECT_EQ(times.lastWrite, kPickedUtc) << path;
        EXPECT_EQ(times.lastAccess, kPickedUtc) << path;
    }
}

TEST_F(TimestampPageTest, BatchAnsweredNoChangesNothingAndEmptyFolderIsReported) {
    temp.Create({"work/a.txt", "work/empty/"});
    OpenPage();
    host.answers = {kAnswerNo};
    Button("Command2")->click();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    EXPECT_EQ(Combo(1)->count(), 0);

    // Nothing matches in an empty folder; the confirmed run still records its value.
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("work/empty")));
    host.messages.clear();
    Button("Command2")->click();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              (MessageBoxRequest{u"該当するファイルがありませんでした。", MessageButtons::Ok,
                                 MessageIcon::Warning, DefaultButton::First}));
    EXPECT_EQ(Items(1), QStringList{Q(u"2024/07/15 (月) 12:34:56")});
}

TEST_F(TimestampPageTest, ConfirmedRunMovesItsEntryToTheFrontOfTheHistory) {
    // Entries whose weekdays match their dates, so the pickers show them exactly.
    const char* const A = "2024/01/01 (月) 9:00:00";
    const char* const B = "2024/01/02 (火) 9:00:00";
    const char* const C = "2024/01/03 (水) 9:00:00";
    const char* const D = "2024/01/04 (木) 9:00:00";
    const char* const E = "2024/01/05 (金) 9:00:00";
    struct Case {
        std::vector<const char*> before;
        int pickedDay;  // of January 2024, at 9:00:00
        std::vector<const char*> after;
    };
    const Case cases[] = {
        {{A, B, C, D}, 5, {E, A, B, C}},  // a fifth entry pushes out the oldest
        {{A, B, C, D}, 3, {C, A, B, D}}, {{A, B, C, D}, 4, {D, A, B, C}},
        {{A, B, C, D}, 1, {A, B, C, D}},  // already in front: unchanged, and not written
        {{A, B}, 5, {E, A, B}},
    };
    temp.Create({"work/a.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickedDay);
        std::string ini = "[MainForm]\r\nSwitch=1\r\n";
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            ini += "W_RecentFile" + std::to_string(i + 1) + "=" + c.before[i] + "\r\n";
        }
        temp.WriteFile("settings/rivenor.ini", ini);
        Form1& window = Open();
        Pick(1, QDate(2024, 1, c.pickedDay), QTime(9, 0, 0));
        Combo(1)->setCurrentIndex(1);
        Button("Command2")->click();

        QStringList expected;
        for (const char* entry : c.after) expected << QString::fromUtf8(entry);
        EXPECT_EQ(Items(1), expected);
        EXPECT_EQ(Combo(1)->currentIndex(), -1);
        EXPECT_EQ(Combo(0)->count(), 0);
        window.close();
        // A changed list is written whole, packed; an unchanged one not at all.
        std::string saved = ini;
        if (c.after != c.before) {
            saved = "[MainForm]\r\nSwitch=1\r\n";
            for (std::size_t i = 0; i < 4; ++i) {
                saved += "W_RecentFile" + std::to_string(i + 1) + "=" +
                         (i < c.after.size() ? c.after[i] : "") + "\r\n";
            }
        }
        EXPECT_EQ(temp.ReadFile("settings/rivenor.ini"), saved);
        form.reset();
    }
}

TEST_F(TimestampPageTest, ChoosingAHistoryEntrySetsBothPickersOfItsPair) {
    temp.WriteFile(
        "settings/rivenor.ini",
        "[MainForm]\r\nSwitch=1\r\nC_RecentFile1=2023/01/02 (月) 9:08:07\r\n"
        "W_RecentFile1=2022/12/31 (土) 23:59:59\r\nW_RecentFile2=2022/13/01 (?) 25:00:00\r\n");
    Open();
    Pick(0, QDate(2020, 2, 2), QTime(2, 2, 2));
    Pick(1, QDate(2021, 1, 1), QTime(1, 1, 1));
    Choose(0, 0);
    EXPECT_EQ(PairText(0), Q(u"2023/01/02 (月) 9:08:07"));
    EXPECT_EQ(PairText(1), Q(u"2021/01/01 (金) 1:01:01"));
    Choose(1, 0);
    EXPECT_EQ(PairText(1), Q(u"2022/12/31 (土) 23:59:59"));
    EXPECT_EQ(PairText(0), Q(u"2023/01/02 (月) 9:08:07"));
    // Choosing changes no list.
    EXPECT_EQ(Items(1).size(), 2);
    EXPECT_EQ(Items(1).front(), Q(u"2022/12/31 (土) 23:59:59"));
    EXPECT_TRUE(host.messages.empty());

    // An entry that reads as no date-time (a hand-edited file) is refused.
    Choose(1, 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(),
              (MessageBoxRequest{u"指定された日時が正しくありません。", MessageButtons::Ok,
                                 MessageIcon::Error, DefaultButton::First}));
    EXPECT_EQ(PairText(1), Q(u"2022/12/31 (土) 23:59:59"));
}

TEST_F(TimestampPageTest, CopyButtonsCopyOnePairToTheOther) {
    temp.WriteFile("settings/rivenor.ini",
                   "[MainForm]\r\nSwitch=1\r\nC_RecentFile1=2023/01/02 (月) 9:08:07\r\n"
                   "W_RecentFile1=2022/12/31 (土) 23:59:59\r\n");
    temp.Create({"work/a.txt"});
    Open();
    SetBaseline();
    TimeKind(1)->setChecked(false);  // copying does not care which kinds are checked
    // Command3(0) copies the creation pair to the last-write pair, Command3(1) back.
    for (const int from : {0, 1}) {
        SCOPED_TRACE(from);
        const int to = 1 - from;
        Pick(from, QDate(2019, 8, 9), QTime(7, 6, 5));
        Pick(to, QDate(2000, 1, 1), QTime(0, 0, 0));
        Combo(to)->setCurrentIndex(0);
        Button(from == 0 ? "Command3(0)" : "Command3(1)")->click();
        EXPECT_EQ(PairText(to), Q(u"2019/08/09 (金) 7:06:05"));
        EXPECT_EQ(PairText(from), Q(u"2019/08/09 (金) 7:06:05"));
        EXPECT_EQ(Combo(to)->currentIndex(), -1);
        EXPECT_EQ(Combo(to)->count(), 1);
    }
    EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TimestampPageTest, IndividualChangeOfTheSelectedFiles) {
    struct Case {
        std::vector<std::u16string> selected;
        const char16_t* more;  // after the first target's name
        const char16_t* which;
        const char16_t* result;
    };
    const Case cases[] = {
        {{u"a.txt"}, u"", u"このファイル", u"変更しました。"},
        {{u"a.txt", u"c.txt", u"d.txt"},
         u" 他2ファイル",
         u"これらのファイル",
         u"3件のファイルを変更しました。"},
    };
    temp.Create({"work/a.txt", "work/b.txt", "work/c.txt", "work/d.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        host.messages.clear();
        OpenPage();
        SelectFiles(c.selected);
        Button("Command4")->click();
        ASSERT_EQ(host.messages.size(), 2u);
        const MessageBoxRequest& question = host.messages[0];
        EXPECT_EQ(question.buttons, MessageButtons::YesNo);
        EXPECT_EQ(question.icon, MessageIcon::Question);
        EXPECT_EQ(question.defaultButton, DefaultButton::Second);
        // The first file's times as they were; its creation time is whatever the file
        // system keeps (or "不明" where it keeps none).
        const std::u16string head = u"'" + Work() + u"/a.txt'" + c.more + u"\r\n\r\n作成日時 = ";
        const std::u16string tail = std::u16string(u"\r\n更新日時 = 2001/01/01 01:00:00\r\n\r\n") +
                                    c.which + u"の日時を変更してよろしいですか?";
        EXPECT_EQ(question.text.substr(0, head.size()), head);
        ASSERT_GE(question.text.size(), tail.size());
        EXPECT_EQ(question.text.substr(question.text.size() - tail.size()), tail);
        EXPECT_EQ(host.messages[1], Info(c.result));
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            const bool selected =
                std::count(c.selected.begin(), c.selected.end(), ToU16(QLatin1String(name))) > 0;
            EXPECT_EQ(LastWrite(std::string("work/") + name), selected ? kPickedUtc : kBaseline)
                << name;
        }
        EXPECT_EQ(Items(1), QStringList{Q(u"2024/07/15 (月) 12:34:56")});
        EXPECT_TRUE(Button("Command4")->isEnabled());
        form.reset();
    }
}

TEST_F(TimestampPageTest, IndividualChangeWithoutSelectionChangesTheHighlightedFolderItself) {
    temp.Create({"work/a.txt", "work/sub/", "work/sub/c.txt"});
    struct Case {
        int highlight;  // Dir1's entry: -1 the open folder, 0 its first subfolder
        std::string folder;
        std::u16string shown;
    };
    const Case cases[] = {{-1, "work", u""}, {0, "work/sub", u"sub/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        host.messages.clear();
        OpenPage();
        // Neither the subfolder box nor the folders box plays a part here.
        IncludeSubfolders()->setChecked(true);
        IncludeFolders()->setChecked(true);
        FolderView()->SetListIndex(c.highlight);
        Button("Command4")->click();
        ASSERT_EQ(host.messages.size(), 2u);
        const std::u16string head = u"'" + Work() + u"/" + c.shown + u"'\r\n\r\n作成日時 = ";
        EXPECT_EQ(host.messages[0].text.substr(0, head.size()), head);
        const std::u16string tail =
            u"\r\n更新日時 = 2001/01/01 "
            u"01:00:00\r\n\r\nこのフォルダの日時を変更してよろしいですか?";
        ASSERT_GE(host.messages[0].text.size(), tail.size());
        EXPECT_EQ(host.messages[0].text.substr(host.messages[0].text.size() - tail.size()), tail);
        EXPECT_EQ(host.messages[1], Info(u"変更しました。"));
        for (const std::string path : {"work", "work/sub", "work/a.txt", "work/sub/c.txt"}) {
            EXPECT_EQ(LastWrite(path), path == c.folder ? kPickedUtc : kBaseline) << path;
        }
        // What the window reads afterwards leaves the folder's last access as set.
        EXPECT_EQ(TimesOf(c.folder).lastAccess, kPickedUtc);
        form.reset();
    }
}

TEST_F(TimestampPageTest, SelectedFilesStayInTheirFolderWhileDir1HighlightsASubfolder) {
    temp.Create({"work/a.txt", "work/sub/", "work/sub/a.txt"});
    OpenPage();
    FolderView()->SetListIndex(0);
    SelectFiles({u"a.txt"});
    Button("Command4")->click();
    ASSERT_EQ(host.messages.size(), 2u);
    const std::u16string head = u"'" + Work() + u"/a.txt'\r\n";
    EXPECT_EQ(host.messages[0].text.substr(0, head.size()), head);
    EXPECT_EQ(LastWrite("work/a.txt"), kPickedUtc);
    EXPECT_EQ(LastWrite("work/sub/a.txt"), kBaseline);
}

TEST_F(TimestampPageTest, IndividualChangeAnsweredNoOrWithoutFolderSupportChangesNothing) {
    temp.Create({"work/a.txt"});
    OpenPage();
    SelectFiles({u"a.txt"});
    host.answers = {kAnswerNo};
    Button("Command4")->click();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    EXPECT_EQ(Combo(1)->count(), 0);
    form.reset();

    // Where folders cannot be opened, no selection asks for a file name.
    platformId = 1;
    host.messages.clear();
    OpenPage();
    Button("Command4")->click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(),
              (MessageBoxRequest{u"ファイル名を入力して下さい。", MessageButtons::Ok,
                                 MessageIcon::Error, DefaultButton::First}));
    EXPECT_EQ(LastWrite("work"), kBaseline);
    EXPECT_EQ(Combo(1)->count(), 0);
}

}  // namespace
}  // namespace rivenor::testing
