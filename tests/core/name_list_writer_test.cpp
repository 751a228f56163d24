/*
 * Runs the name list writer over real temporary folders and checks the bytes it writes, the
 * message boxes, the window captions and the yields made while it walks. A test fills `dir` with
 * the tree to list, builds a request with `Request` and passes it to `Run`; the list goes to
 * `list.txt` in `out` unless the test names another output, while `host` and `caption` record what
 * the user would see. A finished list has four header lines, the last one blank, and then one line
 * per entry, so the expected line counts are four plus the entries.
 */
#include "listup/name_list_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

#include "core/name_list_writer_fixture.h"
#include "platform/fault_injection.h"

namespace rivenor::testing {
namespace {

// ---- the file as a whole ----

struct HeaderCase {
    // Becomes the suffix of the test's name, so gtest needs it unique within the table and made of
    // letters, digits and underscores.
    const char* label;
    std::u16string typed;  // TargetFolder; "<root>" stands for the temporary folder
    // 1 takes in the subfolders and 0 does not; the table also passes 2, which lists like 0 but
    // puts no remark in the header.
    std::int16_t subfolders;
    std::u16string linePrefix;  // what stands before "A/" in the lines
    std::u16string remark;
    bool withSub;  // A/Sub/ is listed
};
// gtest finds this by argument-dependent lookup and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.label; }

class NameListHeaderTest : public NameListWriterTest,
                           public ::testing::WithParamInterface<HeaderCase> {
protected:
    // The override made in the test body does not end with the test object, so without this call a
    // later test could resolve relative paths against a folder that is gone.
    void TearDown() override {
        platform::OverrideProgramLocationForTesting(u"", u"");
        NameListWriterTest::TearDown();
    }
};

// Builds the whole expected file from the case and compares it in one piece. The header repeats
// the folder as typed while the lines carry the resolved path: for `./data` the header keeps
// `./data` and the lines start with `<root>/./data/`.
TEST_P(NameListHeaderTest, FileIsByteForByte) {
    const HeaderCase& c = GetParam();
    dir.Create({"data/A/Sub/"});
    std::u16string root = dir.Folder();
    // `Folder()` ends with a separator and the table writes `<root>/data`, so keeping it would
    // double the separator in the filled paths.
    root.pop_back();
    // Places the program in the temporary folder, which is what `./data` is resolved against.
    platform::OverrideProgramLocationForTesting(dir.Folder(), u"rivenor");
    const ScopedVariable variable("RIVENOR_LIST_ROOT", root);
    // Separators are converted before `<root>` is filled in, so the characters of the real folder
    // stay as they are.
    const auto fill = [&](std::u16string text) {
        return ReplaceAll(Native(text), u"<root>", root);
    };

    NameListRequest request = Request(0, c.subfolders, 2);
    request.TargetFolder = fill(c.typed);
    ASSERT_EQ(Run(request), RunStatus::Done);

    const std::u16string prefix = fill(c.linePrefix);
    // The time is a literal, so the test relies on a fixed clock; the hour has no leading zero,
    // while minutes and seconds have two digits. Lines end with CR LF on POSIX as well.
    std::u16string expected =
        u"2026/12/21 9:05:07\r\n"
        u"検索フォルダ：「" +
        fill(c.typed) +
        u"」\r\n"
        u"該当件数　　：「 " +
        std::u16string(c.withSub ? u"2" : u"1") + u" 件」" + c.remark +
        u"\r\n"
        u"\r\n" +
        prefix + Native(u"A/\r\n");
    // With subfolders the entries are `A/` and `A/Sub/`, hence the count of 2 above; otherwise
    // `A/` stands alone with a count of 1.
    if (c.withSub) expected += prefix + Native(u"A/Sub/\r\n");
    EXPECT_EQ(out.ReadFile("list.txt"), Encoded(expected));
    EXPECT_EQ(host.script.messages,
              (std::vector<MessageBoxRequest>{{u"正常に出力されました。", MessageButtons::Ok,
                                               MessageIcon::Information, DefaultButton::First}}));
}

// The columns are label, typed folder, subfolder mode, line prefix, remark and whether `A/Sub/` is
// listed. `data` and `data/` give the same prefix, but `data//` keeps both separators in its
// lines.
const HeaderCase kHeaderCases[] = {
    {"WithSubfolders", u"<root>/data", 1, u"<root>/data/", u"（サブ フォルダを含む）", true},
    {"TrailingSeparatorShownAsTyped", u"<root>/data/", 1, u"<root>/data/",
     u"（サブ フォルダを含む）", true},
    {"TwoTrailingSeparatorsLoseOne", u"<root>/data//", 0, u"<root>/data//",
     u"（サブ フォルダは含まない）", false},
    {"OddSubfolderModeNoRemark", u"<root>/data", 2, u"<root>/data/", u"", false},
    {"RelativeToTheProgramShownAsTyped", u"./data", 1, u"<root>/./data/",
     u"（サブ フォルダを含む）", true},
    {"VariableShownAsTyped", u"\"%RIVENOR_LIST_ROOT%/data\"", 0, u"<root>/data/",
     u"（サブ フォルダは含まない）", false},
};

INSTANTIATE_TEST_SUITE_P(Table, NameListHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NameListWriterTest, CountIsGroupedByThousands) {
    // The names run from f0 to f1233, 1234 files in one folder, so the count needs a thousands
    // separator.
    std::vector<std::string> files;
    for (int i = 0; i < 1234; ++i) files.push_back("f" + std::to_string(i));
    dir.Create(files);
    ASSERT_EQ(Run(Request(1, 0, 0)), RunStatus::Done);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    // Four header lines and one line per file; the assertion also keeps `lines[2]`, the count
    // line, in range.
    ASSERT_EQ(lines.size(), 4u + 1234u);
    EXPECT_EQ(lines[2], Encoded(u"該当件数　　：「 1,234 件」（サブ フォルダは含まない）"));
}

// ---- the run: captions, yields, questions ----

TEST_F(NameListWriterTest, CaptionCountsTheFoldersAndComesBackAndYieldsOncePerFolder) {
    dir.Create({"A/Sub/x", "B/y"});
    ASSERT_EQ(Run(Request(1, 1, 0)), RunStatus::Done);
    // The first folder shows at once and the last count before saving; a slow machine may
    // show counts between them.
    const std::vector<std::u16string>& shown = caption.history;
    // Five is the least a run can show: the bare caption, the count 1, the count 4, the saving
    // caption and the restored window caption. It also makes `end() - 3` valid below.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], u"検索中・・・");
    EXPECT_EQ(shown[1], u"検索中・・・ 1フォルダ");
    EXPECT_EQ(
        std::vector<std::u16string>(shown.end() - 3, shown.end()),
        (std::vector<std::u16string>{u"検索中・・・ 4フォルダ", u"保存中・・・", kWindowCaption}));
    // The folder, A, A/Sub and B.
    ASSERT_EQ(host.captionAtYield.size(), 4u);
    // The first yield comes before any count is shown, so it still sees the bare caption. The
    // later ones must see a count, which the space at the end of the prefix tells apart from the
    // bare text.
    EXPECT_EQ(host.captionAtYield[0], u"検索中・・・");
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(host.captionAtYield[i].starts_with(u"検索中・・・ ")) << i;
    EXPECT_EQ(SearchingCaption(12345), u"検索中・・・ 12,345フォルダ");

    host.captionAtYield.clear();
    // Without subfolders only the listed folder itself is walked, so A and B cause no yield.
    ASSERT_EQ(Run(Request(0, 0, 0)), RunStatus::Done);
    EXPECT_EQ(host.captionAtYield.size(), 1u);
}

// Kind 0 lists folders, and the tree holds only a file, so the result is empty. The caption then
// goes from the search straight back to the window's own text, without the saving caption.
TEST_F(NameListWriterTest, NothingFoundWritesNothingAndKeepsTheOldFile) {
    dir.Create({"only.txt"});
    EXPECT_EQ(Run(Request(0, 1, 2)), RunStatus::NothingFound);
    EXPECT_FALSE(out.Exists("list.txt"));
    EXPECT_EQ(caption.history, (std::vector<std::u16string>{
                                   u"検索中・・・", u"検索中・・・ 1フォルダ", kWindowCaption}));
    const MessageBoxRequest nothing{u"１件もありませんでした。", MessageButtons::Ok,
                                    MessageIcon::Information, DefaultButton::First};
    EXPECT_EQ(host.script.messages, std::vector<MessageBoxRequest>{nothing});

    // The second run starts with an old list, so the overwrite question is asked although there
    // turns out to be nothing to write. No answer is scripted, and the run is still expected to go
    // past the question.
    out.WriteFile("list.txt", "old list\r\n");
    host.script.messages.clear();
    EXPECT_EQ(Run(Request(0, 1, 2)), RunStatus::NothingFound);
    ASSERT_EQ(host.script.messages.size(), 2u);  // the overwrite question, then this
    EXPECT_EQ(host.script.messages[1], nothing);
    EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
}

// The question comes before the walk, so a No leaves both the caption history and the yields
// empty. Its text keeps `%RIVENOR_OUT%` unexpanded, and the second button, No, is the default.
TEST_F(NameListWriterTest, OverwriteQuestionShowsTheNameAsTypedAndNoChangesNothing) {
    dir.Create({"a.txt"});
    out.WriteFile("list.txt", "old list\r\n");
    // `Folder()` ends with a separator, so the path below has none between the variable and
    // `list.txt`.
    const ScopedVariable variable("RIVENOR_OUT", out.Folder());
    NameListRequest request = Request(1, 0, 2);
    request.OutputFile = u"%RIVENOR_OUT%list.txt";
    host.script.answers = {kAnswerNo};

    EXPECT_EQ(Run(request), RunStatus::Declined);
    EXPECT_EQ(host.script.messages,
              (std::vector<MessageBoxRequest>{
                  {u"'%RIVENOR_OUT%list.txt'は既に存在します。\r\n\r\n上書きしてよろしいですか?",
                   MessageButtons::YesNo, MessageIcon::Warning, DefaultButton::Second}}));
    EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    EXPECT_TRUE(caption.history.empty());
    EXPECT_TRUE(host.captionAtYield.empty());
}

// Each pass leaves FD261221.txt behind, so the next one finds an old file and asks again. The `//`
// and `/./` spellings differ as text from the path the walk builds; if the output were recognised
// by its text alone, it would appear as a sixth line.
TEST_F(NameListWriterTest, YesReplacesTheOldFileWhichIsNeverListedItself) {
    dir.Create({"a.txt", "FD261221.txt"});
    std::u16string root = dir.Folder();
    root.pop_back();
    // The output inside the listed folder, spelt as the window proposes and otherwise.
    for (const std::u16string& output : {dir.Path("FD261221.txt"), root + Native(u"//FD261221.txt"),
                                         root + Native(u"/./FD261221.txt")}) {
        host.script.messages.clear();
        NameListRequest request = Request(1, 1, 2);
        request.OutputFile = output;
        ASSERT_EQ(Run(request), RunStatus::Done);
        EXPECT_EQ(host.script.messages.size(), 2u);  // the question, then success
        const std::vector<std::string> lines = SplitLines(dir.ReadFile("FD261221.txt"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "2026/12/21 9:05:07");
        EXPECT_EQ(lines[4], Encoded(dir.Path("a.txt")));
        // Two names only, so no temporary file stays beside the new list.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FD261221.txt", "a.txt"}));
    }
}

// Windows takes any case and "/" for the old output file, which is then replaced and
// never listed; a POSIX folder that tells case apart holds two files, and the other one
// is listed.
TEST_F(NameListWriterTest, OldOutputFileIsKnownBySpellingsTheSystemTakes) {
    const bool windows = platform::PathSeparator() == u'\\';
    std::u16string root = dir.Folder();
    root.pop_back();
    // On POSIX this already equals the first spelling, so the loop runs the same path twice there.
    // On Windows the backslashes of the root are turned as well, which gives a path with `/`
    // throughout.
    std::u16string slashed = root + u"/fd261221.TXT";
    if (windows)
        for (char16_t& c : slashed)
            if (c == u'\\') c = u'/';
    for (const std::u16string& output : {root + Native(u"/fd261221.TXT"), slashed}) {
        dir.Create({"a.txt", "FD261221.txt"});
        host.script.messages.clear();
        NameListRequest request = Request(1, 1, 2);
        request.OutputFile = output;
        ASSERT_EQ(Run(request), RunStatus::Done);
        std::vector<std::string> lines =
            SplitLines(dir.ReadFile(windows ? "FD261221.txt" : "fd261221.TXT"));
        // Guards the erase below, which drops the four header lines. The entries left are sorted,
        // so the check does not depend on the order in which they were listed.
        ASSERT_GE(lines.size(), 4u);
        lines.erase(lines.begin(), lines.begin() + 4);
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> expected{Encoded(dir.Path("a.txt"))};
        // Both paths share the folder, and upper case F sorts before lower case a, so this entry
        // belongs in front.
        if (!windows) expected.insert(expected.begin(), Encoded(dir.Path("FD261221.txt")));
        EXPECT_EQ(lines, expected);
        // Otherwise the second pass would begin with an existing output file instead of a new one.
        if (!windows) std::filesystem::remove(dir.path() / "fd261221.TXT");
    }
}

// The five lines are the header and a.txt, so the new file did not get into its own list.
TEST_F(NameListWriterTest, NewOutputFileInTheListedFolderIsNotListed) {
    dir.Create({"a.txt"});
    NameListRequest request = Request(1, 1, 2);
    request.OutputFile = dir.Path("FL261221.txt");
    ASSERT_EQ(Run(request), RunStatus::Done);
    EXPECT_EQ(host.script.messages.size(), 1u);  // no question: the file was new
    EXPECT_EQ(SplitLines(dir.ReadFile("FL261221.txt")).size(), 5u);
}

struct FailureCase {
    const char* label;
    // The kind of file system call that fails during the run; other kinds go through.
    platform::FsCall call;
    // Whether `list.txt` exists before the run, which also decides whether the overwrite question
    // precedes the error message.
    bool oldFile;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class NameListFailureTest : public NameListWriterTest,
                            public ::testing::WithParamInterface<FailureCase> {};

// The cases fail one step of saving each: creating the temporary file, writing, or replacing the
// old file. In each case the output folder must end as it began, with the old list and its text or
// with nothing at all.
TEST_P(NameListFailureTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const FailureCase& c = GetParam();
    dir.Create({"a.txt", "B/"});
    if (c.oldFile) out.WriteFile("list.txt", "old list\r\n");
    // The hook returns the error to report, or 0 to let the call through. It is installed after
    // the old file is written, so the fault cannot disturb the setup.
    platform::ScopedFaultHook hook(
        [&](platform::FsCall call, std::string_view) { return call == c.call ? ENOSPC : 0; });

    EXPECT_EQ(Run(Request(1, 1, 2)), RunStatus::Failed);
    if (c.oldFile) {
        EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
        EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    } else {
        EXPECT_TRUE(out.Names().empty());
    }
    // 28 is ENOSPC, the error the hook returned, carried through to the user's message.
    EXPECT_EQ(host.script.LastMessage(),
              (MessageBoxRequest{u"ファイルの書き込みを失敗しました Err=28", MessageButtons::Ok,
                                 MessageIcon::Error, DefaultButton::First}));
    // With an old file the overwrite question comes first and the error second; without one there
    // is only the error.
    EXPECT_EQ(host.script.messages.size(), c.oldFile ? 2u : 1u);
    EXPECT_EQ(caption.current, kWindowCaption);
}

const FailureCase kFailureCases[] = {
    {"WriteOverOldFile", platform::FsCall::Write, true},
    {"ReplaceOverOldFile", platform::FsCall::Replace, true},
    {"CreateTemporary", platform::FsCall::CreateFile, true},
    {"WriteNewFile", platform::FsCall::Write, false},
};

INSTANTIATE_TEST_SUITE_P(Table, NameListFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NameListWriterTest, OutputNamingAFolderIsRefusedBeforeAnyQuestion) {
    dir.Create({"a.txt"});
    // Creating a file below `list.txt` makes `list.txt` itself a folder. The single message and
    // the empty yield list then show that this is refused before the question and before the walk.
    out.Create({"list.txt/inside.txt"});
    EXPECT_EQ(Run(Request(1, 0, 2)), RunStatus::Failed);
    EXPECT_EQ(host.script.messages,
              (std::vector<MessageBoxRequest>{
                  {u"'" + out.Path("list.txt") +
                       u"'はフォルダです。出力ファイルの名前を指定してください。",
                   MessageButtons::Ok, MessageIcon::Error, DefaultButton::First}}));
    EXPECT_TRUE(host.captionAtYield.empty());
    EXPECT_EQ(out.Snapshot(),
              (std::map<std::string, std::string>{{"list.txt/inside.txt", "list.txt/inside.txt"}}));
    EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
}

// Another run (or program) makes the output file while this one walks: it is asked
// about when the new list is ready, and never replaced unasked.
class ArrivingListHost : public ListHost {
public:
    ArrivingListHost(RecordingCaption& caption, const TempFolder& out)
        : ListHost(caption), out_(out) {}
    bool StopRequested() override {
        // The walk polls for a stop request, so the file appears after the run has started and
        // found no output file. The existence check keeps a later poll from writing it again.
        if (!out_.Exists("list.txt")) out_.WriteFile("list.txt", "first list\r\n");
        return ListHost::StopRequested();
    }

private:
    // Held by reference, so the folder must outlive the host.
    const TempFolder& out_;
};

// No file exists at the start, so the one question can only come once the walk has begun. A No
// must keep the other writer's file, and a Yes must replace it.
TEST_F(NameListWriterTest, OutputFileMadeDuringTheRunIsAskedAboutThen) {
    dir.Create({"a.txt"});
    const struct {
        int answer;
        RunStatus status;
        std::size_t messages;  // the question, then success when written
        std::size_t lines;     // of the file afterwards
    } cases[] = {{kAnswerNo, RunStatus::Declined, 1, 1}, {kAnswerYes, RunStatus::Done, 2, 5}};
    for (const auto& c : cases) {
        // Fresh for each case, and declared before the host that refers to it so that it is
        // destroyed after it.
        TempFolder output;
        ArrivingListHost arriving(caption, output);
        arriving.script.answers = {c.answer};
        const NameListRequest request{output.Path("list.txt"), dir.Folder(), ListedKind::Files,
                                      SubfolderScope::TopOnly, AttributeFilter::All};
        EXPECT_EQ(WriteNameList(request, arriving, arriving), c.status) << c.answer;
        ASSERT_EQ(arriving.script.messages.size(), c.messages) << c.answer;
        EXPECT_EQ(
            arriving.script.messages[0].text,
            u"'" + request.OutputFile + u"'は既に存在します。\r\n\r\n上書きしてよろしいですか?");
        // After No the file still has its single line, `first list`; after Yes it has the four
        // header lines and a.txt.
        EXPECT_EQ(SplitLines(output.ReadFile("list.txt")).size(), c.lines) << c.answer;
        EXPECT_EQ(output.Names(), std::vector<std::string>{"list.txt"}) << c.answer;
        EXPECT_EQ(caption.current, kWindowCaption);
    }
}

// The user stops the walk at its third folder: nothing is written, an old list stays as
// it was, and the message says which.
TEST_F(NameListWriterTest, StoppedByTheUserWritesNothingAndSaysSo) {
    struct Case {
        const char* what;
        bool oldList;
        std::u16string message;
    };
    const Case cases[] = {
        {"no old list", false, u"出力処理を中止しました。\r\nファイルは出力されていません。"},
        {"an old list", true, u"出力処理を中止しました。\r\n'<out>'は元のままです。"},
    };
    // The length is explicit because the NUL byte would end a C string early: 8 for the words, 2
    // for CR LF, 1 for 0xff, 1 for NUL and 5 for the rest make 17. Such bytes would reveal an old
    // file that was read and rewritten as text.
    const std::string oldList("old list\r\n\xff\x00 kept", 17);
    dir.Create({"A/x", "B/y", "C/z"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.oldList) out.WriteFile("list.txt", oldList);
        // The host is shared by both cases, so the query count must start again for the stop to
        // fall on the third folder of each walk.
        host.stopQueries = 0;
        host.userStopAt = 3;
        host.script.messages.clear();
        caption.history.clear();
        const NameListRequest request = Request(1, 1, 2);
        EXPECT_EQ(Run(request), RunStatus::Stopped);
        // There is one query per folder and the stop takes effect at once, so the fourth folder is
        // never asked about.
        EXPECT_EQ(host.stopQueries, 3);
        ASSERT_FALSE(host.script.messages.empty());
        std::u16string expected = c.message;
        // 5 is the length of `<out>`; the case without an old list has no such mark, and its
        // message stays unchanged.
        if (const auto at = expected.find(u"<out>"); at != std::u16string::npos)
            expected.replace(at, 5, request.OutputFile);
        // The last message is taken because with an old list the overwrite question comes before
        // it.
        EXPECT_EQ(host.script.messages.back(),
                  (MessageBoxRequest{expected, MessageButtons::Ok, MessageIcon::Information,
                                     DefaultButton::First}));
        EXPECT_EQ(caption.current, kWindowCaption);
        ASSERT_GE(caption.history.size(), 2u);
        EXPECT_EQ(caption.history[1], u"検索中・・・ 1フォルダ");
        if (c.oldList) {
            EXPECT_EQ(out.ReadFile("list.txt"), oldList);
            EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
        } else {
            EXPECT_TRUE(out.Names().empty());
        }
    }
}

}  // namespace
}  // namespace rivenor::testing
