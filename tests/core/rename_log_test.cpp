// The rename log: the old log of an earlier run, the file byte for byte, failures.

#include "rename/rename_log.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;
using platform::FsCall;

// The tests compare the log byte for byte with text built by these helpers. Expected text is
// spelled in UTF-8 and converted to the system code page, so the tests also hold where that is not
// UTF-8.
class RenameLogTest : public RenameTest {
protected:
    // Adds "new_" in front of the selected names, with the log on.
    RenameOptions AddNew(std::initializer_list<std::u16string> names) {
        RenameOptions options = Options(1);
        options.TargetText = u"new_";
        options.FileEntries = Selected(names);
        options.WriteLog = true;
        return options;
    }
    // The closing message of a run whose log was written completely. It names the log in dir, so
    // tests that use a folder of their own build their text themselves.
    std::u16string Written(const std::u16string& summary) const {
        return summary + u"\r\n\r\n変換結果は「" + LogPath() + u"」に出力されました。";
    }
    // Expected file contents, spelled in UTF-8 and held in the system code page.
    std::string Header() const { return InCodePage("実行日時：2024/03/01 09:05\r\n\r\n"); }
    // Both sides carry the full path of dir. Cases with their own TempFolder put their own prefix
    // in front instead.
    std::string Line(const std::string& from, const std::string& to) const {
        return InCodePage(FolderUtf8() + from + " → " + FolderUtf8() + to + "\r\n");
    }
};

TEST(LogHeaderLine, PadsEveryField) {
    // The month 3 becomes "03" and the hour 9 becomes "09". The 59 seconds are dropped and do not
    // round the minute up.
    EXPECT_EQ(LogHeaderLine({2024, 3, 1, 9, 5, 59}), u"実行日時：2024/03/01 09:05");
    // The year is padded to four digits, so 987 becomes "0987".
    EXPECT_EQ(LogHeaderLine({987, 12, 31, 23, 0, 0}), u"実行日時：0987/12/31 23:00");
}

TEST_F(RenameLogTest, ListsEveryRenameInUtf8WithCrLf) {
    dir.Create({"a.txt", "b.txt"});
    RenameOptions options = AddNew({u"a.txt", u"b.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    // The order is fixed: header, a line for each rename in the order of the selection, an empty
    // line, then the summary.
    EXPECT_EQ(ReadLog(), Header() + Line("a.txt", "new_a.txt") + Line("b.txt", "new_b.txt") +
                             InCodePage("\r\n2件のファイルを変換しました。\r\n"));
    // The first message is the question before the start, which MessagesAfter(1) leaves out.
    EXPECT_EQ(MessagesAfter(1), (std::vector{Info(Written(u"2件のファイルを変換しました。"))}));
    EXPECT_EQ(host.openedDocuments, (std::vector{LogPath()}));
}

// The closing text depends on two counts, renamed and failed: neither, both, or failures alone.
// Renames without a failure are covered by the test above.
TEST_F(RenameLogTest, SummaryClosesTheLogInThreeForms) {
    using Renamed = std::vector<std::pair<std::string, std::string>>;
    // Each "a" becomes "b". In the second case ab.txt and ca.txt become bb.txt and cb.txt, while
    // a.txt fails on the b.txt that is there but not selected. The tail starts with an empty line
    // just where rename lines come before it.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::u16string> selected;
        Renamed lines;
        std::string tail;
    } cases[] = {
        {"nothing needed a change",
         {"x.txt"},
         {u"x.txt"},
         {},
         "該当するファイルがありませんでした。\r\n"},
        {"two converted, one failed",
         {"a.txt", "ab.txt", "ca.txt", "b.txt"},
         {u"a.txt", u"ab.txt", u"ca.txt"},
         {{"ab.txt", "bb.txt"}, {"ca.txt", "cb.txt"}},
         "\r\n2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。\r\n"},
        {"only failures",
         {"a.txt", "b.txt"},
         {u"a.txt"},
         {},
         "1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。\r\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(0);
        options.Folder = folder.Folder();
        options.TargetText = u"a";
        options.ReplacementText = u"b";  // a.txt -> b.txt collides
        options.WriteLog = true;
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        // The host is cleared for each case, so LastMessage and the count of opened documents
        // belong to this run alone.
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;

        const std::string prefix = EncodeUtf8Escaped(folder.Folder());
        std::string expected = Header();
        for (const auto& [from, to] : c.lines) {
            expected += InCodePage(prefix + from + " → " + prefix + to + "\r\n");
        }
        EXPECT_EQ(folder.ReadFile("Rivenor.log"), expected + InCodePage(c.tail)) << c.what;
        // Failed renames do not change the icon. A warning is kept for a log that could not be
        // written completely.
        EXPECT_EQ(host.LastMessage().icon, MessageIcon::Information) << c.what;
        // The log is opened even when it holds no rename.
        EXPECT_EQ(host.openedDocuments.size(), 1u) << c.what;
    }
}

TEST_F(RenameLogTest, LogShowsNewNamesWithoutLeadingSpaces) {
    dir.Create({"xa.txt"});
    RenameOptions options = Options(0);
    options.TargetText = u"x";
    // Replacing x by a space makes " a.txt" of xa.txt. The log line has to show it as "a.txt".
    options.ReplacementText = u" ";
    options.FileEntries = Selected({u"xa.txt"});
    options.WriteLog = true;
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(ReadLog(), Header() + Line("xa.txt", "a.txt") +
                             InCodePage("\r\n1件のファイルを変換しました。\r\n"));
}

// A line break inside a name would split a log line in two, and an undecodable byte has no
// character to show. Both are written as escapes, while the file keeps its real name.
TEST_F(RenameLogTest, LineBreaksAndUndecodableBytesAreLoggedVisibly) {
    // Where names are not plain bytes, the files of these cases could not be created at all.
    if (!NamesAreBytes())
        GTEST_SKIP() << "names hold neither control characters nor raw bytes here";
    // An undecodable byte is held as U+DC00 plus its value, so 0xE9 becomes U+DCE9 and is logged
    // as \xE9. A real backslash is doubled, which keeps it apart from an escape. U+202E would turn
    // the direction of the text after it and is escaped too.
    struct Case {
        std::string file;     // on disk
        std::u16string name;  // as the engine holds it
        std::string logged;   // in the log line
    } cases[] = {
        {"\xff.txt", u"\xDCFF.txt", "\\xFF.txt"},
        {"caf\xe9", u"caf\xDCE9", "caf\\xE9"},
        {"a\nb.txt", u"a\nb.txt", "a\\nb.txt"},
        {"a\\nb.txt", u"a\\nb.txt", "a\\\\nb.txt"},  // a real backslash, unlike the line above
        {"c\rd\te", u"c\rd\te", "c\\rd\\te"},
        {"bell\x07", u"bell\x07", "bell\\x07"},
        {"写真😀.jpg", u"写真😀.jpg", "写真😀.jpg"},
        {"evil\xE2\x80\xAEtxt.exe", u"evil\u202Etxt.exe", "evil\\u202Etxt.exe"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.WriteFile(c.file, "raw");
        RenameOptions options = AddNew({c.name});
        options.Folder = folder.Folder();
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.logged;
        const std::string log = folder.ReadFile("Rivenor.log");
        // The new name on disk has the original bytes again. The escapes belong to the log alone.
        EXPECT_EQ(folder.ReadFile("new_" + c.file), "raw") << c.logged;
        const std::string where = EncodeUtf8Escaped(folder.Folder());
        EXPECT_EQ(log,
                  Header() +
                      InCodePage(where + c.logged + " → " + where + "new_" + c.logged + "\r\n") +
                      InCodePage("\r\n1件のファイルを変換しました。\r\n"))
            << c.logged;
    }
}

TEST_F(RenameLogTest, IsUtf8WithoutByteOrderMarkWhereThatIsTheCodePage) {
    // The arrow U+2192 is E2 86 92 in UTF-8, so a different result means another code page, for
    // which the bytes below would not hold.
    if (ToSystemCodePage(u"→") != "\xE2\x86\x92") GTEST_SKIP() << "another code page";
    dir.Create({"a"});
    RenameOptions options = AddNew({u"a"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    const std::string folder = FolderUtf8();
    // The bytes are spelled out without InCodePage, so a mistake shared by the helper and the log
    // would show here. The first byte is E5, so no byte order mark stands in front.
    EXPECT_EQ(ReadLog(),
              "\xE5\xAE\x9F\xE8\xA1\x8C\xE6\x97\xA5\xE6\x99\x82\xEF\xBC\x9A"  // 実行日時：
              "2024/03/01 09:05\r\n\r\n" +
                  folder + "a \xE2\x86\x92 " + folder +
                  "new_a\r\n\r\n1\xE4\xBB\xB6\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4"
                  "\xE3\x83\xAB\xE3\x82\x92\xE5\xA4\x89\xE6\x8F\x9B\xE3\x81\x97\xE3\x81\xBE"
                  "\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\r\n");  // 1件のファイルを変換しました。
}

TEST_F(RenameLogTest, ReverseOrderLogsTheNamesBeforeTheRun) {
    dir.Create({"a.txt", "b.txt", "c.txt"});
    RenameOptions options = Options(3);
    options.WriteLog = true;
    options.FileEntries = Selected({u"a.txt", u"b.txt", u"c.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    // Names used for parking must not show up, so each line goes straight from the old name to the
    // final one. b.txt keeps its name as the middle of three, yet it is listed and counted.
    EXPECT_EQ(ReadLog(), Header() + Line("a.txt", "c.txt") + Line("b.txt", "b.txt") +
                             Line("c.txt", "a.txt") +
                             InCodePage("\r\n3件のファイルを変換しました。\r\n"));
}

// An old log is deleted in both modes, but the user is asked about it just when a new one is to
// take its place.
TEST_F(RenameLogTest, OldLogIsAskedAboutOnlyWhenANewOneIsWritten) {
    struct Case {
        const char* what;
        std::int16_t writeLog;
        // Taken in the order the questions come. With no answers given, the host still lets the
        // run go ahead. The last case has one answer, because a "no" at the start must end the run
        // before the log is mentioned.
        std::deque<int> answers;  // start question, overwrite question
        RunStatus status;
        bool oldLogStays, renamed, asked;
    } cases[] = {
        {"no log: deleted without a question", 0, {}, RunStatus::Done, false, true, false},
        {"overwrite: yes", 1, {kAnswerYes, kAnswerYes}, RunStatus::Done, false, true, true},
        {"overwrite: no", 1, {kAnswerYes, kAnswerNo}, RunStatus::Stopped, true, false, true},
        {"start question: no", 1, {kAnswerNo}, RunStatus::Stopped, true, false, false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt"});
        folder.WriteFile("Rivenor.log", "old log");
        RenameOptions options = AddNew({u"a.txt"});
        options.Folder = folder.Folder();
        options.WriteLog = c.writeLog == 1;
        const std::u16string logPath = folder.Folder() + u"Rivenor.log";
        host = {};
        host.answers = c.answers;
        EXPECT_EQ(Run(options), c.status) << c.what;
        EXPECT_EQ(folder.Exists("new_a.txt"), c.renamed) << c.what;
        // Message 0 is the question before the start, so the one about the log can only be message
        // 1. The size is checked first because a run may end after a single message.
        const bool asked =
            host.messages.size() > 1 &&
            host.messages[1] ==
                YesNo(u"'" + logPath + u"' は既に存在します。\r\n\r\n上書きしてよろしいですか?",
                      MessageIcon::Warning);
        EXPECT_EQ(asked, c.asked) << c.what;
        if (c.oldLogStays) {
            EXPECT_EQ(folder.ReadFile("Rivenor.log"), "old log") << c.what;
        } else if (c.writeLog == 1) {
            EXPECT_NE(folder.ReadFile("Rivenor.log"), "old log") << c.what;
        } else {
            EXPECT_FALSE(folder.Exists("Rivenor.log")) << c.what;
        }
        // True for the "overwrite: no" case alone. Its three messages are the two questions and
        // the note that the run was stopped. The size test comes first so that answers[1] exists.
        if (c.answers.size() == 2 && c.answers[1] == kAnswerNo) {
            EXPECT_EQ(host.LastMessage(), Info(u"処理は中断されました。")) << c.what;
            EXPECT_EQ(host.messages.size(), 3u) << c.what;
        }
    }
}

TEST_F(RenameLogTest, OldLogThatCannotBeDeletedStopsTheRun) {
    dir.Create({"a.txt"});
    dir.WriteFile("Rivenor.log", "old log");
    // The first deletion of the log fails as if another program held the file.
    platform::ScopedFaultHook fault(FailCalls(FsCall::Unlink, "Rivenor.log", 1, EBUSY));
    RenameOptions options = AddNew({u"a.txt"});
    // Without a new log there is no question about overwriting, so the error comes right after the
    // question before the start. Even then the old log has to go before anything is renamed.
    options.WriteLog = false;
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    EXPECT_EQ(MessagesAfter(1),
              (std::vector{Error(LogPath() + u" が削除出来ないため、処理は行いません。")}));
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "a.txt"}, {"Rivenor.log", "old log"}}));
}

TEST_F(RenameLogTest, LogThatCannotBeCreatedStopsBeforeAnyRename) {
    dir.Create({"a.txt"});
    dir.WriteFile("Rivenor.log", "old log");
    // Deleting the old log still works; creating the new one then fails. This is the last point at
    // which the run can stop with the files untouched.
    platform::ScopedFaultHook fault(FailCalls(FsCall::CreateFile, "Rivenor.log", 1, ENOSPC));
    RenameOptions options = AddNew({u"a.txt"});
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    // Two questions come first, the one before the start and the one about overwriting.
    EXPECT_EQ(MessagesAfter(2),
              (std::vector{Error(LogPath() + u" が開けないため、処理は行いません。")}));
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "a.txt"}}));  // the old log is already gone
    EXPECT_TRUE(host.openedDocuments.empty());
}

// Once renaming has begun, a log that cannot be written is no reason to stop. The run finishes and
// says at its end that the log is incomplete.
TEST_F(RenameLogTest, FailedWritesAreReportedAndTheRenamesStand) {
    struct Case {
        const char* what;
        // With 1 the header is lost while later writes succeed, so the failure has to be
        // remembered up to the closing message.
        int failedWrites;  // the first n writes fail
    } cases[] = {{"header lost", 1}, {"every write lost", 100}};
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt", "b.txt"});
        RenameOptions options = AddNew({u"a.txt", u"b.txt"});
        options.Folder = folder.Folder();
        host = {};
        {
            platform::ScopedFaultHook fault(
                FailCalls(FsCall::Write, "Rivenor.log", c.failedWrites, ENOSPC));
            EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        }
        // The log is there even when nothing could be written to it, because its creation did not
        // fail.
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{"Rivenor.log", "new_a.txt", "new_b.txt"}))
            << c.what;
        // The summary still counts both renames, but the icon is a warning and the text says the
        // log is not complete.
        EXPECT_EQ(host.LastMessage(),
                  Warning(u"2件のファイルを変換しました。\r\n\r\n変換結果を「" + folder.Folder() +
                          u"Rivenor.log」に完全には出力出来ませんでした。"))
            << c.what;
        EXPECT_EQ(host.openedDocuments.size(), 1u) << c.what;
    }
}

TEST_F(RenameLogTest, AssociatedProgramThatDoesNotStartIsReported) {
    dir.Create({"a.txt"});
    // The host reports 32 for opening the log, and the run has to take that as a failure.
    host.openDocumentResult = 32;
    RenameOptions options = AddNew({u"a.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    // The summary comes first, since the log is opened after it. The error is a message of its
    // own, and the run still counts as done.
    EXPECT_EQ(MessagesAfter(1), (std::vector{Info(Written(u"1件のファイルを変換しました。")),
                                             Error(u"ログを開けませんでした。")}));
    EXPECT_TRUE(dir.Exists("new_a.txt"));
}

TEST_F(RenameLogTest, SelectedLogIsDeletedAndItsRenameFails) {
    // With a log, the new log must stay where it is being written; without one, the old
    // log is gone before its turn comes. Under reverse order the open log stops the
    // parking and everything is put back.
    struct Case {
        const char* what;
        std::int16_t rule, writeLog;
        Files after;
        std::u16string summary;
    } cases[] = {
        {"add, log on",
         1,
         1,
         {{"new_a.txt", "a.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"add, log off",
         1,
         0,
         {{"new_a.txt", "a.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"reverse, log on",
         3,
         1,
         {{"a.txt", "a.txt"}},
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt"});
        folder.WriteFile("Rivenor.log", "old log");
        // The log is selected ahead of a.txt, so its failure comes first and must not keep a.txt
        // from being renamed.
        RenameOptions options = AddNew({u"Rivenor.log", u"a.txt"});
        options.Folder = folder.Folder();
        // AddNew sets rule 1, which the reverse case replaces here.
        options.Rule = static_cast<RenameRule>(c.rule);
        options.WriteLog = c.writeLog == 1;
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        // A.txt holds its own name as contents, so in the reverse case this also shows that the
        // file itself was put back.
        Files files = folder.Snapshot();
        if (c.writeLog == 1) {
            // If the log were missing, the index would add an empty entry and the comparison with
            // the header would fail, without an exception.
            const std::string log = files["Rivenor.log"];
            EXPECT_EQ(log.substr(0, Header().size()), Header()) << c.what;
            // The log is taken out because c.after does not list it. With the log off it stays in,
            // so an old log left behind would show as a difference.
            files.erase("Rivenor.log");
        }
        EXPECT_EQ(files, c.after) << c.what;
        // Just the beginning is compared, because with a log the message goes on to name the file
        // it was written to.
        EXPECT_EQ(host.LastMessage().text.substr(0, c.summary.size()), c.summary) << c.what;
    }
}

}  // namespace
}  // namespace rivenor::testing
