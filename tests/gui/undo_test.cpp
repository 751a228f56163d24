// MNU_Undo: enabled only while File1's folder has a run to take back; asks, takes it back,
// reports, and shows the old names again.

#include <QAction>
#include <QDateEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <functional>

#include "gui/form1_fixture.h"
#include "gui/widgets/window_run.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/user_data.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

// Drives the form's undo and redo items and the history window against real files in a temporary
// folder, then checks file names and message boxes. A test opens the form, renames through its
// controls, clears `host` and triggers an item; when the action goes ahead, messages[0] is the
// question and messages[1] the report. Where an action is followed by event processing, that lets
// the form catch up before its list and items are read. The user data folder points into the
// temporary tree for the length of a test.
class UndoMenuTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        // Create fills a file with its own relative path, so a test can later tell by content that
        // a.txt is the same file that was there before the renames. It can be called again to add
        // to the tree.
        temp.Create({"work/a.txt", "work/b.txt", "other/c.txt", "data/"});
        // Saved before the override, since that is set through a free function and would otherwise
        // outlast this fixture.
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(temp.Path("data") +
                                                   std::u16string(platform::PathSeparatorString()));
    }
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(dataBefore_);
        Form1Test::TearDown();
    }

    // Looks the action up on each call and, unlike Find, reports nothing when it is missing:
    // callers dereference the result directly.
    QAction* Undo() const { return form->findChild<QAction*>(QStringLiteral("MNU_Undo")); }

    // Runs one rename through the form's controls on the folder shown: a.txt becomes new_a.txt. It
    // sets the rule, text and extension itself, so it can be called again after an undo, whatever
    // the controls held before.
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
        // The picker index matches the time kind chosen, here the last-write time. The run works
        // on the names the folder has at that moment.
        TimestampMode()->click();
        TimeKind(1)->setChecked(true);
        Find<QDateEdit>("DatePickers(1)")->setDate(QDate(2003, 4, 5));
        Find<QTimeEdit>("TimePickers(1)")->setTime(QTime(6, 7, 8));
        Find<QPushButton>("Command2")->click();
        QApplication::processEvents();
        // Back to the rename page, so the form is left in the mode the other helpers and checks
        // expect.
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

    // Drops what the rename run recorded, so the counts below cover the undo alone. With no answer
    // queued the question is taken as agreed to; a refusal has to be put in `answers`.
    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0].text,
        u"'" + Work() + u"/' フォルダで最後に行った2件の変換を\r\n\r\n元に戻してよろしいですか?");
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
    // The second button is No, so pressing Enter without reading leaves the files as they are.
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
    // A refusal ends after the question, with no report, and the run stays available.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
    EXPECT_TRUE(Undo()->isEnabled());
}

TEST_F(UndoMenuTest, FollowsTheFolderShown) {
    Open();
    RenameWithNewInFront();
    ASSERT_TRUE(Undo()->isEnabled());
    // No run was made in other/, so the item goes off there. Coming back to work/ turns it on
    // again: leaving a folder does not discard its run.
    ASSERT_TRUE(FileView()->SetPath(temp.Path("other")));
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
    ASSERT_TRUE(FileView()->SetPath(Work()));
    QApplication::processEvents();
    EXPECT_TRUE(Undo()->isEnabled());
}

// A timestamp batch is a change of the history like a run: 元に戻す takes it back first,
// then the run before it, and the history window lists its time changes.
TEST_F(UndoMenuTest, TakesATimestampBatchBackBeforeTheRunBeforeIt) {
    temp.Create({"work/c.txt"});
    Open();
    RenameWithNewInFront();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt", u"new_c.txt"}));
    host = {};
    SetTimesOnTheTimestampPage();
    ASSERT_EQ(host.messages.size(), 2u);
    ASSERT_EQ(host.messages[1].text, u"3件のファイルを変更しました。");
    // The new date is checked on the disk itself, so that the 0 years expected after the undo
    // proves a change back.
    ASSERT_GT(YearsSinceWritten("work/new_a.txt"), 15);
    EXPECT_TRUE(Undo()->isEnabled());

    bool listed = false;
    // Opening the history window blocks inside trigger() until it is closed, so the inspection is
    // queued first and runs in the window's own event loop. `listed` shows that it got as far as
    // the entries; without it, a callback that returned early would pass unnoticed.
    QTimer::singleShot(0, form.get(), [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (window == nullptr || window->objectName() != QStringLiteral("FormHistory")) return;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("HistoryList"));
        auto* details = window->findChild<QListView*>(QStringLiteral("HistoryDetails"));
        if (list && details && list->topLevelItemCount() == 2) {
            listed = true;
            EXPECT_EQ(list->topLevelItem(0)->text(1),
                      Q(u"タイムスタンプの変更: 指定した日時（更新日時 2003/04/05 06:07:08）"));
            EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("3"));
            EXPECT_EQ(list->topLevelItem(0)->text(3), Q(u"実行済み"));
            ASSERT_EQ(details->model()->rowCount(), 3);
            QStringList names;
            for (int row = 0; row < 3; ++row) {
                const QString line = details->model()->index(row, 0).data().toString();
                EXPECT_TRUE(line.contains(Q(u": 更新日時 "))) << line.toStdString();
                EXPECT_TRUE(line.endsWith(Q(u" → 2003/04/05 06:07:08"))) << line.toStdString();
                // Takes the text before the first colon, which is the file name; the colons of the
                // time come later in the line.
                names.push_back(line.section(QLatin1Char(':'), 0, 0));
            }
            // Sorted because the order of the rows is not what is tested here.
            names.sort();
            EXPECT_EQ(names, (QStringList{QStringLiteral("new_a.txt"), QStringLiteral("new_b.txt"),
                                          QStringLiteral("new_c.txt")}));
        }
        // Ends the modal loop, which lets the trigger() below return.
        window->reject();
    });
    Item("MNU_History")->trigger();
    EXPECT_TRUE(listed);

    host = {};
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, u"'" + Work() +
                                         u"/' フォルダで最後に行った3件の日時の変更を\r\n\r\n"
                                         u"元に戻してよろしいですか?");
    EXPECT_EQ(host.messages[1].text, u"3件のファイルの日時を元に戻しました。");
    // The files were created by this test, so their restored times are less than a year old. The
    // names stay, since the time change alone was taken back.
    EXPECT_EQ(YearsSinceWritten("work/new_a.txt"), 0);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt", u"new_c.txt"}));
    // The rename run lies beneath the time change and is now the next to go back.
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
    // The report splits the run: a.txt went back, while the deleted file is counted apart and
    // listed with its new name and the old one it did not regain. Nothing of the run is left to
    // undo, so the item goes off although one file was not restored.
    EXPECT_EQ(host.messages[1].text,
              u"1件の変換を元に戻しました。\r\n1件のファイルは変換後に削除または置き換えられた"
              u"ため、元に戻しませんでした。\r\n\r\n次のファイルは元の名前に戻っていません。\r\n"
              u"new_b.txt → b.txt（削除または置き換えられた）");
    EXPECT_EQ(host.messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt"}));
    EXPECT_FALSE(Undo()->isEnabled());

    // Once every renamed file is gone there is nothing to offer, before any undo.
    RenameWithNewInFront();
    // Just a.txt is left in the folder by now, so this run has one file, and deleting that one
    // empties it.
    ASSERT_TRUE(Undo()->isEnabled());
    ASSERT_TRUE(platform::DeleteFile(temp.Path("work/new_a.txt")));
    // The file was deleted outside the form, so the list has to be read again before the item can
    // follow.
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
        // The hook is called as a rename is about to happen, which gives a view of the form in the
        // middle of the undo. Widgets may be touched on the GUI thread alone, hence
        // OnWindowThread. Returning 0 lets the rename go ahead, and the hook ends with this scope.
        platform::ScopedFaultHook look([&](platform::FsCall call, std::string_view) {
            if (call == platform::FsCall::Rename)
                OnWindowThread([&] { seen.push_back({form->windowTitle(), Undo()->isEnabled()}); });
            return 0;
        });
        Undo()->trigger();
    }
    // One look for each of the two files. This is checked straight after trigger(), which
    // therefore has to return with the undo finished.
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
            // The counter moves for Rename calls alone, because the left side is tested first. The
            // first rename gets past this line; later ones go through untouched.
            if (call != platform::FsCall::Rename || ++renames != 1) return 0;
            OnWindowThread([&] {
                inputsOff = !Find("Dir1")->isEnabled() && !Find("Command1")->isEnabled() &&
                            !Undo()->isEnabled() &&
                            form->findChild<QPushButton*>(QStringLiteral("cmdStop")) != nullptr;
                // Esc arrives before the first rename is carried out. That file is still finished,
                // and the second is not begun: one undone, one left.
                SendKey(form.get(), Qt::Key_Escape);
            });
            return 0;
        });
        // Called for the question and again for the report; the later call overwrites the earlier,
        // so the caption at the report is what remains.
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
    // Just the number of files is checked, as either of the two may have been the one taken back
    // first.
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
    // The run was made under the path work/, yet it has to be found for the same folder reached by
    // another path.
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
    // Undone through the link, the run counts as undone under the real path too.
    ASSERT_TRUE(FileView()->SetPath(Work()));
    QApplication::processEvents();
    EXPECT_FALSE(Undo()->isEnabled());
}

// MNU_Redo follows MNU_Undo in the ツール menu: enabled once a run was undone, it gives the
// files their new names again, and a new run after an undo leaves nothing to redo.
TEST_F(UndoMenuTest, RedoCarriesTheUndoneRunOutAgain) {
    Open();
    QStringList items;
    for (QAction* action : Find<QMenu>("MNU_Tools")->actions())
        items.push_back(action->objectName());
    EXPECT_EQ(items.mid(0, 3), (QStringList{QStringLiteral("MNU_Undo"), QStringLiteral("MNU_Redo"),
                                            QStringLiteral("MNU_History")}));
    QAction* redo = Item("MNU_Redo");
    EXPECT_EQ(redo->text(), Q(u"やり直す(&R)"));
    EXPECT_EQ(Item("MNU_History")->text(), Q(u"履歴(&H)"));
    EXPECT_FALSE(redo->isEnabled());
    RenameWithNewInFront();
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_TRUE(redo->isEnabled());

    host = {};
    redo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0].text,
        u"'" + Work() + u"/' フォルダで元に戻した2件の変換を\r\n\r\nやり直してよろしいですか?");
    EXPECT_EQ(host.messages[1].text, u"2件の変換をやり直しました。");
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"new_a.txt", u"new_b.txt"}));
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(Undo()->isEnabled());

    // Undone a second time so that there is something to redo, which the new run then has to
    // clear.
    Undo()->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(redo->isEnabled());
    RenameWithNewInFront();
    EXPECT_FALSE(redo->isEnabled());
}

// 履歴: the changes newest first with counts and states, the renames of the one chosen,
// ここまで元に戻す from the keyboard, and the window's size kept.
TEST_F(UndoMenuTest, HistoryWindowListsTheChangesAndUndoesBackToTheOneChosen) {
    Open();
    RenameWithNewInFront();
    // The rule and extension stay as the first run left them, so a.txt, by now new_a.txt, becomes
    // x_new_a.txt.
    TargetText()->setText(QStringLiteral("x_"));
    Find<QPushButton>("Command1")->click();
    QApplication::processEvents();
    ASSERT_EQ(FileNames(), (std::vector<std::u16string>{u"x_new_a.txt", u"x_new_b.txt"}));

    // Opens the history window, runs `inspect` in its modal loop and tells whether the window
    // appeared. An ASSERT failing in `inspect` leaves that function alone, so the window is still
    // closed here and trigger() returns.
    const auto withHistory = [&](const std::function<void(QDialog&)>& inspect) {
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (window == nullptr || window->objectName() != QStringLiteral("FormHistory")) return;
            shown = true;
            inspect(*window);
            if (window->isVisible()) window->reject();
        });
        Item("MNU_History")->trigger();
        return shown;
    };
    host = {};
    EXPECT_TRUE(withHistory([&](QDialog& window) {
        // The renames of the chosen change follow the list.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(window.windowTitle(), Q(u"履歴"));
        auto* list = window.findChild<QTreeWidget*>(QStringLiteral("HistoryList"));
        auto* details = window.findChild<QListView*>(QStringLiteral("HistoryDetails"));
        const auto lines = [details] {
            QStringList shown;
            for (int row = 0; row < details->model()->rowCount(); ++row)
                shown.push_back(details->model()->index(row, 0).data().toString());
            return shown.join(QLatin1Char('\n'));
        };
        auto* undoTo = window.findChild<QPushButton*>(QStringLiteral("HistoryUndoTo"));
        ASSERT_TRUE(list && details && undoTo);
        EXPECT_EQ(undoTo->text(), Q(u"ここまで元に戻す(&B)"));
        EXPECT_EQ(window.focusWidget(), list);
        // Tab goes list, details, ここまで元に戻す, 閉じる.
        const auto nextTab = [](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(from->window()))
                next = next->nextInFocusChain();
            return next;
        };
        EXPECT_EQ(nextTab(list), details);
        EXPECT_EQ(nextTab(details), undoTo);
        EXPECT_EQ(nextTab(undoTo)->objectName(), QStringLiteral("HistoryClose"));
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QTreeWidgetItem* newest = list->topLevelItem(0);
        EXPECT_EQ(newest->text(1), Q(u"先頭に追加 「x_」（拡張子 txt）"));
        EXPECT_EQ(newest->text(2), QStringLiteral("2"));
        EXPECT_EQ(newest->text(3), Q(u"実行済み"));
        EXPECT_EQ(lines(), Q(u"new_a.txt → x_new_a.txt\nnew_b.txt → x_new_b.txt"));
        // Down to the older run, then the button from the keyboard: both runs go back.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
        EXPECT_EQ(lines(), Q(u"a.txt → new_a.txt\nb.txt → new_b.txt"));
        QTest::keyClick(undoTo, Qt::Key_Space);
        QApplication::processEvents();
        // Undone changes stay in the list with a new state, so that the history is not shortened
        // by an undo.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(3), Q(u"元に戻した"));
        EXPECT_EQ(list->topLevelItem(1)->text(3), Q(u"元に戻した"));
        // Compared when the window is opened again at the end of the test.
        window.resize(640, 420);
    }));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0].text,
        u"'" + Work() +
            u"/' フォルダで行った変更のうち、新しい方から2件を\r\n\r\n元に戻してよろしいですか?");
    // One question covers both runs, and its 2 counts changes; the report then has a section for
    // each run, newest first, whose 2 counts files.
    EXPECT_EQ(host.messages[1].text,
              u"■ 先頭に追加 「x_」（拡張子 txt）\r\n2件の変換を元に戻しました。\r\n\r\n"
              u"■ 先頭に追加 「new_」（拡張子 txt）\r\n2件の変換を元に戻しました。");
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt"}));
    EXPECT_TRUE(withHistory([&](QDialog& window) { EXPECT_EQ(window.size(), QSize(640, 420)); }));
}

}  // namespace
}  // namespace rivenor::testing
