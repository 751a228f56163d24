// MNU_Preview: the dry run shown as a table, failures highlighted, the counts of the
// summary, and the start button that runs the rename as Command1 does.

#include "gui/preview/preview_window.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "gui/form1_fixture.h"
#include "platform/fault_injection.h"
#include "settings/settings.h"

namespace rivenor::testing {
namespace {

// Opens the preview from the menu on folders built in a temporary directory and inspects it while
// it is up. Each test fills in the rename page, then passes a callback to Preview, which hands it
// the live window; the callback reads the table and labels and may press a button. Effects are
// then checked in three places: the form's file list, the names and contents on disk, and the
// messages recorded by the host. The page must be filled in before Preview is called, since the
// prediction is made from it.
class PreviewWindowTest : public Form1Test {
protected:
    // The base fixture is set up first, and the files exist before a test calls Open(), so the
    // form finds them in its list.
    void SetUp() override {
        Form1Test::SetUp();
        // b.txt wants the name of new_b.txt, which is renamed only after it.
        temp.Create({"work/a.txt", "work/b.txt", "work/new_b.txt"});
    }

    // Returns whether a window was shown; a run refused for its inputs gives false.
    bool Preview(const std::function<void(PreviewWindow&)>& inspect) {
        return WithPreview("MNU_Preview", inspect);
    }

    // The rule is chosen first, because choosing one empties Text1. The position is left as the
    // page opens, which puts the text in front.
    void AddNewInFront() {
        Rule(1)->click();
        TargetText()->setText(QStringLiteral("new_"));
    }

    // A cell with no value for the role reads as an empty string, so a mismatch shows up in the
    // comparison. Being static, it can be called from lambdas that capture nothing.
    static QString Cell(const PreviewWindow& window, int row, int column,
                        int role = Qt::DisplayRole) {
        return window.Model()->index(row, column).data(role).toString();
    }
};

TEST_F(PreviewWindowTest, ShowsEveryTargetWithItsPredictedOutcomeAndTouchesNothing) {
    Open();
    AddNewInFront();
    EXPECT_EQ(Item("MNU_Preview")->text(), Q(u"プレビュー(&P)"));
    const bool shown = Preview([&](PreviewWindow& window) {
        EXPECT_EQ(window.windowTitle(), Q(u"変換のプレビュー"));
        PreviewModel& model = *window.Model();
        EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  Q(u"現在の名前"));
        EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                  Q(u"新しい名前"));
        EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), Q(u"結果"));
        ASSERT_EQ(model.rowCount(), 3);
        // The prediction follows the order of the run. When b.txt has its turn, new_b.txt still
        // has its old name, so that row fails; new_b.txt itself then moves to new_new_b.txt
        // without conflict.
        const QStringList rows[] = {
            {Q(u"a.txt"), Q(u"new_a.txt"), Q(u"変換")},
            {Q(u"b.txt"), Q(u"new_b.txt"), Q(u"名前が使用中（変換前の対象）")},
            {Q(u"new_b.txt"), Q(u"new_new_b.txt"), Q(u"変換")},
        };
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(
                (QStringList{Cell(window, row, 0), Cell(window, row, 1), Cell(window, row, 2)}),
                rows[row])
                << row;
            // Only the failure is highlighted.
            EXPECT_EQ(model.index(row, 0).data(Qt::BackgroundRole).isValid(), row == 1) << row;
        }
        // The three rows split into two that can be renamed and one that cannot, and the two
        // counts stand on separate lines.
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  Q(u"2件のファイルを変換します。\n1件のファイルは変換出来ません。"));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblFolder"))->text(),
                  Q(u"フォルダ：") + ToQString(Work() + u"/"));
        EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->text(),
                  Q(u"変換開始(&G)"));
        auto* close = window.findChild<QPushButton*>(QStringLiteral("cmdClose"));
        EXPECT_EQ(close->text(), Q(u"閉じる(&C)"));
        // Rows are never measured one by one.
        EXPECT_EQ(window.Table()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // The picture is saved only when the environment variable holds a path; unset, qgetenv
        // gives an empty array and nothing is written.
        if (const QByteArray shot = qgetenv("RIVENOR_PREVIEW_SCREENSHOT"); !shot.isEmpty()) {
            window.grab().save(QString::fromLocal8Bit(shot), "PNG");
        }
        close->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(host.messages.empty());  // no question of the run
    // The form's list and the directory are compared separately, since either could change without
    // the other.
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"new_b.txt"}));
    EXPECT_EQ(temp.Names("work"), (std::vector<std::string>{"a.txt", "b.txt", "new_b.txt"}));
}

TEST_F(PreviewWindowTest, RenumberingNumberedPhotosIsPredictedAndDoneAlike) {
    // An everyday folder: photos numbered before, one new, and names with emoji.
    temp.Create({"photos/img001.jpg", "photos/img002.jpg", "photos/img003.jpg", "photos/photo.jpg",
                 "photos/😀旅行.jpg"});
    Open();
    form->Browser().DropOnFolderList({temp.Path("photos")});
    QApplication::processEvents();
    // Numbering follows the list: img001.jpg to img003.jpg receive the names they already have,
    // photo.jpg becomes img004.jpg and the emoji name becomes img005.jpg.
    Rule(2)->click();
    TargetText()->setText(QStringLiteral("img"));
    DigitsText()->setText(QStringLiteral("3"));
    ExtensionText()->setText(QStringLiteral("jpg"));
    // Without the log no rivenor.log appears in the folder, so the exact listing at the end holds.
    WriteLog()->setChecked(false);
    const bool shown = Preview([&](PreviewWindow& window) {
        ASSERT_EQ(window.Model()->rowCount(), 5);
        const QStringList newNames = {Q(u"img001.jpg"), Q(u"img002.jpg"), Q(u"img003.jpg"),
                                      Q(u"img004.jpg"), Q(u"img005.jpg")};
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(Cell(window, row, 1), newNames[row]) << row;
            // Under this rule a file that receives its own name, such as img001.jpg, still counts
            // as renamed, which is why the summary says five and not two.
            EXPECT_EQ(Cell(window, row, 2), Q(u"変換")) << row;
        }
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  Q(u"5件のファイルを変換します。"));
        if (const QByteArray shot = qgetenv("RIVENOR_PREVIEW_SCREENSHOT"); !shot.isEmpty()) {
            // The suffix keeps this picture from overwriting the one saved by the test above.
            window.grab().save(QString::fromLocal8Bit(shot + "-renumber.png"), "PNG");
        }
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    });
    EXPECT_TRUE(shown);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().text, u"5件のファイルを変換しました。");
    EXPECT_EQ(temp.Names("photos"),
              (std::vector<std::string>{"img001.jpg", "img002.jpg", "img003.jpg", "img004.jpg",
                                        "img005.jpg"}));
    // Each created file holds its original path as its content, so reading it back tells which
    // file ended up under the new name.
    EXPECT_EQ(temp.ReadFile("photos/img004.jpg"), "photos/photo.jpg");
    EXPECT_EQ(temp.ReadFile("photos/img005.jpg"), "photos/😀旅行.jpg");
}

TEST_F(PreviewWindowTest, StartRunsTheRenameWithoutAskingAgainButWarnsOfNoExtension) {
    Open();
    AddNewInFront();
    WriteLog()->setChecked(false);
    // Selected files narrow the targets to themselves: b.txt gets no row and keeps its name.
    FileView()->SetSelected(0, true);  // a.txt
    FileView()->SetSelected(2, true);  // new_b.txt
    const bool shown = Preview([&](PreviewWindow& window) {
        EXPECT_EQ(window.Model()->rowCount(), 2);
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    });
    EXPECT_TRUE(shown);
    // The single message is the result. With files selected, neither the start question nor the
    // extension warning comes up.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"2件のファイルを変換しました。");
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"b.txt", u"new_a.txt", u"new_new_b.txt"}));
    // Lets pending events finish before the state of the undo item is read.
    QApplication::processEvents();
    EXPECT_TRUE(Item("MNU_Undo")->isEnabled());

    // The whole folder without an extension: the warning is still asked, and No stops.
    host = {};
    host.answers = {kAnswerNo};
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    }));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"拡張子が指定されていませんが、よろしいですか?");
    // The list is still the one left by the first run, so answering No stopped the second before
    // any rename.
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"b.txt", u"new_a.txt", u"new_new_b.txt"}));
}

TEST_F(PreviewWindowTest, StartAfterTheFolderChangedRenamesNothingAndShowsTheNewPreview) {
    Open();
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("Z_"));
    // With an extension given, the run over the whole folder does not ask its extension warning,
    // and the messages can be counted exactly.
    ExtensionText()->setText(QStringLiteral("txt"));
    WriteLog()->setChecked(false);
    // Joins the old and new name of each row into one string, so that a whole table compares as a
    // list.
    const auto rows = [](const PreviewWindow& window) {
        QStringList names;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            names << Cell(window, row, 0) + QStringLiteral(" → ") + Cell(window, row, 1);
        }
        return names;
    };
    QStringList refreshed;
    const bool shown = Preview([&](PreviewWindow& window) {
        EXPECT_EQ(rows(window), (QStringList{Q(u"a.txt → Z_a.txt"), Q(u"b.txt → Z_b.txt"),
                                             Q(u"new_b.txt → Z_new_b.txt")}));
        // Outside the program, while the preview is shown.
        temp.WriteFile("work/new.txt", "");
        std::filesystem::remove(temp.path() / "work/a.txt");
        // The run goes on while the window takes its events: the new preview is up once
        // the run has said the folder changed.
        auto* poll = new QTimer(form.get());
        // `poll` is captured by value because the local pointer belongs to the callback, while
        // `refreshed` and `rows` live in the test body and can be taken by reference.
        QObject::connect(poll, &QTimer::timeout, form.get(), [&, poll] {
            PreviewWindow* again = OpenPreview();
            // Waits for both signs, the recorded message and a visible window; until then the zero
            // timer simply tries again whenever the event loop is idle.
            if (host.messages.empty() || again == nullptr || !again->isVisible()) return;
            // Stopped before the click below, because the run handles events and another tick
            // would press the button again. deleteLater is used since the timer is still emitting
            // its signal here.
            poll->deleteLater();
            poll->stop();
            ASSERT_NE(again, nullptr);
            refreshed = rows(*again);
            EXPECT_EQ(host.messages.size(), 1u);
            // The list already shows the outside changes and no Z_ name, so the first start
            // renamed nothing.
            EXPECT_EQ(FileNames(),
                      (std::vector<std::u16string>{u"b.txt", u"new.txt", u"new_b.txt"}));
            // Started from the new preview, the run renames what it shows.
            again->findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
        });
        poll->start(0);
        // Starts from the outdated table; this is the run that notices the change.
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(refreshed, (QStringList{Q(u"b.txt → Z_b.txt"), Q(u"new.txt → Z_new.txt"),
                                      Q(u"new_b.txt → Z_new_b.txt")}));
    ASSERT_EQ(host.messages.size(), 2u);
    // The whole request is compared, so the icon and buttons of the warning count as well as its
    // text.
    EXPECT_EQ(host.messages[0],
              (MessageBoxRequest{u"プレビューの後でフォルダの内容が変わりました。"
                                 u"プレビューを更新しました。",
                                 MessageButtons::Ok, MessageIcon::Warning, DefaultButton::First}));
    EXPECT_EQ(host.messages[1].text, u"3件のファイルを変換しました。");
    EXPECT_EQ(temp.Names("work"),
              (std::vector<std::string>{"Z_b.txt", "Z_new.txt", "Z_new_b.txt"}));
}

TEST_F(PreviewWindowTest, ARowWhoseNewNameHidesTheFileSaysSo) {
    temp.Create({"hide/abc.txt", "hide/abcd.txt"});
    Open();
    form->Browser().DropOnFolderList({temp.Path("hide")});
    QApplication::processEvents();
    Rule(0)->click();
    TargetText()->setText(QStringLiteral("abc"));
    // An empty replacement removes the match: abc.txt becomes .txt and abcd.txt becomes d.txt.
    ReplacementText()->setText(QString());
    WriteLog()->setChecked(false);
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        ASSERT_EQ(window.Model()->rowCount(), 2);
        EXPECT_EQ(Cell(window, 0, 1), Q(u".txt"));
        EXPECT_EQ(Cell(window, 0, 2), Q(u"隠しファイルになる"));
        EXPECT_EQ(Cell(window, 1, 2), Q(u"変換"));
        // Becoming hidden is a remark and not a failure: the row stays unhighlighted and is
        // included in the two files to be renamed.
        EXPECT_FALSE(window.Model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  Q(u"2件のファイルを変換します。\n"
                    u"1件のファイルは名前が「.」で始まるため、隠しファイルになります。"));
        window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
    }));
    ASSERT_FALSE(host.messages.empty());
    // The result repeats the remark in the past tense, with CRLF between the lines where the label
    // has a plain line feed.
    EXPECT_EQ(host.messages.back().text,
              u"2件のファイルを変換しました。\r\n"
              u"1件のファイルは名前が「.」で始まるため、隠しファイルになりました。");
    EXPECT_EQ(temp.Names("hide"), (std::vector<std::string>{".txt", "d.txt"}));
}

TEST_F(PreviewWindowTest, ARunThatWillRefuseShowsItsRefusalInPlaceOfTheCount) {
    temp.WriteFile("work/rivenor.log", "old log");
    Open();
    AddNewInFront();
    WriteLog()->setChecked(true);
    // The old log cannot be deleted: the run would refuse before its first rename.
    platform::ScopedFaultHook fault([](platform::FsCall call, std::string_view path) {
        return call == platform::FsCall::Unlink && path.ends_with("/rivenor.log") ? EACCES : 0;
    });
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        // The rows are still predicted although the run would refuse; the refusal replaces the
        // count and disables the start button.
        EXPECT_EQ(window.Model()->rowCount(), 3);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  ToQString(Work() + u"/rivenor.log が削除出来ないため、処理は行いません。"));
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("cmdRun"))->isEnabled());
    }));
    // The refusal appears in the label alone, without a message box.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(temp.ReadFile("work/rivenor.log"), "old log");
}

TEST_F(PreviewWindowTest, ARefusalIsShownAsTheRunShowsItAndNoWindowOpens) {
    Open();
    Rule(0)->click();  // nothing to find
    // The spaces around the extension let the last check see that the trimmed value reaches the
    // box even though the run is refused.
    ExtensionText()->setText(QStringLiteral(" txt "));
    EXPECT_FALSE(Preview([](PreviewWindow&) {}));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"対象文字列を入力してください。");
    // The host is asked to move the focus to the empty input by its design name.
    EXPECT_EQ(host.focusMoves, std::vector<std::u16string>{u"Text1"});
    EXPECT_EQ(ExtensionText()->text(), QStringLiteral("txt"));  // written back as by a run
}

TEST_F(PreviewWindowTest, NextFailureGoesRoundTheFailingRows) {
    // Replacing "x" by "b" makes a.x -> a.b (taken by a file that is no target) and
    // c.x -> c.b; d.x -> d.b is free.
    temp.Create({"two/a.b", "two/a.x", "two/c.b", "two/c.x", "two/d.x"});
    Open();
    form->Browser().DropOnFolderList({temp.Path("two")});
    QApplication::processEvents();
    Rule(0)->click();
    TargetText()->setText(QStringLiteral("x"));
    ReplacementText()->setText(QStringLiteral("b"));
    PartOfName(1)->click();  // in the extension
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        std::vector<int> failing;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            // The model's rows and the targets of its report share the same index, so a row number
            // finds its outcome directly.
            if (IsFailure(window.Model()->Report().Targets[static_cast<std::size_t>(row)].Outcome))
                failing.push_back(row);
        }
        ASSERT_EQ(failing.size(), 2u);
        // The five files add up: d.x is renamed, a.b and c.b contain no x in the extension and
        // keep their names, and a.x and c.x fail.
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblSummary"))->text(),
                  Q(u"1件のファイルを変換します。\n2件のファイルは名前が変わりません。\n"
                    u"2件のファイルは変換出来ません。"));
        auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdNextFailure"));
        ASSERT_TRUE(next->isEnabled());
        // The third click wraps from the last failing row to the first, passing over the rows
        // between that do not fail.
        for (const int expected : {failing[0], failing[1], failing[0]}) {
            next->click();
            EXPECT_EQ(window.Table()->currentIndex().row(), expected);
        }
    }));
}

TEST_F(PreviewWindowTest, KeepsItsSizeAndColumnWidthsInTheSettingsFile) {
    Open();
    AddNewInFront();
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        // The first column's width before any layout has been saved.
        EXPECT_EQ(window.Table()->horizontalHeader()->sectionSize(0), 230);
        window.resize(600, 400);
        window.Table()->horizontalHeader()->resizeSection(0, 150);
        window.Table()->horizontalHeader()->resizeSection(1, 170);
    }));
    // Read from the file after the window has gone: window width and height, then the widths of
    // the first two columns.
    EXPECT_EQ(LoadSettings(SettingsPath()).Preview, (PreviewLayout{600, 400, 150, 170}));
    EXPECT_TRUE(Preview([&](PreviewWindow& window) {
        EXPECT_EQ(window.size(), QSize(600, 400));
        EXPECT_EQ(window.Table()->horizontalHeader()->sectionSize(0), 150);
        EXPECT_EQ(window.Table()->horizontalHeader()->sectionSize(1), 170);
    }));
}

// The preview belongs to renaming, so its menu item is disabled in timestamp mode and enabled
// again on return.
TEST_F(PreviewWindowTest, GoesWithTheFileNamePage) {
    Open();
    EXPECT_TRUE(Item("MNU_Preview")->isEnabled());
    TimestampMode()->click();
    EXPECT_FALSE(Item("MNU_Preview")->isEnabled());
    RenameMode()->click();
    EXPECT_TRUE(Item("MNU_Preview")->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
