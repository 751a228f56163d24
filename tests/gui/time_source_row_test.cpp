// Where the timestamp page takes its new times from: the drop-down TimeSource and the
// fields of its sources, through the window on real temporary folders.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/form1_fixture.h"
#include "gui/widgets/drop_line_edit.h"
#include "platform/file_times.h"
#include "support/time_zone.h"

namespace rivenor::testing {
namespace {

using platform::FileTime;
using platform::FileTimeFromUnix;

// Runs the timestamp page on real files, once per kind of time source, and reads the write times
// back from disk. OpenPage creates the files, sets them to this baseline and only then opens the
// window, so an untouched file can be told from a changed one. A test picks a source by its
// caption with Choose, presses Command2 through Run, and looks at host.messages. A run that goes
// through leaves two messages there, the last being the result; a refused one leaves a single
// message.
constexpr FileTime kBaseline = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
// Berlin is two hours ahead of UTC in July, so this is 08:30:00 UTC.
constexpr FileTime kNameUtc = FileTimeFromUnix(1721032200);  // 2024-07-15 10:30:00 CEST

class TimeSourceRowTest : public Form1Test {
protected:
    void SetUp() override {
        // A date in a file name is read as local time, so the zone is fixed to give the same
        // instant on every machine.
        PinBerlinTimeZone();
        Form1Test::SetUp();
    }
    void OpenPage(const std::vector<std::string>& files) {
        temp.Create(files);
        for (const std::string& file : files) SetLastWrite(file, kBaseline);
        Open();
        TimestampMode()->click();
    }
    void SetLastWrite(const std::string& relative, FileTime time) const {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(handle.Open(temp.Path(relative), platform::TimesAccess::ReadWrite, 0).ok());
        // The first time is left out of the change; the other two both get the given value.
        ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
    }
    FileTime LastWrite(const std::string& relative) const {
        platform::FileTimes times;
        // ASSERT macros need a function that returns void, so this one goes on after a failure and
        // returns what it has.
        EXPECT_TRUE(platform::ReadFileTimes(temp.Path(relative), 0, times).ok());
        return times.lastWrite;
    }
    QComboBox* Source() const { return Find<QComboBox>("TimeSource"); }
    void Choose(const char16_t* caption) const {
        const int index = Source()->findText(Q(caption));
        // findText gives -1 for an unknown caption, and setting that index would clear the
        // selection instead of failing.
        ASSERT_GE(index, 0);
        Source()->setCurrentIndex(index);
    }
    void Run(const char* command) const { Find<QPushButton>(command)->click(); }
};

TEST_F(TimeSourceRowTest, ListsTheSourcesAndShowsWhatEachNeeds) {
    OpenPage({});
    QStringList items;
    for (int i = 0; i < Source()->count(); ++i) items << Source()->itemText(i);
    EXPECT_EQ(items, (QStringList{Q(u"指定した日時"), Q(u"撮影日時"), Q(u"ファイル名の日付"),
                                  Q(u"基準ファイルの日時"), Q(u"日時をずらす")}));
    EXPECT_EQ(Source()->currentText(), Q(u"指定した日時"));
    struct Case {
        const char16_t* source;
        bool shift, reference, pickers;
    };
    // The first two flags tell whether a source's own fields are shown; the third tells whether
    // the date pickers are enabled, as they stay in place for each source. The date from the file
    // name keeps them enabled too.
    const Case cases[] = {
        {u"指定した日時", false, false, true},     {u"撮影日時", false, false, false},
        {u"ファイル名の日付", false, false, true}, {u"基準ファイルの日時", false, true, false},
        {u"日時をずらす", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.source).toStdString());
        Choose(c.source);
        EXPECT_EQ(Shown("TimeShift"), c.shift);
        EXPECT_EQ(Shown("ReferenceFile"), c.reference);
        EXPECT_EQ(Shown("ReferenceBrowse"), c.reference);
        for (const char* picker : {"Picture1(1)", "Picture2(1)", "Command3(1)", "Combo1(1)"})
            EXPECT_EQ(Find(picker)->isEnabled(), c.pickers) << picker;
    }
}

TEST_F(TimeSourceRowTest, NameDatesThroughTheBatchCountFilesWithoutOne) {
    OpenPage({"work/IMG_20240715_103000.jpg", "work/holiday.jpg"});
    Choose(u"ファイル名の日付");
    Run("Command2");
    // The first message belongs to the start of the run, the second is the result. It counts
    // holiday.jpg separately and carries a warning icon, since no date was found for it.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              (MessageBoxRequest{u"1件のファイルを変更しました。\r\n"
                                 u"1件のファイルは日時が見つからないため、変更しませんでした。",
                                 MessageButtons::Ok, MessageIcon::Warning, DefaultButton::First}));
    EXPECT_EQ(LastWrite("work/IMG_20240715_103000.jpg"), kNameUtc);
    EXPECT_EQ(LastWrite("work/holiday.jpg"), kBaseline);
    // The history keeps picked date-times only.
    EXPECT_EQ(Find<QComboBox>("Combo1(1)")->count(), 0);
}

TEST_F(TimeSourceRowTest, ShiftAndReferenceRefuseMissingInputsThenApply) {
    // The reference file lies outside work, so the batch does not touch it and the results speak
    // of one file.
    OpenPage({"work/a.txt", "reference.txt"});
    SetLastWrite("reference.txt", kNameUtc);
    Choose(u"日時をずらす");
    // An empty field, a text without sign and seconds, and one with 25 hours and 61 minutes are
    // all refused with the same message, before any file is changed.
    for (const char* typed : {"", "1:00", "+25:61:00"}) {
        host.messages.clear();
        Text("TimeShift")->setText(QString::fromLatin1(typed));
        Run("Command2");
        ASSERT_EQ(host.messages.size(), 1u) << typed;
        EXPECT_EQ(
            host.messages[0],
            (MessageBoxRequest{u"ずらす時間は ±[日 ]時:分:秒 の形で入力して下さい。"
                               u"（例: -01:00:00、+2 00:00:00）",
                               MessageButtons::Ok, MessageIcon::Error, DefaultButton::First}));
        EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    }
    host.messages.clear();
    Text("TimeShift")->setText(QStringLiteral("-1 01:00:00"));
    Run("Command2");
    ASSERT_EQ(host.messages.size(), 2u);
    // The minus sign covers the day and the time together: 86400 + 3600 = 90000 seconds back, not
    // a day back and an hour forward.
    EXPECT_EQ(LastWrite("work/a.txt"), FileTimeFromUnix(978307200 - 90000));

    Choose(u"基準ファイルの日時");
    host.messages.clear();
    Run("Command2");
    // The field is still empty, so the run ends with this one message.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"基準ファイルを指定して下さい。");
    // A file dropped on the field becomes the reference.
    emit Find<DropLineEdit>("ReferenceFile")
        ->pathsDropped({temp.Path("reference.txt"), temp.Path("work/a.txt")});
    // Two paths were dropped, and the first one is taken.
    EXPECT_EQ(Text("ReferenceFile")->text(), ToQString(temp.Path("reference.txt")));
    host.messages.clear();
    Run("Command2");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"1件のファイルを変更しました。");
    // The file had been shifted before; it now has exactly the write time of the reference,
    // whatever its own was.
    EXPECT_EQ(LastWrite("work/a.txt"), kNameUtc);
}

}  // namespace
}  // namespace rivenor::testing
