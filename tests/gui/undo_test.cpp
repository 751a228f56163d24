// MNU_Undo: enabled only while File1's folder has a run to take back; asks, takes it back,
// reports, and shows the old names again.

#include <QAction>
#include <QPushButton>

#include "gui/form1_fixture.h"
#include "platform/file_system.h"
#include "platform/user_data.h"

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
        Radio("Option2(1)")->click();
        Text("Text1")->setText(QStringLiteral("new_"));
        Text("Text5")->setText(QStringLiteral("txt"));
        Check("Check5")->setChecked(false);
        Find<QPushButton>("Command1")->click();
        QApplication::processEvents();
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
    EXPECT_EQ(host.messages[1].text, u"2件のファイルを変換しました。");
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
    ASSERT_TRUE(File1()->SetPath(temp.Path("other")));
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
    ASSERT_TRUE(File1()->SetPath(Work()));
    QApplication::processEvents();
    EXPECT_TRUE(Undo()->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
