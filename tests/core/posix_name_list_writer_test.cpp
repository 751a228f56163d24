// The name list writer with what only POSIX makes: hidden names, FIFOs as system
// entries, symbolic links, and names that are not UTF-8.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>

#include "core/name_list_writer_fixture.h"

namespace rivenor::testing {
namespace {

// ASSERT_EQ leaves only this helper when mkfifo fails: the test is marked as failed, but its body
// goes on.
void MakeFifo(const TempFolder& dir, const std::string& relative) {
    ASSERT_EQ(mkfifo((dir.path() / relative).c_str(), 0600), 0);
}

// ---- filters ----

struct FilterCase {
    const char* label;
    // 0 lists folders and 1 lists files; the table also passes 2, which matches nothing.
    std::int16_t kind;
    // 1 walks the whole tree; 0 and the odd value 2 both stay in the top folder.
    std::int16_t subfolders;
    // 0 leaves out hidden names and FIFOs, 1 adds the hidden names, 2 adds the FIFOs as well. 3
    // lists nothing.
    std::int16_t scope;
    std::vector<std::string> expected;  // empty: nothing found
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FilterCase. Failures then show the label instead of raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.label; }

class NameListFilterTest : public NameListWriterTest,
                           public ::testing::WithParamInterface<FilterCase> {};

TEST_P(NameListFilterTest, KeepsTheChosenKindAndAttributes) {
    // Hidden and visible are nested both ways: a hidden folder inside a visible one, and a visible
    // file inside a hidden one.
    dir.Create({"n.txt", ".h.txt", "N/in.txt", "N/.hh/", ".H/in.txt"});
    MakeFifo(dir, "p");
    MakeFifo(dir, ".hp");
    // The link counts as a folder, but N/in.txt must not turn up again as dl/in.txt.
    std::filesystem::create_directory_symlink("N", dir.path() / "dl");

    const FilterCase& c = GetParam();
    // An empty result has its own status and leaves no list file behind, so there are no lines to
    // compare.
    if (c.expected.empty()) {
        EXPECT_EQ(Run(Request(c.kind, c.subfolders, c.scope)), RunStatus::NothingFound);
        EXPECT_FALSE(out.Exists("list.txt"));
        return;
    }
    ASSERT_EQ(Run(Request(c.kind, c.subfolders, c.scope)), RunStatus::Done);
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

// The label becomes part of the test's name, so each one must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, NameListFilterTest, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.label); });

// POSIX writes UTF-8; a byte that is no UTF-8 becomes U+FFFD. The narrow literals
// here are UTF-8 bytes.
TEST_F(NameListWriterTest, FileIsUtf8WithCrLf) {
    // The byte 0xFF never occurs in UTF-8, so the second name is sure to need the replacement
    // character.
    dir.Create({"日本語.txt", "\xff.txt"});
    ASSERT_EQ(Run(Request(1, 0, 2)), RunStatus::Done);
    // The header and the lines both hold the folder in the list's encoding. It already ends in a
    // slash, so names are appended to it directly.
    const std::string root = EncodeUtf8Escaped(dir.Folder());
    const std::string file = out.ReadFile("list.txt");
    const std::string header =
        "2026/12/21 9:05:07\r\n"
        "検索フォルダ：「" +
        root +
        "」\r\n"
        "該当件数　　：「 2 件」（サブ フォルダは含まない）\r\n"
        "\r\n";
    EXPECT_EQ(file.substr(0, header.size()), header);
    EXPECT_EQ(ListedLines(),
              (std::vector<std::string>{root + "日本語.txt", root + "\xEF\xBF\xBD.txt"}));
    // Every other name is exact in UTF-8.
    EXPECT_EQ(host.script.LastMessage().text,
              u"正常に出力されました。\r\n\r\n1件の名前は、この文字コードで表せない文字を含むため、"
              u"正確には出力出来ませんでした。");
}

TEST_F(NameListWriterTest, RootFolderGetsOneSeparator) {
    NameListRequest request = Request(0, 0, 2);
    // This folder is nothing but a separator, so adding another one would make every path start
    // with two.
    request.TargetFolder = u"/";
    ASSERT_EQ(Run(request), RunStatus::Done);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    EXPECT_EQ(lines[1], "検索フォルダ：「/」");
    // The first element of the absolute temporary path is "/" itself, so the second is a folder
    // directly under the root: for /tmp/x the line looked for is "/tmp/".
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "/" + std::next(dir.path().begin())->string() + "/"),
        lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("//"); }),
              0);
}

TEST_F(NameListWriterTest, LinksToFoldersAreListedButNotEnteredAndLoopsNotFollowed) {
    dir.Create({"real/inner.txt"});
    std::filesystem::create_directory_symlink("real", dir.path() / "link");
    // Seen from real, ".." is the test folder, so following this link would give
    // real/loop/real/loop and so on.
    std::filesystem::create_directory_symlink("..", dir.path() / "real/loop");
    ASSERT_EQ(Run(Request(0, 1, 2)), RunStatus::Done);
    EXPECT_EQ(ListedLines(), Lines({"real/", "link/", "real/loop/"}));
    // One caption is recorded for each folder entered; a third would mean that a link was
    // followed.
    EXPECT_EQ(host.captionAtYield.size(), 2u);  // the folder and real
    ASSERT_EQ(Run(Request(1, 1, 2)), RunStatus::Done);
    EXPECT_EQ(ListedLines(), Lines({"real/inner.txt"}));
}

// Each folder's entries are written in the order File1 lists them, whatever order the
// volume keeps, with a subfolder's contents right after its own line.
TEST_F(NameListWriterTest, EachFolderIsListedInNameOrder) {
    // The names differ in case, start with an underscore or lie beyond ASCII, so plain byte order
    // would fail: it puts Z.txt before a.txt.
    dir.Create({"b.txt", "\xc3\xa9.txt", "Z.txt", "a.txt", "sub/y.txt", "sub/X.txt", "A.txt",
                "_x.txt", "c.JPG", "Sub2/"});
    const struct {
        std::int16_t kind;
        std::vector<std::string> lines;
    } cases[] = {
        {1,
         {"_x.txt", "A.txt", "a.txt", "b.txt", "c.JPG", "sub/X.txt", "sub/y.txt", "Z.txt",
          "\xc3\xa9.txt"}},
        {0, {"sub/", "Sub2/"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(Request(c.kind, 1, 2)), RunStatus::Done) << c.kind;
        std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
        // Drops the three header lines and the blank one after them, so that the order of the
        // entries themselves is compared.
        lines.erase(lines.begin(), lines.begin() + 4);
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(Encoded(dir.Path(line)));
        EXPECT_EQ(lines, expected) << c.kind;
    }
}

}  // namespace
}  // namespace rivenor::testing
