// The drive, folder and file lists: listing, keys and clicks, drops, drive changes.

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "gui/form1_fixture.h"
#include "gui/main_window/browser_paths.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#ifndef _WIN32
#include "support/deep_tree.h"
#endif

namespace rivenor::testing {
namespace {

// Opens the main window on a temporary folder tree, drives its lists with key, mouse and drop
// events, and checks that drive, folder and file list agree on what is open. SetUp builds the
// tree; a test that needs other volumes or a start folder sets them before Open, because the
// window is built from them. Refused listings are simulated by a fault hook, and message boxes are
// collected in `host` for inspection. The path, URL and message helpers are tested on their own,
// without a window.
class BrowserTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        // b.txt exists in work, other and vol2/deep, so a drop matched by name alone would select
        // the wrong file. The names mix upper and lower case to test sorting, and .hidden and .git
        // must stay out of the lists.
        temp.Create({"work/b.txt", "work/A.txt", "work/c.JPG", "work/.hidden", "work/sub1/x.txt",
                     "work/Sub2/", "work/.git/", "other/b.txt", "other/d.txt", "vol2/deep/e.txt",
                     "vol2/deep/b.txt"});
    }

    // Sends just the press, with a space as text for Space and a carriage return for any other
    // key. sendEvent returns after the event is handled, so callers can check the result on the
    // next line.
    static void PressKey(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "\r");
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(BrowserTest, ListsShowTheFolderSortedWithoutHiddenEntries) {
    Open();
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"c.JPG"}));
    const std::vector<std::u16string> chain = FolderChain(Work());
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(FolderView()->ListIndex(), -1);
    // Negative indexes count upwards from the open folder: -1 is the folder itself, -2 its parent,
    // and minus the chain's length the root. For /a/b the chain has 3 entries, so -3 is "/".
    EXPECT_EQ(FolderView()->List(-1), Work());
    EXPECT_EQ(FolderView()->List(-2), temp.Path("").substr(0, temp.Path("").size() - 1));
    EXPECT_EQ(FolderView()->List(-static_cast<int>(chain.size())), u"/");
    ASSERT_EQ(FolderView()->ListCount(), 2);
    // Case is ignored in the order: by character code the capital S would put Sub2 before sub1.
    EXPECT_EQ(FolderView()->List(0), temp.Path("work/sub1"));
    EXPECT_EQ(FolderView()->List(1), temp.Path("work/Sub2"));
    EXPECT_TRUE(FileView()->selectionMode() == QAbstractItemView::ExtendedSelection);
}

TEST_F(BrowserTest, ClickHighlightsAndEnterOrDoubleClickOpens) {
    Open();
    // Made after the window has read the folder, so its appearance below shows that the click
    // caused a new listing.
    temp.Create({"work/new.txt"});
    FolderView()->SetListIndex(0);  // a single click: File1 reads again, the folder stays
    EXPECT_EQ(FolderView()->Path(), Work());
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"c.JPG", u"new.txt"}));

    PressKey(FolderView(), Qt::Key_Return);
    EXPECT_EQ(FolderView()->Path(), temp.Path("work/sub1"));
    EXPECT_EQ(FileView()->Path(), temp.Path("work/sub1"));
    EXPECT_EQ(FileNames(), std::vector<std::u16string>{u"x.txt"});
    // Opening a folder moves the highlight to the folder itself, so the next Space acts on it and
    // not on a subfolder.
    EXPECT_EQ(FolderView()->ListIndex(), -1);

    PressKey(FolderView(), Qt::Key_Space);  // on the open folder itself: stays
    EXPECT_EQ(FolderView()->Path(), temp.Path("work/sub1"));

    // The parent's entry, one step above the open folder; opening it goes back up to work.
    FolderView()->SetListIndex(-2);
    PressKey(FolderView(), Qt::Key_Space);
    EXPECT_EQ(FolderView()->Path(), Work());

    // Model rows start at 0 with the root, unlike list indexes. The chain takes the first rows and
    // the subfolders follow: with a chain of 3 the open folder is row 2, the first subfolder row 3
    // and the second row 4.
    const int secondSubfolderRow = static_cast<int>(FolderChain(Work()).size()) + 1;
    const QRect second =
        FolderView()->visualRect(FolderView()->model()->index(secondSubfolderRow, 0));
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, second.center(),
                            FolderView()->viewport()->mapToGlobal(second.center()), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    // Item views receive mouse events through their viewport, so the event goes there and its
    // position is in viewport coordinates.
    QApplication::sendEvent(FolderView()->viewport(), &doubleClick);
    EXPECT_EQ(FolderView()->Path(), temp.Path("work/Sub2"));
}

TEST_F(BrowserTest, FolderThatCannotBeOpenedKeepsTheCurrentOne) {
    Open();
    EXPECT_FALSE(FolderView()->SetPath(temp.Path("missing")));
    EXPECT_EQ(FolderView()->Path(), Work());
    EXPECT_EQ(FileView()->Path(), Work());
    // A drop of a missing folder must be refused just as the direct call above is.
    Drop(FolderView(), {temp.Path("missing")});
    EXPECT_EQ(FolderView()->Path(), Work());
}

// A folder whose listing is refused (as a mode-000 folder is for anyone but root) leaves
// all three lists on the folder before it, says so, and the runs act on that folder.
TEST_F(BrowserTest, FolderThatCannotBeListedIsNamedAndTheRunsStayOnTheShownFolder) {
    struct Case {
        const char* what;
        int refusedFrom;  // the first listing of the folder that is refused (0: every one)
        bool dropped;     // dropped on Dir1 rather than opened in it
    };
    const Case cases[] = {
        {"Dir1 cannot list it", 0, false},
        {"Dir1 lists it, File1 cannot", 1, false},
        {"dropped on Dir1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        temp.Create({"work/locked/q.txt"});
        // Clears the messages of the case before, since exactly one is expected below.
        host = {};
        Open();
        const std::u16string locked = temp.Path("work/locked");
        const std::string native = EncodeUtf8Escaped(locked);
        // Counts the listings of this one folder; other folders pass through the hook untouched.
        // With refusedFrom 0 the first listing already fails (0 >= 0). With 1 the first succeeds
        // (0 >= 1 is false) and the second fails, which is the case where Dir1 has read the folder
        // and File1 then cannot.
        int listings = 0;
        platform::ScopedFaultHook refuse([&](platform::FsCall call, std::string_view path) {
            if (call != platform::FsCall::OpenDir || path != native) return 0;
            return listings++ >= c.refusedFrom ? EACCES : 0;
        });
        if (c.dropped) {
            Drop(FolderView(), {locked});
        } else {
            FolderView()->SetListIndex(0);
            // "locked" sorts before sub1 and Sub2, so it is the first subfolder.
            ASSERT_EQ(FolderView()->List(0), locked);
            PressKey(FolderView(), Qt::Key_Return);
        }
        // One refusal gives one message, whichever of the two lists met it.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  u"'" + locked + u"'を開けませんでした。アクセスが拒否されました。");
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(FolderView()->Path(), Work());
        EXPECT_EQ(FolderView()->ListIndex(), -1);
        EXPECT_EQ(FileView()->Path(), Work());
        EXPECT_EQ(form->Browser().Folder(), Work());

        // A whole-folder rename asks about and renames the shown folder's files only.
        Rule(1)->click();
        TargetText()->setText(QStringLiteral("Z_"));
        Find<QPushButton>("Command1")->click();
        std::u16string asked;
        for (const MessageBoxRequest& message : host.messages) asked += message.text + u"\n";
        EXPECT_NE(asked.find(u"'" + Work() + u"/'"), std::u16string::npos)
            << EncodeUtf8Escaped(asked);
        // The messages still include the refusal from above, which names the locked folder once.
        // First and last occurrence being the same means that no later message of the run names it
        // again.
        EXPECT_EQ(asked.find(locked), asked.rfind(locked)) << EncodeUtf8Escaped(asked);
        // The run leaves its log in the folder it worked on; it is removed before the refresh so
        // that only the renamed files are listed.
        std::filesystem::remove(temp.path() / "work/rivenor.log");
        FileView()->Refresh();
        EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"Z_A.txt", u"Z_b.txt", u"Z_c.JPG"}));
        EXPECT_TRUE(std::filesystem::exists(temp.path() / "work/locked/q.txt"));
        // The window is closed before the files get their old names back, so that the next case
        // starts from the same folder contents.
        form.reset();
        for (const char* name : {"A.txt", "b.txt", "c.JPG"})
            std::filesystem::rename(temp.path() / "work" / (std::string("Z_") + name),
                                    temp.path() / "work" / name);
    }
}

TEST(FolderNotOpenedMessage, SaysWhyInWords) {
    struct Case {
        int error;
        const char16_t* reason;
    };
    const Case cases[] = {
        {EACCES, u"アクセスが拒否されました。"},
        {ENOENT, u"フォルダが見つかりません。"},
        {ENOTDIR, u"フォルダではありません。"},
        {EIO, u"フォルダを読み取ることが出来ません。 Err=5"},
    };
    // The expected texts depend on errno values, including the number printed for EIO.
    if (platform::PathSeparator() == u'\\') GTEST_SKIP() << "POSIX error numbers";
    for (const Case& c : cases) {
        // The lone surrogate U+DCFF stands for the byte 0xFF, which is no valid UTF-8, and the
        // message has to show it as \xFF. Errors without wording of their own end in their number,
        // as EIO does with Err=5.
        EXPECT_EQ(FolderNotOpenedMessage(u"/a/\xDCFF", platform::FsResult::Failure(c.error)),
                  std::u16string(u"'/a/\\xFF'を開けませんでした。") + c.reason);
    }
}

TEST_F(BrowserTest, FolderDroppedOnDir1OpensIt) {
    Open();
    // Of several dropped folders the first one is opened. This drop goes to the viewport and the
    // later ones to the list itself; both must work.
    Drop(FolderView()->viewport(), {temp.Path("other"), temp.Path("vol2")});
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"b.txt", u"d.txt"}));
    // A file, or a hidden folder, dropped on Dir1 does nothing.
    Drop(FolderView(), {temp.Path("work/b.txt")});
    Drop(FolderView(), {temp.Path("work/.git")});
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
}

TEST_F(BrowserTest, FolderOfAnotherVolumeMovesDrive1AndStaysOnTheDroppedFolder) {
    volumes = {{u"/", {}}, {temp.Path("vol2"), QStringLiteral("second")}};
    Open();
    EXPECT_EQ(DriveBox()->Drive(), u"/");
    Drop(FolderView(), {temp.Path("vol2/deep")});
    // The folder lies inside "/" as well as inside vol2, so the deeper volume has to win.
    EXPECT_EQ(DriveBox()->Drive(), temp.Path("vol2"));
    // Choosing a drive by hand opens a folder of that drive's own; a drive change caused by a drop
    // must not replace the dropped folder in that way.
    EXPECT_EQ(FolderView()->Path(), temp.Path("vol2/deep"));
    EXPECT_EQ(FileView()->Path(), temp.Path("vol2/deep"));
}

// A chroot lists no mount for its root, and without /proc no mounts at all: Drive1 still
// shows the drive of the open folder.
TEST_F(BrowserTest, Drive1ShowsTheRootWhenTheMountsDoNotListIt) {
    // With no volumes given at all, the single entry expected below has to be made from the open
    // folder's path.
    volumes = {};
    Open();
    EXPECT_EQ(DriveBox()->Drive(), u"/");
    EXPECT_EQ(DriveBox()->count(), 1);
    EXPECT_EQ(DriveBox()->currentText(), QStringLiteral("/"));
    EXPECT_EQ(FolderView()->Path(), Work());

    form.reset();
    volumes = {{temp.Path("vol2"), QStringLiteral("second")}};
    Open();
    EXPECT_EQ(DriveBox()->Drive(), u"/");
    EXPECT_EQ(FolderView()->Path(), Work());
    Drop(FolderView(), {temp.Path("vol2/deep")});
    EXPECT_EQ(DriveBox()->Drive(), temp.Path("vol2"));
    EXPECT_EQ(FolderView()->Path(), temp.Path("vol2/deep"));
    // This folder is in no listed volume, so Drive1 has to go back to the root entry it added
    // itself.
    Drop(FolderView(), {temp.Path("other")});
    EXPECT_EQ(DriveBox()->Drive(), u"/");
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
    ASSERT_EQ(DriveBox()->count(), 2);
    EXPECT_EQ(DriveBox()->itemText(0), QStringLiteral("/"));  // the root stays first
    // Picking the drive again returns to the folder last open on it, not to the top of vol2.
    DriveBox()->setCurrentIndex(1);
    EXPECT_EQ(FolderView()->Path(), temp.Path("vol2/deep"));
}

TEST_F(BrowserTest, FilesDroppedOnFile1OpenTheirFolderAndSelectOnlyThemselves) {
    volumes = {{u"/", {}}, {temp.Path("vol2"), {}}};
    Open();
    // other/ holds a b.txt too: the b.txt files of work/ and vol2/deep/ must not select it.
    Drop(FileView(),
         {temp.Path("other/d.txt"), temp.Path("work/b.txt"), temp.Path("vol2/deep/b.txt")});
    // The first dropped file decides which folder opens; files from other folders are left out of
    // the selection.
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
    EXPECT_EQ(FileView()->Path(), temp.Path("other"));
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"d.txt"});
    // none.txt does not exist and is passed over without spoiling the selection of the other two.
    Drop(FileView(),
         {temp.Path("other/b.txt"), temp.Path("other/d.txt"), temp.Path("other/none.txt")});
    EXPECT_EQ(SelectedNames(), (std::vector<std::u16string>{u"b.txt", u"d.txt"}));

    // vol2/deep holds a b.txt of its own. It must stay unselected, because the b.txt dropped here
    // is the one in other.
    Drop(FileView()->viewport(), {temp.Path("vol2/deep/e.txt"), temp.Path("other/b.txt")});
    EXPECT_EQ(DriveBox()->Drive(), temp.Path("vol2"));
    EXPECT_EQ(FolderView()->Path(), temp.Path("vol2/deep"));
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"e.txt"});
}

TEST_F(BrowserTest, FolderOrHiddenFileDroppedOnFile1DoesNothing) {
    Open();
    // Row 1 is b.txt, after A.txt. A refused drop must leave this selection alone as well as the
    // open folder.
    FileView()->SetSelected(1, true);
    Drop(FileView(), {temp.Path("other")});
    Drop(FileView(), {temp.Path("work/.hidden")});
    Drop(FileView(), {});
    EXPECT_EQ(FolderView()->Path(), Work());
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{u"b.txt"});
}

TEST_F(BrowserTest, DriveThatCannotBeOpenedReturnsToThePreviousDrive) {
    // "gone" is listed as a volume but never created, so choosing it fails.
    volumes = {{u"/", {}}, {temp.Path("vol2"), {}}, {temp.Path("gone"), {}}};
    Open();
    // Makes other the last folder open on "/", which both returns to that drive below must bring
    // back.
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("other")).ok());
    DriveBox()->setCurrentIndex(1);  // the user picks vol2: its root opens
    EXPECT_EQ(FolderView()->Path(), temp.Path("vol2"));
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("vol2/deep")).ok());
    DriveBox()->setCurrentIndex(0);  // back on /: the folder last open there
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
    DriveBox()->setCurrentIndex(2);  // cannot be opened
    EXPECT_EQ(DriveBox()->currentIndex(), 0);
    EXPECT_EQ(FolderView()->Path(), temp.Path("other"));
}

TEST_F(BrowserTest, NameThatIsNotUtf8IsListedEscapedAndKeptExactly) {
    temp.WriteFile("work/\xff\xfe-\xe6\x97\xa5.txt", "raw");
    Open();
    // Each byte that is not valid UTF-8 is kept as U+DC00 plus its value, so 0xFF becomes U+DCFF
    // and 0xFE becomes U+DCFE. The three valid bytes after the hyphen decode to 日.
    const std::u16string exact = u"\xDCFF\xDCFE-日.txt";
    const auto names = FileNames();
    const auto found = std::find(names.begin(), names.end(), exact);
    ASSERT_NE(found, names.end());
    const QModelIndex index =
        FileView()->model()->index(static_cast<int>(found - names.begin()), 0);
    // The display text is escaped for reading only; code that has to reach the file uses the exact
    // name from the other role.
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), Q(u"\\xFF\\xFE-日.txt"));
    EXPECT_EQ(index.data(kExactNameRole).toString().toStdU16String(), exact);

    // It can be dropped too: the URL carries its bytes.
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("other")).ok());
    Drop(FileView(), {Work() + u"/" + exact});
    EXPECT_EQ(SelectedNames(), std::vector<std::u16string>{exact});
}

TEST_F(BrowserTest, NamesThatHideWhatTheyAreShowEscapedAndBackslashesAsSuch) {
    if (platform::PathSeparator() == u'\\') GTEST_SKIP() << "such names cannot be made here";
    // U+202E reverses the text after it, so that "evil" followed by txt.exe would look like
    // evilexe.txt. The last literal is split because the d of "dir" is a hex digit and would
    // otherwise be read as part of the \xA6 escape.
    temp.Create({"odd/a\nb.txt", "odd/evil\xE2\x80\xAEtxt.exe", "odd/back\\slash.txt",
                 "odd/sub\xE2\x81\xA6"
                 "dir/"});
    Open();
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("odd")));
    QApplication::processEvents();
    QStringList shown;
    for (int row = 0; row < FileView()->model()->rowCount(); ++row) {
        shown << FileView()->model()->index(row, 0).data().toString();
    }
    shown.sort();
    // A real backslash is doubled so that it cannot be taken for the start of an escape: a line
    // break shows as \n, a backslash followed by n as \\n.
    EXPECT_EQ(shown,
              (QStringList{Q(u"a\\nb.txt"), Q(u"back\\\\slash.txt"), Q(u"evil\\u202Etxt.exe")}));
    QStringList folders;
    for (int row = 0; row < FolderView()->model()->rowCount(); ++row) {
        folders << FolderView()->model()->index(row, 0).data().toString();
    }
    EXPECT_TRUE(folders.contains(Q(u"sub\\u2066dir"))) << folders.join(u'|').toStdString();

    Rule(1)->click();
    TargetText()->setText(QStringLiteral("new_"));
    // The result is checked too: if the preview never opened, the checks inside the lambda would
    // not run and the test would pass without them.
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        QStringList names;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            names << window.Model()->index(row, PreviewModel::kNewName).data().toString();
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{Q(u"new_a\\nb.txt"), Q(u"new_back\\\\slash.txt"),
                                      Q(u"new_evil\\u202Etxt.exe")}));
        // The Japanese fallback fonts draw U+005C as a yen sign: the names come first
        // from a family that draws a backslash.
        EXPECT_EQ(QFontInfo(window.Table()->font()).family(), QStringLiteral("DejaVu Sans"));
    }));
    for (QWidget* list : {static_cast<QWidget*>(FileView()), static_cast<QWidget*>(FolderView())}) {
        EXPECT_EQ(QFontInfo(list->font()).family(), QStringLiteral("DejaVu Sans"));
    }
}

// The same name composed (U+30AC) and with a separate voiced mark (U+30AB U+3099), as a
// Mac writes it, look alike: the decomposed one says so in its tooltip, in every list.
TEST_F(BrowserTest, ADecomposedNameBesideItsComposedTwinSaysSo) {
    temp.Create({"twins/\xE3\x82\xAC\xE3\x83\xA9\xE3\x82\xB9.txt",
                 "twins/\xE3\x82\xAB\xE3\x82\x99\xE3\x83\xA9\xE3\x82\xB9.txt",
                 "twins/\xE3\x82\xAB\xE3\x82\x99/"});
    Open();
    ASSERT_TRUE(FolderView()->SetPath(temp.Path("twins")));
    const QString note = QStringLiteral("\n濁点などが分かれた形（NFD）の名前です");
    // Collects tooltips by exact name, since the twins look the same and the order of their rows
    // is of no interest here.
    const auto tips = [](QAbstractItemModel* model, int column) {
        std::map<std::u16string, QString> byName;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            byName[index.data(kExactNameRole).toString().toStdU16String()] =
                index.data(Qt::ToolTipRole).toString();
        }
        return byName;
    };
    EXPECT_EQ(tips(FileView()->model(), 0),
              (std::map<std::u16string, QString>{
                  {u"\u30AC\u30E9\u30B9.txt", Q(u"\u30AC\u30E9\u30B9.txt")},
                  {u"\u30AB\u3099\u30E9\u30B9.txt", Q(u"\u30AB\u3099\u30E9\u30B9.txt") + note}}));
    // Folder rows carry the whole path as their exact name, file rows just the file name, so this
    // key needs the path in front.
    const std::u16string folder = temp.Path("twins/\xE3\x82\xAB\xE3\x82\x99");
    EXPECT_EQ(tips(FolderView()->model(), 0).at(folder), QString::fromStdU16String(folder) + note);

    Rule(1)->click();
    TargetText()->setText(QStringLiteral("x_"));
    EXPECT_TRUE(WithPreview("MNU_Preview", [&](PreviewWindow& window) {
        std::map<QString, QString> newNames;
        for (int row = 0; row < window.Model()->rowCount(); ++row) {
            const QString old =
                window.Model()->index(row, PreviewModel::kOldName).data(Qt::ToolTipRole).toString();
            newNames[old] =
                window.Model()->index(row, PreviewModel::kNewName).data(Qt::ToolTipRole).toString();
        }
        // The prefix is added without composing the rest of the name. The new name therefore stays
        // decomposed and carries the note as well, while its twin gets it in neither column.
        EXPECT_EQ(newNames, (std::map<QString, QString>{
                                {Q(u"\u30AC\u30E9\u30B9.txt"), Q(u"x_\u30AC\u30E9\u30B9.txt")},
                                {Q(u"\u30AB\u3099\u30E9\u30B9.txt") + note,
                                 Q(u"x_\u30AB\u3099\u30E9\u30B9.txt") + note}}));
    }));
}

TEST(BrowserPathsTest, PiecesOfPaths) {
    // A file directly under the root gives "/", slash kept, while the root itself and a bare name
    // have no folder part and give an empty string.
    EXPECT_EQ(RemoveFileSpec(u"/dir/a.txt"), u"/dir");
    EXPECT_EQ(RemoveFileSpec(u"/a.txt"), u"/");
    EXPECT_EQ(RemoveFileSpec(u"/"), u"");
    EXPECT_EQ(RemoveFileSpec(u"a.txt"), u"");
    // All trailing slashes go, except the one that is the whole path of the root.
    EXPECT_EQ(TrimFolderPath(u"/dir//"), u"/dir");
    EXPECT_EQ(TrimFolderPath(u"/"), u"/");
    EXPECT_EQ(FolderChain(u"/a/b"), (std::vector<std::u16string>{u"/", u"/a", u"/a/b"}));
    // Being a prefix as text is not enough: /mnt/data starts /mnt/database too, but the match does
    // not end at a separator there. The root already ends in one, so everything absolute is inside
    // it.
    EXPECT_TRUE(PathIsInside(u"/mnt/data/x", u"/mnt/data"));
    EXPECT_TRUE(PathIsInside(u"/mnt", u"/"));
    EXPECT_FALSE(PathIsInside(u"/mnt/database", u"/mnt/data"));
}

// Deep down, the open folder's entry is indented past the list's width: the list
// scrolls to it, sideways too, and its tooltip holds the whole path.
TEST_F(BrowserTest, Dir1ShowsTheOpenFolderHoweverDeep) {
    std::string deep = "work";
    // Thirty nested levels, the last named level-29-folder, indent the entry well past the width
    // of the list.
    for (int level = 0; level < 30; ++level) deep += "/level-" + std::to_string(level) + "-folder";
    temp.Create({deep + "/"});
    Form1Options options = Options();
    options.startFolder = temp.Path(deep);
    Open(options);
    ASSERT_EQ(FolderView()->Path(), temp.Path(deep));
    const QModelIndex open = FolderView()->currentIndex();
    ASSERT_TRUE(open.isValid());
    EXPECT_EQ(open.data(Qt::ToolTipRole).toString(), ToQString(temp.Path(deep)));
    QScrollBar* sideways = FolderView()->horizontalScrollBar();
    EXPECT_GT(sideways->maximum(), 0);
    EXPECT_GT(sideways->value(), 0);
    // The name's first characters are inside the viewport.
    const QRect row = FolderView()->visualRect(open);
    EXPECT_TRUE(FolderView()->viewport()->rect().intersects(row));
    // The name is taken to end at the row's right edge, so its start is that edge minus the text
    // width. A row from -400 that is 500 wide ends at 100; with a text width of 90 the name starts
    // at 10, which is in view.
    const int nameStart =
        row.left() + row.width() -
        FolderView()->fontMetrics().horizontalAdvance(QStringLiteral("level-29-folder"));
    EXPECT_GE(nameStart, 0);
    EXPECT_LT(nameStart, FolderView()->viewport()->width());

    // Made larger, the list keeps it in view.
    form->resize(form->size() + QSize(300, 200));
    // Lets the layout and scrolling that follow the resize take place before the position is read.
    QApplication::processEvents();
    EXPECT_TRUE(FolderView()->viewport()->rect().intersects(FolderView()->visualRect(open)));
}

#ifndef _WIN32
// A folder whose own path is longer than the system takes in one call is listed and
// shown like any other.
TEST_F(BrowserTest, FolderPastThePathLimitIsListed) {
    const DeepTree tree(temp);
    std::u16string deep = tree.Folder(DeepTree::kLevels);
    // Folder() ends in a separator, but the lists report an open folder without one.
    deep.pop_back();
    // Guards the test itself: with a shorter path the system's limit of 4096 bytes on Linux would
    // not be reached and nothing would be proven.
    ASSERT_GE(EncodeUtf8Escaped(deep).size(), 4096u);
    Form1Options options = Options();
    options.startFolder = deep;
    Open(options);
    EXPECT_EQ(FolderView()->Path(), deep);
    EXPECT_EQ(FileView()->Path(), deep);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"f.txt"}));
    // One level up, the deep folder is the one subfolder Dir1 lists.
    std::u16string parent = tree.Folder(DeepTree::kLevels - 1);
    parent.pop_back();
    options.startFolder = parent;
    Open(options);
    EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"f.txt"}));
    ASSERT_EQ(FolderView()->ListCount(), 1);
    EXPECT_EQ(FolderView()->List(0), deep);
}
#endif

// The list holds far more files than a 16-bit count could: all of them are listed,
// Ctrl+A and a drop select all of them, and a run is asked about all of them.
TEST_F(BrowserTest, BigFolderIsListedSelectedAndRunWhole) {
    // 40000 is above 32767, the highest value of a signed 16-bit number.
    constexpr int kFiles = 40000;
    std::filesystem::create_directory(temp.path() / "big");
    std::vector<std::u16string> dropped;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        // Five digits with leading zeros make the sorted order the numeric one, so the last row
        // must be f39999.txt.
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        std::ofstream(temp.path() / "big" / name).put('x');
        dropped.push_back(temp.Path(std::string("big/") + name));
    }
    Form1Options options = Options();
    options.startFolder = temp.Path("big");
    Open(options);
    ASSERT_EQ(FileView()->ListCount(), kFiles);
    EXPECT_EQ(FileView()->List(kFiles - 1), u"f39999.txt");

    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(FileView(), &selectAll);
    EXPECT_EQ(SelectedNames().size(), static_cast<std::size_t>(kFiles));

    Rule(1)->click();
    TargetText()->setText(QStringLiteral("_x"));
    ExtensionText()->setText(QStringLiteral("txt"));
    // Answering No ends the run at its question, so the text can be checked without renaming 40000
    // files.
    host.answers = {kAnswerNo};
    Find<QPushButton>("Command1")->click();
    ASSERT_FALSE(host.messages.empty());
    // The question names the first file and counts the rest: 40000 selected less the one named
    // leaves 39999.
    EXPECT_EQ(host.messages.front().text, u"'" + temp.Path("big/f00000.txt") +
                                              u"' 他39999ファイルを\r\n\r\n対象とした変換を開始して"
                                              u"よろしいですか?");

    // Drops the selection made by Ctrl+A; otherwise the count below would hold even if the drop
    // selected nothing.
    FileView()->clearSelection();
    Drop(FileView(), dropped);
    EXPECT_EQ(SelectedNames().size(), static_cast<std::size_t>(kFiles));
}

// Another program removes the open folder while it is shown: both pages' run buttons
// say so before any question, and the lists move up to the nearest folder that is left.
TEST_F(BrowserTest, FolderGoneMeanwhileIsReportedFirstAndTheListsMoveUp) {
    for (const char* command : {"Command1", "Command2"}) {
        // Built anew in each pass, because the pass before removed sub1 with all it held.
        temp.Create({"work/sub1/deep/y.txt"});
        host = {};
        Form1Options options = Options();
        options.startFolder = temp.Path("work/sub1/deep");
        Open(options);
        // Each run button belongs to its own page, so the page is chosen before the button is
        // clicked.
        Radio(std::string(command) == "Command1" ? "Option1(0)" : "Option1(1)")->click();
        Rule(1)->click();
        TargetText()->setText(QStringLiteral("_x"));
        // Takes away two levels at once, deep and its parent sub1, so the nearest folder left is
        // work.
        std::filesystem::remove_all(temp.path() / "work" / "sub1");

        Find<QPushButton>(command)->click();
        const std::u16string gone = temp.Path("work/sub1/deep");
        // Exactly one message: the report comes instead of the usual question, not in addition to
        // it.
        ASSERT_EQ(host.messages.size(), 1u) << command;
        EXPECT_EQ(host.messages[0].text,
                  u"'" + gone + u"/' フォルダが読み込めないため、処理は行いません。")
            << command;
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Error) << command;
        EXPECT_EQ(FolderView()->Path(), Work()) << command;
        EXPECT_EQ(FileView()->Path(), Work()) << command;
        EXPECT_EQ(FileNames(), (std::vector<std::u16string>{u"A.txt", u"b.txt", u"c.JPG"}))
            << command;
        EXPECT_EQ(DriveBox()->Drive(), u"/") << command;
    }
}

TEST(QtStringsTest, UrlsCarryEveryByteOfAName) {
    // The space, %, # and ? have meanings of their own in a URL, and U+DCFF stands for a raw byte.
    // All of them must be percent-encoded for the path to come back unchanged.
    const std::u16string path = u"/tmp/\xDCFF a%b#c?日.txt";
    const QUrl url = UrlFromLocalPath(path);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(LocalPathFromUrl(url), path);
    // As a file manager writes it into a drop.
    EXPECT_EQ(LocalPathFromUrl(QUrl(QStringLiteral("file:///tmp/%FF%E6%97%A5"))), u"/tmp/\xDCFF日");
    EXPECT_EQ(LocalPathFromUrl(QUrl(QStringLiteral("https://example.com/a"))), std::nullopt);
    // A file URL that names a host is not a local path and is refused like a web address, rather
    // than being read as /share/a.
    EXPECT_EQ(LocalPathFromUrl(QUrl(QStringLiteral("file://server/share/a"))), std::nullopt);
}

}  // namespace
}  // namespace rivenor::testing
