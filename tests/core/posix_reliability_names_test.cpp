// Names at the edges of what POSIX allows: bytes that are not UTF-8 (two names that differ
// only in such a byte must stay two files), and names at the 255-byte limit (a rule that
// makes them longer fails cleanly and is counted).

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/file_times.h"
#include "reliability_fixture.h"
#include "rename_test_fixture.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

// Two names that differ only in a byte that is not UTF-8.
const std::string kNameFF = "x\xFF.txt";
const std::string kNameFE = "x\xFE.txt";

// One rule run and what must come of it. The entries in `after` pair a name with the content found
// under it; the files start out holding their own names, so a pair shows which file ended up
// where: {"y\xFF.txt", kNameFF} is the file once called kNameFF. `summary` is only the first part
// of the closing message, before the notice about the log.
struct RuleCase {
    const char* what;
    std::int16_t rule;
    std::u16string text;
    Files after;
    std::u16string summary;
};

// If the two bytes were folded into one replacement character on the way in, both files would
// share a name and the pairs below could not come out. The delete case is the one where the names
// really do meet: losing one character leaves "x" of either base, so whichever is handled first
// gets x.txt and the other keeps its name.
TEST_F(RenameTest, NamesDifferingOnlyInAnUndecodableByteStayTwoFilesUnderEveryRule) {
    const RuleCase cases[] = {
        {"replace",
         0,
         u"x",
         {{"y\xFF.txt", kNameFF}, {"y\xFE.txt", kNameFE}},
         u"2件のファイルを変換しました。"},
        {"add",
         1,
         u"n_",
         {{"n_x\xFF.txt", kNameFF}, {"n_x\xFE.txt", kNameFE}},
         u"2件のファイルを変換しました。"},
        // Sorted by code unit: the byte FE comes before FF.
        {"renumber",
         2,
         u"n",
         {{"n1.txt", kNameFE}, {"n2.txt", kNameFF}},
         u"2件のファイルを変換しました。"},
        {"reverse",
         3,
         u"",
         {{kNameFF, kNameFE}, {kNameFE, kNameFF}},
         u"2件のファイルを変換しました。"},
        // Each undecodable byte is one character: both become x.txt, and the second finds
        // the name taken.
        {"delete one character from the end",
         4,
         u"1",
         {{"x.txt", kNameFE}, {kNameFF, kNameFF}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({kNameFF, kNameFE});
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        // The case's text goes in as both the target and the delete text, so one table serves
        // rules that read different options.
        options.TargetText = c.text;
        options.ReplacementText = u"y";
        options.DeleteText = c.text;
        // Measured by count, the text "1" means one character, not a delimiter to look for.
        options.DeleteBy = DeleteMeasure::Count;
        options.DeleteSide = PartSide::After;
        options.ExtensionFilter = u"txt";
        options.WriteLog = true;
        // A fresh host per case, so that the last message read below cannot be left over from an
        // earlier one.
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        Files after = folder.Snapshot();
        // The log lands in the folder being renamed, so it shows up in the snapshot. Erasing it
        // from that copy makes the comparison with the table possible, and the returned 1 proves
        // that the log was written.
        ASSERT_EQ(after.erase("Rivenor.log"), 1u) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(host.LastMessage().text, c.summary + u"\r\n\r\n変換結果は「" + folder.Folder() +
                                               u"Rivenor.log」に出力されました。")
            << c.what;
    }
}

// Answers OK to whatever is asked and ignores focus requests, so a timestamp run goes through
// without a script.
class QuietTimestampHost : public TimestampHost {
public:
    int ShowMessage(const MessageBoxRequest&) override { return kAnswerOk; }
    void SetFocus(const FocusRequest&) override {}
};

// Names Windows cannot hold are ordinary names here: only "/" and NUL are not.
TEST_F(RenameTest, NamesWindowsRefusesAreRenamedToHere) {
    // The NUL entry needs its explicit length of 3: built from the bare literal, the string would
    // end at the NUL and become the valid name "a".
    const struct {
        std::u16string name;
        bool valid;
    } names[] = {
        {u"a.", true},      {u"a ", true},
        {u"CON.txt", true}, {u"a:b", true},
        {u"a\u0001", true}, {u"", false},
        {u".", false},      {u"..", false},
        {u"a/b", false},    {std::u16string(u"a\0b", 3), false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(platform::NameIsValidHere(n.name), n.valid) << EncodeUtf8Escaped(n.name);
    }
    // `scope` 1 works on the extension and adds at the end, 0 works on the base and adds at the
    // front. Emptying the extension of a.txt keeps its dot, which gives "a."; adding a space at
    // the end of "a" gives "a ".
    const struct {
        const char* file;
        RenameRule rule;
        std::int16_t scope;
        std::u16string text, replacement;
        const char* newName;
    } cases[] = {
        {"a.txt", RenameRule::Replace, 1, u"txt", u"", "a."},
        {"x.txt", RenameRule::Replace, 0, u"x", u"CON", "CON.txt"},
        {"a", RenameRule::Add, 1, u" ", u"", "a "},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({c.file});
        RenameOptions options = Options(0);
        options.Folder = folder.Folder();
        options.Rule = c.rule;
        options.ExtensionScope = c.scope == 1 ? NamePart::Extension : NamePart::Base;
        options.AddPosition = c.scope == 1 ? AddAt::End : AddAt::Front;
        options.TargetText = c.text;
        options.ReplacementText = c.replacement;
        ASSERT_EQ(Run(options), RunStatus::Done) << c.newName;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{c.newName});
    }
}

TEST(UndecodableNames, TimestampsReachExactlyTheNamedFile) {
    TempFolder dir;
    dir.Create({kNameFF, kNameFE, "sub\xFF/"});
    const platform::FileTime old = platform::FileTimeFromUnix(978307200);
    // Reads the last-write time through the escaped decoding, which keeps the FF and FE names
    // apart. The check inside is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value.
    const auto timesOf = [&](const std::string& name) {
        platform::FileTimes times;
        EXPECT_TRUE(platform::ReadFileTimes(dir.Folder() + DecodeUtf8Escaped(name),
                                            platform::kOpenFolderFlag, times)
                        .ok());
        return times.lastWrite;
    };
    const struct {
        const char* what;
        TimesTarget mode;
        std::string target;  // one object: its name
        std::vector<std::string> changed;
        std::vector<std::string> unchanged;
    } cases[] = {
        {"one file", TimesTarget::OneObject, kNameFF, {kNameFF}, {kNameFE, "sub\xFF"}},
        {"one folder", TimesTarget::OneObject, "sub\xFF/", {"sub\xFF"}, {kNameFF, kNameFE}},
        {"the whole folder", TimesTarget::FolderContents, "", {kNameFF, kNameFE, "sub\xFF"}, {}},
    };
    for (const auto& c : cases) {
        // All three objects go back to the old time before each case, since the case before has
        // changed at least one of them.
        for (const std::string& name : {kNameFF, kNameFE, std::string("sub\xFF")}) {
            platform::FileTimesHandle handle;
            ASSERT_TRUE(handle
                            .Open(dir.Folder() + DecodeUtf8Escaped(name),
                                  platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag)
                            .ok());
            ASSERT_TRUE(handle.Set({std::nullopt, old, old}).ok());
        }
        TimestampRequest request;
        request.Target = c.mode == TimesTarget::OneObject
                             ? dir.Folder() + DecodeUtf8Escaped(c.target)
                             : dir.Folder();
        request.TargetMode = c.mode;
        request.SetLastWrite = true;
        // This is local time, so the instant it stands for depends on the machine's zone. The
        // checks below therefore only ask whether a time still equals `old`.
        request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
        // Without folders included, the whole-folder case could not reach its count of three, as
        // one of its objects is a folder.
        request.IncludeFolders = true;
        request.OpenFlags = platform::kOpenFolderFlag;
        QuietTimestampHost host;
        const TimestampResult result = ApplyTimestamps(request, host);
        EXPECT_EQ(result.Changed, static_cast<std::int32_t>(c.changed.size())) << c.what;
        EXPECT_EQ(result.Failed, 0) << c.what;
        for (const auto& name : c.changed) EXPECT_NE(timesOf(name), old) << c.what;
        // The neighbours are checked too: a time set on the FE file instead of the FF one would
        // still give the right count.
        for (const auto& name : c.unchanged) EXPECT_EQ(timesOf(name), old) << c.what;
    }
}

// The list file is UTF-8, where the byte has no character: both names are listed, each
// with the replacement character, and counted as two.
TEST_F(NameListWriterTest, UndecodableNamesAreEachListed) {
    dir.Create({kNameFF, kNameFE, "d\xFF/"});
    ASSERT_EQ(Run(Request(1, 1, 2)), RunStatus::Done);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    // Four lines come before the entries, then one line for each of the two files. The subfolder
    // is empty and adds no line and nothing to the count.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], Encoded(u"該当件数　　：「 2 件」（サブ フォルダを含む）"));
    // The bytes EF BF BD are U+FFFD in UTF-8. FF and FE both turn into it, so the two expected
    // lines are identical and their order cannot matter.
    const std::string listed = EncodeUtf8Strict(dir.Folder()) + "x\xEF\xBF\xBD.txt";
    EXPECT_EQ(lines[4], listed);
    EXPECT_EQ(lines[5], listed);
}

// ---- the 255-byte limit ----

const std::string kLongBase(251, 'a');  // with ".txt": 255 bytes
// The limit counts bytes, so this name is full at only 85 characters. It has no extension, which
// is why renumbering turns it into plain "n3".
const std::string kLongWide = [] {      // 85 three-byte characters: 255 bytes
    std::string name;
    for (int i = 0; i < 85; ++i) name += "\xE3\x81\x82";  // あ
    return name;
}();

// Adding "x" would make 256 bytes of either long name, so both stay and count as failed while
// s.txt becomes xs.txt. Replacing each "a" by "bb" would give 2 * 251 + 4 = 506 bytes; the other
// two names hold no "a" and are not counted at all. Deleting one character takes one byte from the
// first name but three from the wide one; s.txt would lose its whole base, so it stays, without
// counting as a failure.
TEST_F(RenameTest, RulesThatMakeNamesTooLongFailCleanly) {
    const std::string longName = kLongBase + ".txt";
    const RuleCase cases[] = {
        {"add in front",
         1,
         u"x",
         {{longName, longName}, {"xs.txt", "s.txt"}, {kLongWide, kLongWide}},
         u"1件のファイルを変換しましたが、\r\n2件のファイルを変換出来ませんでした。"},
        {"replace by something longer",
         0,
         u"a",
         {{longName, longName}, {"s.txt", "s.txt"}, {kLongWide, kLongWide}},
         u"1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"renumber",
         2,
         u"n",
         {{"n1.txt", longName}, {"n2.txt", "s.txt"}, {"n3", kLongWide}},
         u"3件のファイルを変換しました。"},
        {"reverse",
         3,
         u"",
         {{kLongWide, longName}, {"s.txt", "s.txt"}, {longName, kLongWide}},
         u"3件のファイルを変換しました。"},
        {"delete one character from the front",
         4,
         u"1",
         {{kLongBase.substr(1) + ".txt", longName},
          {"s.txt", "s.txt"},
          {kLongWide.substr(3), kLongWide}},
         u"2件のファイルを変換しました。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({longName, "s.txt", kLongWide});
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = c.text;
        options.ReplacementText = u"bb";
        options.DeleteText = c.text;
        // No side is set here, unlike in the undecodable-byte test, so the delete case relies on
        // the default of cutting from the front.
        options.DeleteBy = DeleteMeasure::Count;
        options.WriteLog = true;
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        Files after = folder.Snapshot();
        ASSERT_EQ(after.erase("Rivenor.log"), 1u) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(Contents(after), Contents(c.after)) << c.what;
        EXPECT_EQ(host.LastMessage().text, c.summary + u"\r\n\r\n変換結果は「" + folder.Folder() +
                                               u"Rivenor.log」に出力されました。")
            << c.what;
        // The log is still on disk, as only the snapshot's copy was erased, so it can be checked
        // against the real names.
        ExpectLogMatchesTheFolder(folder, c.what);
    }
}

// A list file may have the longest name the folder allows, and may replace one.
TEST_F(NameListWriterTest, ListFileWithALongestNameIsWritten) {
    dir.Create({"a.txt"});
    for (const std::string& name : {kLongBase + ".txt", kLongWide}) {
        // The pass without an old list comes first; the second puts one under the same name, so
        // the writer has to replace it.
        for (const bool oldList : {false, true}) {
            if (oldList) out.WriteFile(name, "old list\r\n");
            NameListRequest request = Request(1, 0, 2);
            request.OutputFile = out.Path(name);
            host.script = {};
            ASSERT_EQ(Run(request), RunStatus::Done) << name.size() << oldList;
            // The list must be the only entry, so a helper file left in the output folder would
            // fail here.
            EXPECT_EQ(out.Names(), std::vector<std::string>{name});
            // Four leading lines and one for a.txt. Old text left in the file would raise the
            // count.
            EXPECT_EQ(SplitLines(out.ReadFile(name)).size(), 5u);
            EXPECT_EQ(host.script.LastMessage().text, u"正常に出力されました。");
            // Cleared for the next pass, which expects to find just its own file and, when
            // `oldList` is false, no earlier list.
            std::filesystem::remove(out.path() / name);
        }
    }
}

}  // namespace
}  // namespace rivenor::testing
