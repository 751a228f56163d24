#include "listup/name_list_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor {
namespace {

using rivenor::testing::ScriptedHost;
using rivenor::testing::TempFolder;

constexpr char16_t kWindowCaption[] = u"フォルダ／ファイル名 リストアップ";

class RecordingCaption : public CaptionSink {
public:
    std::u16string current = kWindowCaption;
    std::vector<std::u16string> history;

    std::u16string Caption() const override { return current; }
    void SetCaption(std::u16string_view caption) override {
        current = caption;
        history.push_back(current);
    }
};

class ListHost : public NameListHost {
public:
    explicit ListHost(const RecordingCaption& caption) : caption_(caption) {}
    ScriptedHost script;
    std::vector<std::u16string> captionAtYield;
    int stopAtYield = 0;  // 0: never stop

    int ShowMessage(const MessageBoxRequest& request) override {
        return script.ShowMessage(request);
    }
    void SetFocus(std::u16string_view name) override { script.SetFocus(name); }
    bool ProcessPendingEvents() override {
        captionAtYield.push_back(caption_.Caption());
        return static_cast<int>(captionAtYield.size()) != stopAtYield;
    }

private:
    const RecordingCaption& caption_;
};

std::string Utf8(std::u16string_view text) { return EncodeUtf8Escaped(text); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

class NameListWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetClockForTesting([] { return platform::LocalDateTime{2026, 12, 21, 9, 5, 7}; });
    }
    void TearDown() override { platform::SetClockForTesting(nullptr); }

    NameListRequest Request(std::int16_t kind, std::int16_t subfolders, std::int16_t scope) const {
        return {out.Path("list.txt"), dir.Folder(), kind, subfolders, scope};
    }
    NameListOutcome Run(const NameListRequest& request) {
        return WriteNameList(request, caption, host);
    }
    // The list lines (after the four header lines) of the written file, sorted.
    std::vector<std::string> ListedLines(const std::string& file = "list.txt") const {
        std::vector<std::string> lines = SplitLines(out.ReadFile(file));
        EXPECT_GE(lines.size(), 4u);
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size()));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Expected lines from paths relative to `dir` ('/' separated, folders ending with '/').
    std::vector<std::string> Lines(const std::vector<std::string>& relative) const {
        std::vector<std::string> lines;
        for (const auto& r : relative) lines.push_back(Utf8(dir.Path(r)));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    void MakeFifo(const std::string& relative) const {
        ASSERT_EQ(mkfifo((dir.path() / relative).c_str(), 0600), 0);
    }

    TempFolder dir;
    TempFolder out;
    RecordingCaption caption;
    ListHost host{caption};
};

// ---- filters ----

struct FilterCase {
    const char* label;
    std::int16_t kind;
    std::int16_t subfolders;
    std::int16_t scope;
    std::vector<std::string> expected;  // empty: nothing found
};

class NameListFilterTest : public NameListWriterTest,
                           public ::testing::WithParamInterface<FilterCase> {};

TEST_P(NameListFilterTest, KeepsTheChosenKindAndAttributes) {
    dir.Create({"n.txt", ".h.txt", "N/in.txt", "N/.hh/", ".H/in.txt"});
    MakeFifo("p");
    MakeFifo(".hp");
    std::filesystem::create_directory_symlink("N", dir.path() / "dl");

    const FilterCase& c = GetParam();
    if (c.expected.empty()) {
        EXPECT_EQ(Run(Request(c.kind, c.subfolders, c.scope)), NameListOutcome::NothingFound);
        EXPECT_FALSE(out.Exists("list.txt"));
        return;
    }
    ASSERT_EQ(Run(Request(c.kind, c.subfolders, c.scope)), NameListOutcome::Written);
    EXPECT_EQ(ListedLines(), Lines(c.expected));
}

const FilterCase kFilterCases[] = {
    {"FoldersNormal", 0, 1, 0, {"N/", "dl/"}},
    {"FoldersHiddenToo", 0, 1, 1, {"N/", "dl/", ".H/", "N/.hh/"}},
    {"FoldersAll", 0, 1, 2, {"N/", "dl/", ".H/", "N/.hh/"}},
    // A normal file inside a hidden folder is listed: the walk enters every folder.
    {"FilesNormal", 1, 1, 0, {"n.txt", "N/in.txt", ".H/in.txt"}},
    {"FilesHiddenToo", 1, 1, 1, {"n.txt", "N/in.txt", ".H/in.txt", ".h.txt"}},
    {"FilesAll", 1, 1, 2, {"n.txt", "N/in.txt", ".H/in.txt", ".h.txt", "p", ".hp"}},
    {"FilesAllTopOnly", 1, 0, 2, {"n.txt", ".h.txt", "p", ".hp"}},
    {"FoldersAllTopOnly", 0, 0, 2, {"N/", ".H/", "dl/"}},
    {"OddSubfolderModeWalksTopOnly", 1, 2, 0, {"n.txt"}},
    {"OddKindListsNothing", 2, 1, 2, {}},
    {"OddScopeListsNothing", 1, 1, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, NameListFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- the file as a whole ----

struct HeaderCase {
    const char* label;
    std::u16string typed;  // TargetFolder; "<root>" stands for the temporary folder
    std::int16_t subfolders;
    std::u16string linePrefix;  // what stands before "A/" in the lines
    std::u16string remark;
    bool withSub;  // A/Sub/ is listed
};

class NameListHeaderTest : public NameListWriterTest,
                           public ::testing::WithParamInterface<HeaderCase> {
  protected:
    void TearDown() override {
        platform::OverrideProgramLocationForTesting(u"", u"");
        unsetenv("RIVENOR_LIST_ROOT");
        NameListWriterTest::TearDown();
    }
};

TEST_P(NameListHeaderTest, FileIsByteForByte) {
    const HeaderCase& c = GetParam();
    dir.Create({"data/A/Sub/"});
    std::u16string root = dir.Folder();
    root.pop_back();
    platform::OverrideProgramLocationForTesting(dir.Folder(), u"rivenor");
    setenv("RIVENOR_LIST_ROOT", Utf8(root).c_str(), 1);
    const auto fill = [&](std::u16string text) { return ReplaceAll(text, u"<root>", root); };

    NameListRequest request = Request(0, c.subfolders, 2);
    request.TargetFolder = fill(c.typed);
    ASSERT_EQ(Run(request), NameListOutcome::Written);

    const std::u16string prefix = fill(c.linePrefix);
    std::u16string expected =
        u"2026/12/21 9:05:07\r\n"
        u"検索フォルダ：「" +
        fill(c.typed) +
        u"」\r\n"
        u"該当件数　　：「 " +
        std::u16string(c.withSub ? u"2" : u"1") + u" 件」" + c.remark +
        u"\r\n"
        u"\r\n" +
        prefix + u"A/\r\n";
    if (c.withSub) expected += prefix + u"A/Sub/\r\n";
    EXPECT_EQ(out.ReadFile("list.txt"), Utf8(expected));
    EXPECT_EQ(host.script.messages,
              (std::vector<MessageBoxRequest>{{u"正常に出力されました。", MessageButtons::Ok,
                                               MessageIcon::Information, DefaultButton::First}}));
}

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
    std::vector<std::string> files;
    for (int i = 0; i < 1234; ++i) files.push_back("f" + std::to_string(i));
    dir.Create(files);
    ASSERT_EQ(Run(Request(1, 0, 0)), NameListOutcome::Written);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    ASSERT_EQ(lines.size(), 4u + 1234u);
    EXPECT_EQ(lines[2], Utf8(u"該当件数　　：「 1,234 件」（サブ フォルダは含まない）"));
}

TEST_F(NameListWriterTest, NamesAreWrittenInTheSystemCodePage) {
    dir.Create({"日本語.txt", "\xff.txt"});
    ASSERT_EQ(Run(Request(1, 0, 2)), NameListOutcome::Written);
    const std::string root = Utf8(dir.Folder());
    EXPECT_EQ(ListedLines(),
              (std::vector<std::string>{root + "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
                                        root + "\xEF\xBF\xBD.txt"}));
}

TEST_F(NameListWriterTest, RootFolderGetsOneSeparator) {
    NameListRequest request = Request(0, 0, 2);
    request.TargetFolder = u"/";
    ASSERT_EQ(Run(request), NameListOutcome::Written);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    EXPECT_EQ(lines[1], Utf8(u"検索フォルダ：「/」"));
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "/" + std::next(dir.path().begin())->string() + "/"),
        lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("//"); }),
              0);
}

// ---- the run: captions, yields, questions ----

TEST_F(NameListWriterTest, CaptionShowsProgressAndComesBackAndYieldsOncePerFolder) {
    dir.Create({"A/Sub/x", "B/y"});
    std::filesystem::create_directory_symlink("A", dir.path() / "link");
    ASSERT_EQ(Run(Request(1, 1, 0)), NameListOutcome::Written);
    EXPECT_EQ(caption.history,
              (std::vector<std::u16string>{u"検索中・・・", u"保存中・・・", kWindowCaption}));
    // The folder, A, A/Sub and B; never the link.
    EXPECT_EQ(host.captionAtYield, std::vector<std::u16string>(4, u"検索中・・・"));

    host.captionAtYield.clear();
    ASSERT_EQ(Run(Request(0, 0, 0)), NameListOutcome::Written);
    EXPECT_EQ(host.captionAtYield.size(), 1u);
}

TEST_F(NameListWriterTest, NothingFoundWritesNothingAndKeepsTheOldFile) {
    dir.Create({"only.txt"});
    EXPECT_EQ(Run(Request(0, 1, 2)), NameListOutcome::NothingFound);
    EXPECT_FALSE(out.Exists("list.txt"));
    EXPECT_EQ(caption.history, (std::vector<std::u16string>{u"検索中・・・", kWindowCaption}));
    const MessageBoxRequest nothing{u"１件もありませんでした。", MessageButtons::Ok,
                                    MessageIcon::Information, DefaultButton::First};
    EXPECT_EQ(host.script.messages, std::vector<MessageBoxRequest>{nothing});

    out.WriteFile("list.txt", "old list\r\n");
    host.script.messages.clear();
    EXPECT_EQ(Run(Request(0, 1, 2)), NameListOutcome::NothingFound);
    ASSERT_EQ(host.script.messages.size(), 2u);  // the overwrite question, then this
    EXPECT_EQ(host.script.messages[1], nothing);
    EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
}

TEST_F(NameListWriterTest, OverwriteQuestionShowsTheNameAsTypedAndNoChangesNothing) {
    dir.Create({"a.txt"});
    out.WriteFile("list.txt", "old list\r\n");
    setenv("RIVENOR_OUT", Utf8(out.Folder()).c_str(), 1);
    NameListRequest request = Request(1, 0, 2);
    request.OutputFile = u"%RIVENOR_OUT%list.txt";
    host.script.answers = {kAnswerNo};

    EXPECT_EQ(Run(request), NameListOutcome::Declined);
    unsetenv("RIVENOR_OUT");
    EXPECT_EQ(host.script.messages,
              (std::vector<MessageBoxRequest>{
                  {u"'%RIVENOR_OUT%list.txt'は既に存在します。\r\n\r\n上書きしてよろしいですか?",
                   MessageButtons::YesNo, MessageIcon::Warning, DefaultButton::Second}}));
    EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    EXPECT_TRUE(caption.history.empty());
    EXPECT_TRUE(host.captionAtYield.empty());
}

TEST_F(NameListWriterTest, YesReplacesTheOldFileWhichIsNeverListedItself) {
    dir.Create({"a.txt", "FD261221.txt"});
    std::u16string root = dir.Folder();
    root.pop_back();
    // The output inside the listed folder, spelt as the window proposes and otherwise.
    for (const std::u16string& output :
         {dir.Path("FD261221.txt"), root + u"//FD261221.txt", root + u"/./FD261221.txt"}) {
        host.script.messages.clear();
        NameListRequest request = Request(1, 1, 2);
        request.OutputFile = output;
        ASSERT_EQ(Run(request), NameListOutcome::Written);
        EXPECT_EQ(host.script.messages.size(), 2u);  // the question, then success
        const std::vector<std::string> lines = SplitLines(dir.ReadFile("FD261221.txt"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "2026/12/21 9:05:07");
        EXPECT_EQ(lines[4], Utf8(dir.Path("a.txt")));
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"FD261221.txt", "a.txt"}));
    }
}

TEST_F(NameListWriterTest, NewOutputFileInTheListedFolderIsNotListed) {
    dir.Create({"a.txt"});
    NameListRequest request = Request(1, 1, 2);
    request.OutputFile = dir.Path("FL261221.txt");
    ASSERT_EQ(Run(request), NameListOutcome::Written);
    EXPECT_EQ(host.script.messages.size(), 1u);  // no question: the file was new
    EXPECT_EQ(SplitLines(dir.ReadFile("FL261221.txt")).size(), 5u);
}

struct FailureCase {
    const char* label;
    platform::FsCall call;
    bool oldFile;
};

class NameListFailureTest : public NameListWriterTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NameListFailureTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const FailureCase& c = GetParam();
    dir.Create({"a.txt", "B/"});
    if (c.oldFile) out.WriteFile("list.txt", "old list\r\n");
    platform::ScopedFaultHook hook(
        [&](platform::FsCall call, std::string_view) { return call == c.call ? ENOSPC : 0; });

    EXPECT_EQ(Run(Request(1, 1, 2)), NameListOutcome::Failed);
    if (c.oldFile) {
        EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
        EXPECT_EQ(out.ReadFile("list.txt"), "old list\r\n");
    } else {
        EXPECT_TRUE(out.Names().empty());
    }
    EXPECT_EQ(host.script.LastMessage(),
              (MessageBoxRequest{u"ファイルの書き込みを失敗しました Err=28", MessageButtons::Ok,
                                 MessageIcon::Error, DefaultButton::First}));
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

TEST_F(NameListWriterTest, OutputNamingAFolderIsAskedAboutThenFails) {
    dir.Create({"a.txt"});
    out.Create({"list.txt/inside.txt"});
    EXPECT_EQ(Run(Request(1, 0, 2)), NameListOutcome::Failed);
    ASSERT_EQ(host.script.messages.size(), 2u);
    EXPECT_EQ(host.script.messages[0].buttons, MessageButtons::YesNo);
    const std::u16string& failure = host.script.messages[1].text;
    constexpr std::u16string_view prefix = u"ファイルの書き込みを失敗しました Err=";
    ASSERT_TRUE(failure.starts_with(prefix));
    EXPECT_GT(LeadingNumber(failure.substr(prefix.size())), 0);
    EXPECT_EQ(host.script.messages[1].icon, MessageIcon::Error);
    EXPECT_EQ(out.Snapshot(),
              (std::map<std::string, std::string>{{"list.txt/inside.txt", "list.txt/inside.txt"}}));
    EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
}

TEST_F(NameListWriterTest, LinksToFoldersAreListedButNotEnteredAndLoopsNotFollowed) {
    dir.Create({"real/inner.txt"});
    std::filesystem::create_directory_symlink("real", dir.path() / "link");
    std::filesystem::create_directory_symlink("..", dir.path() / "real/loop");
    ASSERT_EQ(Run(Request(0, 1, 2)), NameListOutcome::Written);
    EXPECT_EQ(ListedLines(), Lines({"real/", "link/", "real/loop/"}));
    ASSERT_EQ(Run(Request(1, 1, 2)), NameListOutcome::Written);
    EXPECT_EQ(ListedLines(), Lines({"real/inner.txt"}));
}

TEST_F(NameListWriterTest, ClosingWindowStopsTheRunWithoutWritingOrMessages) {
    dir.Create({"A/x", "B/y"});
    host.stopAtYield = 2;
    EXPECT_EQ(Run(Request(1, 1, 2)), NameListOutcome::Stopped);
    EXPECT_FALSE(out.Exists("list.txt"));
    EXPECT_TRUE(host.script.messages.empty());
    EXPECT_EQ(caption.current, kWindowCaption);
}

TEST(ChunkedText, JoinsPiecesAcrossChunkBoundariesBehindTheHead) {
    ChunkedText text;
    std::string expected = "head\r\n";
    // Pieces of awkward sizes, one larger than a chunk, so that every kind of boundary
    // crossing happens.
    for (const std::size_t size : {std::size_t{1}, ChunkedText::kChunkSize - 3, std::size_t{7},
                                   ChunkedText::kChunkSize + 5, std::size_t{0},
                                   ChunkedText::kChunkSize - 9, std::size_t{9}}) {
        const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        text.Append(piece);
        expected += piece;
    }
    EXPECT_EQ(text.size(), expected.size() - 6);
    const ChunkedText::Joined joined = text.Join("head\r\n");
    EXPECT_EQ(joined.view(), expected);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.Join("x").view(), "x");
}

}  // namespace
}  // namespace rivenor
