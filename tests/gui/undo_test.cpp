// MNU_Undo: enabled only while File1's folder has a run to take back; asks, takes it back,
// reports, and shows the old names again.

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <chrono>
#include <filesystem>

#include "gui/form1_fixture.h"
#include "gui/widgets/window_run.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/user_data.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

class UndoMenuTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"work/a.txt", "work/b.txt", "other/c.txt", "data/"});
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(temp.Path("data") +
                                                   std::u16string(platform::PathSeparatorString()));
    }
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(dataBefore_);
        Form1Test::TearDown();
    }

    QAction* Undo() const { return form->findChild<QAction*>(QStringLiteral("MNU_Undo")); }

    void RenameWithNewInFront() {
        Rule(1)->click();
        TargetText()->setText(QStringLiteral("new_"));
        ExtensionText()->setText(QStringLiteral("txt"));
        WriteLog()->setChecked(false);
        Find<QPushButton>("Command1")->click();
        QApplication::processEvents();
    }

    // The last-write time of every file in work/, set on the timestamp page.
    void SetTimesOnTheTimestampPage() {
        TimestampMode()->click();
        TimeKind(1)->setChecked(true);
        Find<QDateEdit>("DatePickers(1)")->setDate(QDate(2003, 4, 5));
        Find<QTimeEdit>("TimePickers(1)")->setTime(QTime(6, 7, 8));
        Find<QPushButton>("Command2")->click();
        QApplication::processEvents();
        RenameMode()->click();
    }
    // Years since the file's last write.
    long YearsSinceWritten(const std::string& relative) const {
        const auto age = std::filesystem::file_time_type::clock::now() -
                         std::filesystem::last_write_time(temp.path() / relative);
        return static_cast<long>(std::chrono::duration_cast<std::chrono::hours>(age).count() /
                                 (24 * 365));
    }

private:
    std::u16string dataBefore_;
};

TEST_F(UndoMenuTest, TakesTheLastRunBackAndIsThenDisabled) {
    Open();
    EXPECT_EQ(Undo()->text(), Q(u"元に戻す(&U)"));
    EXPECT_FALSE(Undo()->isEnabled());
    RenameWithNewInFront();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
    EXPECT_TRUE(Undo()->isEnabled());

    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0].text,
        u"'" + Work() + u"/' フォルダで最後に行った2件の変換を\r\n\r\n元に戻してよろしいですか?");
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(host.messages[0].defaultButton, DefaultButton::Second);
    EXPECT_EQ(host.messages[1].text, u"2件の変換を元に戻しました。");
    EXPECT_EQ(host.messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_EQ(temp.ReadFile("work/a.txt"), "work/a.txt");
    EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, AnsweredNoLeavesEverythingAsItIs) {
    Open();
    RenameWithNewInFront();
    host = {};
    host.answers = {kAnswerNo};
    Undo()->trigger();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
    EXPECT_TRUE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, FollowsTheFolderShown) {
    Open();
    RenameWithNewInFront();
    ASSERT_TRUE(Undo()->isEnabled());
    ASSERT_TRUE(FileView()->SetPath(temp.Path("other")));
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
    ASSERT_TRUE(FileView()->SetPath(Work()));
    QApplication::processEvents();
    EXPECT_TRUE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, FilesWhoseTimesWereSetSinceGoBackAndTheItemIsThenDisabled) {
    temp.Create({"work/c.txt"});
    Open();
    RenameWithNewInFront();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt", u"new_c.txt"}));
    host = {};
    SetTimesOnTheTimestampPage();
    ASSERT_EQ(host.messages.size(), 2u);
    ASSERT_EQ(host.messages[1].text, u"3件のファイルを変更しました。");
    ASSERT_GT(YearsSinceWritten("work/new_a.txt"), 15);
    EXPECT_TRUE(Undo()->isEnabled());

    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0].text,
        u"'" + Work() + u"/' フォルダで最後に行った3件の変換を\r\n\r\n元に戻してよろしいですか?");
    EXPECT_EQ(host.messages[1].text, u"3件の変換を元に戻しました。");
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"c.txt"}));
    EXPECT_GT(YearsSinceWritten("work/a.txt"), 15);  // only the names changed
    EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, FilesRemovedSinceAreToldOfAndLeaveTheItemDisabled) {
    Open();
    RenameWithNewInFront();
    ASSERT_TRUE(platform::DeleteFile(temp.Path("work/new_b.txt")));
    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text,
              u"1件の変換を元に戻しました。\r\n1件のファイルは変換後に削除または置き換えられた"
              u"ため、元に戻しませんでした。\r\n\r\n次のファイルは元の名前に戻っていません。\r\n"
              u"new_b.txt → b.txt（削除または置き換えられた）");
    EXPECT_EQ(host.messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt"}));
    EXPECT_FALSE(Undo()->isEnabled());

    // Once every renamed file is gone there is nothing to offer, before any undo.
    RenameWithNewInFront();
    ASSERT_TRUE(Undo()->isEnabled());
    ASSERT_TRUE(platform::DeleteFile(temp.Path("work/new_a.txt")));
    FileView()->Refresh();
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, ShowsProgressInTheCaptionWithTheItemDisabledMeanwhile) {
    Open();
    RenameWithNewInFront();
    const QString caption = form->windowTitle();
    struct Seen {
        QString caption;
        bool enabled;
    };
    std::vector<Seen> seen;
    host = {};
    {
        platform::ScopedFaultHook look([&](platform::FsCall call, std::string_view) {
            if (call == platform::FsCall::Rename)
                OnWindowThread([&] { seen.push_back({form->windowTitle(), Undo()->isEnabled()}); });
            return 0;
        });
        Undo()->trigger();
    }
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.caption.startsWith(Q(u"元に戻し中・・・ "))) << s.caption.toStdString();
        EXPECT_TRUE(s.caption.endsWith(Q(u"／2"))) << s.caption.toStdString();
        EXPECT_FALSE(s.enabled);
    }
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
}

// Esc during an undo stops it after the file in hand; the rest can be taken back later.
TEST_F(UndoMenuTest, EscStopsTheUndoAfterTheFileInHandAndTheRestGoesBackLater) {
    Open();
    RenameWithNewInFront();
    host = {};
    const QString caption = form->windowTitle();
    QString captionAtSummary;
    bool inputsOff = false;
    {
        int renames = 0;
        platform::ScopedFaultHook look([&](platform::FsCall call, std::string_view) {
            if (call != platform::FsCall::Rename || ++renames != 1) return 0;
            OnWindowThread([&] {
                inputsOff = !Find("Dir1")->isEnabled() && !Find("Command1")->isEnabled() &&
                            !Undo()->isEnabled() &&
                            form->findChild<QPushButton*>(QStringLiteral("cmdStop")) != nullptr;
                SendKey(form.get(), Qt::Key_Escape);
            });
            return 0;
        });
        host.onMessage = [&](const MessageBoxRequest&) { captionAtSummary = form->windowTitle(); };
        Undo()->trigger();
    }
    EXPECT_TRUE(inputsOff);
    EXPECT_EQ(captionAtSummary, caption);  // not the progress of the undo stopped
    EXPECT_EQ(form->windowTitle(), caption);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text,
              u"1件の変換を元に戻した所で中止しました。\r\n1件のファイルは元に戻していません。"
              u"\r\nもう一度「元に戻す」を行うと、残りを元に戻します。");
    QApplication::processEvents();
    EXPECT_EQ(FileNames().size(), 2u);
    EXPECT_TRUE(Undo()->isEnabled());
    EXPECT_TRUE(Find("Command1")->isEnabled());

    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, IsOfferedForTheFolderOpenedThroughALink) {
    if (!MakeFolderLink(temp.path() / "work", temp.path() / "link")) {
        GTEST_SKIP() << "no folder links here";
    }
    Open();
    RenameWithNewInFront();
    ASSERT_TRUE(FileView()->SetPath(temp.Path("link")));
    QApplication::processEvents();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
    EXPECT_TRUE(Undo()->isEnabled());
    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"2件の変換を元に戻しました。");
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_FALSE(Undo()->isEnabled());
    ASSERT_TRUE(FileView()->SetPath(Work()));
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
