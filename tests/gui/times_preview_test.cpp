// The preview of a timestamp batch and the undo of the last batch, on the timestamp page,
// on real temporary folders with the questions answered by a scripted host.

#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <filesystem>
#include <set>

#include "gui/form1_fixture.h"
#include "gui/preview/times_preview_window.h"
#include "gui/widgets/control_values.h"
#include "platform/file_times.h"
#include "support/time_zone.h"

namespace rivenor::testing {
namespace {

using platform::FileTime;
using platform::FileTimeFromUnix;

constexpr FileTime kBaseline = FileTimeFromUnix(978307200);  // 2001-01-01 00:00:00 UTC
// 2024/07/15 12:34:56 in Berlin (summer time) is 10:34:56 UTC.
constexpr FileTime kPickedUtc = FileTimeFromUnix(1721039696);

MessageBoxRequest Info(std::u16string text) {
    return {std::move(text), MessageButtons::Ok, MessageIcon::Information, DefaultButton::First};
}

class TimesPreviewTest : public Form1Test {
protected:
    void SetUp() override {
        PinBerlinTimeZone();
        Form1Test::SetUp();
        temp.Create({"work/a.txt", "work/b.txt", "work/sub/", "work/sub/c.txt"});
    }

    // The window on the timestamp page, the whole tree with its folders in scope, the
    // last-write pickers at the picked value and everything under work/ at the baseline.
    Form1& OpenPage() {
        Form1& window = Open();
        TimestampMode()->click();
        Find<QDateEdit>("DatePickers(1)")->setDate(QDate(2024, 7, 15));
        Find<QTimeEdit>("TimePickers(1)")->setTime(QTime(12, 34, 56));
        SetCheckValue(IncludeSubfolders(), 1);
        IncludeFolders()->setChecked(true);
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(temp.path() / "work")) {
            SetTimes(entry.path().u16string(), kBaseline);
        }
        return window;
    }
    static void SetTimes(const std::u16string& path, FileTime time) {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(
            handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
    }
    FileTime LastWrite(const std::string& relative) const {
        platform::FileTimes times;
        EXPECT_TRUE(
            platform::ReadFileTimes(temp.Path(relative), platform::kOpenFolderFlag, times).ok());
        return times.lastWrite;
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }

    // Clicks CommandTimesPreview and hands each preview it shows, in turn, to the next of
    // `inspect`, which may start it (cmdRun); a preview left open is closed.
    int WithTimesPreviews(std::vector<std::function<void(TimesPreviewWindow&)>> inspect) {
        int shown = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = qobject_cast<TimesPreviewWindow*>(QApplication::activeModalWidget());
            if (window == nullptr || window->property("seen").toBool()) return;
            window->setProperty("seen", true);
            if (static_cast<std::size_t>(shown) < inspect.size()) inspect[shown](*window);
            ++shown;
            if (window->isVisible()) window->reject();
        });
        poll.start(5);
        Button("CommandTimesPreview")->click();
        return shown;
    }

    static std::set<QString> Column(const TimesPreviewWindow& window, int column) {
        std::set<QString> cells;
        const auto* model = window.Model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells.insert(model->index(row, column).data().toString());
        return cells;
    }
};

TEST_F(TimesPreviewTest, ShowsEveryObjectWithItsTimesAndStartsExactlyThat) {
    OpenPage();
    const int shown = WithTimesPreviews({[&](TimesPreviewWindow& window) {
        EXPECT_EQ(window.objectName(), QStringLiteral("FormTimesPreview"));
        EXPECT_EQ(window.windowTitle(), Q(u"日時のプレビュー"));
        EXPECT_EQ(Column(window, TimesPreviewModel::kName),
                  (std::set<QString>{"a.txt", "b.txt", "sub/", "sub/c.txt"}));
        EXPECT_EQ(Column(window, TimesPreviewModel::kWriteNow),
                  std::set<QString>{"2001/01/01 01:00:00"});
        EXPECT_EQ(Column(window, TimesPreviewModel::kWriteNew),
                  std::set<QString>{"2024/07/15 12:34:56"});
        EXPECT_EQ(Column(window, TimesPreviewModel::kOutcome), std::set<QString>{Q(u"変更する")});
        EXPECT_EQ(window.findChild<QLabel*>("lblSummary")->text(),
                  Q(u"4件のファイルの日時を変更します。"));
        // Nothing is touched before the start.
        EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
        window.findChild<QPushButton*>("cmdRun")->click();
    }});
    EXPECT_EQ(shown, 1);
    // The preview was the question: only the result is shown.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], Info(u"4件のファイルを変更しました。"));
    for (const char* path : {"work/a.txt", "work/b.txt", "work/sub", "work/sub/c.txt"})
        EXPECT_EQ(LastWrite(path), kPickedUtc) << path;
    EXPECT_TRUE(Button("CommandTimesUndo")->isEnabled());
}

// What changed since the preview is not started: the preview is made again.
TEST_F(TimesPreviewTest, FolderChangedSinceThePreviewIsPreviewedAgain) {
    OpenPage();
    const int shown = WithTimesPreviews({
        [&](TimesPreviewWindow& window) {
            temp.Create({"work/new.txt"});
            window.findChild<QPushButton*>("cmdRun")->click();
        },
        [&](TimesPreviewWindow& window) {
            EXPECT_EQ(window.Model()->rowCount(), 5);
            EXPECT_EQ(window.findChild<QLabel*>("lblSummary")->text(),
                      Q(u"5件のファイルの日時を変更します。"));
        },
    });
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              u"プレビューの後でフォルダの内容が変わりました。プレビューを更新しました。");
    EXPECT_EQ(LastWrite("work/a.txt"), kBaseline);
    EXPECT_FALSE(Button("CommandTimesUndo")->isEnabled());
}

// A window opened later finds the batch in the store and takes it back; a file replaced
// since keeps the times it has.
TEST_F(TimesPreviewTest, UndoAfterTheWindowWasOpenedAgainSkipsAReplacedFile) {
    OpenPage();
    EXPECT_FALSE(Button("CommandTimesUndo")->isEnabled());
    Button("Command2")->click();
    ASSERT_EQ(LastWrite("work/a.txt"), kPickedUtc);
    form.reset();

    std::filesystem::remove(temp.path() / "work/b.txt");
    temp.WriteFile("work/b.txt", "another file");
    const FileTime replaced = LastWrite("work/b.txt");
    Open();
    TimestampMode()->click();
    QPushButton* undo = Button("CommandTimesUndo");
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), Q(u"元に戻す"));
    host.messages.clear();
    undo->click();

    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, u"'" + Work() +
                                         u"/' フォルダで最後に行った4件の日時の変更を"
                                         u"\r\n\r\n元に戻してよろしいですか?");
    EXPECT_EQ(host.messages[1].text,
              u"3件のファイルの日時を元に戻しました。\r\n"
              u"1件のファイルは変更後に削除または置き換えられたため、元に戻しませんでした。");
    for (const char* path : {"work/a.txt", "work/sub", "work/sub/c.txt"})
        EXPECT_EQ(LastWrite(path), kBaseline) << path;
    EXPECT_EQ(LastWrite("work/b.txt"), replaced);
    EXPECT_FALSE(undo->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
