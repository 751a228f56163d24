// The command line: options, and the folder and files that its paths stand for.

#include "gui/main_window/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/strings.h"
#include "gui/widgets/qt_strings.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/deep_tree.h"
#endif

namespace rivenor::testing {
namespace {

// Feeds argument lists to the command line parser and compares the request that comes out, using
// real files in a temporary folder because the parser looks at what a path leads to. Expand turns
// the short table notation into absolute paths, and Parse adds the program name and a current
// folder before calling the parser. Further tests cover the messages built from the paths that
// were not used. The last two check how paths are completed and command lines split on Windows,
// with plain strings and no disk.
class CommandLineTest : public ::testing::Test {
protected:
    // Supplies what the tables tell apart: visible files in two folders, a hidden file in each, a
    // subfolder and a name that is not UTF-8.
    void SetUp() override {
        temp.Create({"work/a.txt", "work/b.txt", "work/.hidden.txt", "work/sub/", "other/c.txt",
                     "other/.h"});
        temp.WriteFile("work/\xff\xfe.txt", "x");
    }

    // "@" stands for the temporary folder, so that a table can name absolute paths.
    std::u16string Expand(const std::string& text) const {
        // Works on escaped UTF-8 bytes, so that a table can hold names that are not valid UTF-8
        // and still get them through.
        std::string bytes = text;
        const std::string root = EncodeUtf8Escaped(temp.Path(""));
        // The root ends in a separator, which is dropped because the tables write their own:
        // @/work with the root /tmp/t/ gives /tmp/t/work. The search goes on behind the inserted
        // text, so a @ in the root itself is not expanded again.
        for (std::size_t at = bytes.find('@'); at != std::string::npos; at = bytes.find('@', at))
            bytes.replace(at, 1, root.substr(0, root.size() - 1)), at += root.size();
        return DecodeUtf8Escaped(bytes);
    }

    CommandLine Parse(const std::vector<std::string>& arguments) const {
        // The first entry is the program name, as in argv, and is not a path. The second argument
        // of the parser is the current folder, so b.txt alone means @/work/b.txt.
        QStringList list{QStringLiteral("rivenor")};
        for (const std::string& argument : arguments) list << ToQString(Expand(argument));
        return ParseCommandLine(list, Expand("@/work"));
    }

    TempFolder temp;
};

TEST_F(CommandLineTest, PathsStandForAFolderAndTheFilesToSelect) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        // Set by the first path that can be read: a folder itself, or the folder a file lies in.
        // It stays empty when there is no such path.
        std::string folder;
        // Files of that folder in the order given. A file named twice is listed twice, as c.txt is
        // in the case with two folders.
        std::vector<std::string> files;
        // Paths that lead to nothing, and URLs of another host. They do not choose the folder:
        // after @/gone/x the file @/work/a.txt still does.
        std::vector<std::string> unreadable;
        // Readable paths outside the chosen folder, among them second folders. Naming the chosen
        // folder again is not counted here.
        std::vector<std::string> unused;
        // Hidden files of the chosen folder. A hidden file still chooses the folder, but one that
        // lies elsewhere, such as @/other/.h, goes to the unused paths.
        std::vector<std::string> hidden;
    };
    // The URL cases expect percent signs to be decoded, also to bytes that are not UTF-8, and a
    // step up to cancel a folder that does not exist. After -- a leading dash no longer makes an
    // option, so -x becomes a path in the current folder.
    const Case cases[] = {
        {"no argument", {}, "", {}, {}, {}, {}},
        {"a folder", {"@/other"}, "@/other", {}, {}, {}, {}},
        {"a folder with a trailing separator", {"@/work/sub/"}, "@/work/sub", {}, {}, {}, {}},
        {"files in one folder",
         {"@/work/a.txt", "@/work/b.txt"},
         "@/work",
         {"@/work/a.txt", "@/work/b.txt"},
         {},
         {},
         {}},
        {"files in two folders",
         {"@/other/c.txt", "@/work/a.txt", "@/other/c.txt"},
         "@/other",
         {"@/other/c.txt", "@/other/c.txt"},
         {},
         {"@/work/a.txt"},
         {}},
        {"a folder before files",
         {"@/other", "@/work/a.txt"},
         "@/other",
         {},
         {},
         {"@/work/a.txt"},
         {}},
        {"a folder and files of it",
         {"@/work", "@/work/b.txt", "@/work"},
         "@/work",
         {"@/work/b.txt"},
         {},
         {},
         {}},
        {"a second folder",
         {"@/work/a.txt", "@/other", "@/work/sub"},
         "@/work",
         {"@/work/a.txt"},
         {},
         {"@/other", "@/work/sub"},
         {}},
        {"a hidden file", {"@/work/.hidden.txt"}, "@/work", {}, {}, {}, {"@/work/.hidden.txt"}},
        {"a hidden file among files",
         {"@/work/a.txt", "@/work/.hidden.txt", "@/other/.h"},
         "@/work",
         {"@/work/a.txt"},
         {},
         {"@/other/.h"},
         {"@/work/.hidden.txt"}},
        {"a file URL", {"file://@/work/a%20b/../a.txt"}, "@/work", {"@/work/a.txt"}, {}, {}, {}},
        {"a folder URL of localhost", {"file://localhost@/other/"}, "@/other", {}, {}, {}, {}},
        {"a URL of another host",
         {"file://elsewhere/tmp"},
         "",
         {},
         {"file://elsewhere/tmp"},
         {},
         {}},
        {"a relative path", {"b.txt"}, "@/work", {"@/work/b.txt"}, {}, {}, {}},
        {"a relative path up", {"./sub/../../other"}, "@/other", {}, {}, {}, {}},
        {"a missing path", {"@/work/none.txt"}, "", {}, {"@/work/none.txt"}, {}, {}},
        {"a missing path among files",
         {"@/gone/x", "@/work/a.txt"},
         "@/work",
         {"@/work/a.txt"},
         {"@/gone/x"},
         {},
         {}},
        {"a folder of no name: the root", {"/"}, "/", {}, {}, {}, {}},
        {"a name that is not UTF-8",
         {"@/work/\xff\xfe.txt"},
         "@/work",
         {"@/work/\xff\xfe.txt"},
         {},
         {},
         {}},
        {"a URL of a name that is not UTF-8",
         {"file://@/work/%FF%FE.txt"},
         "@/work",
         {"@/work/\xff\xfe.txt"},
         {},
         {},
         {}},
        {"after --", {"--", "-x"}, "", {}, {"@/work/-x"}, {}, {}},
    };
    // Keeps order and repeats, since both are part of the expected result.
    const auto expand = [this](const std::vector<std::string>& paths) {
        std::vector<std::u16string> expanded;
        for (const std::string& path : paths) expanded.push_back(Expand(path));
        return expanded;
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, as the comparisons are the same for every row.
        SCOPED_TRACE(c.what);
        const CommandLine line = Parse(c.arguments);
        ASSERT_EQ(line.action, CommandLineAction::Start);
        StartRequest expected;
        expected.folder = c.folder.empty() ? u"" : Expand(c.folder);
        expected.files = expand(c.files);
        expected.unreadable = expand(c.unreadable);
        expected.unused = expand(c.unused);
        expected.hidden = expand(c.hidden);
        EXPECT_EQ(line.start, expected);
    }
}

#ifndef _WIN32
// Paths longer than the system takes in one call stand for their folder and files too.
TEST_F(CommandLineTest, PathsPastThePathLimitAreFound) {
    const DeepTree tree(temp);
    const std::u16string deep = tree.Folder(DeepTree::kLevels);
    // Guards the test's own premise: Linux limits a path in one call to 4096 bytes with the
    // closing null, so a shorter tree would prove nothing.
    ASSERT_GE(EncodeUtf8Escaped(deep).size(), 4096u);
    // The tree's folder ends in a separator, and a folder in the request has none.
    const std::u16string folder = deep.substr(0, deep.size() - 1);
    const struct {
        const char* what;
        std::u16string argument;
        std::vector<std::u16string> files;
    } cases[] = {
        {"the folder", deep, {}},
        {"a file in it", deep + u"f.txt", {deep + u"f.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Encoded again because Parse takes bytes and decodes them itself.
        const CommandLine line = Parse({EncodeUtf8Escaped(c.argument)});
        ASSERT_EQ(line.action, CommandLineAction::Start);
        EXPECT_EQ(line.start.folder, folder);
        EXPECT_EQ(line.start.files, c.files);
        EXPECT_TRUE(line.start.unreadable.empty());
    }
}
#endif

// An unknown option wins over --help, and several are reported in one message in their order. A
// request for the version wins over a folder given beside it.
TEST_F(CommandLineTest, OptionsChooseWhatHappens) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLineAction action;
        bool timestamps;
        bool listUp;
        const char16_t* output;  // the start of it
    };
    const Case cases[] = {
        {{"--timestamps", "@/work"}, CommandLineAction::Start, true, false, u""},
        {{"--list-up", "@/work"}, CommandLineAction::Start, false, true, u""},
        {{"--help"}, CommandLineAction::Help, false, false, u"使い方: rivenor"},
        {{"-h", "--bogus"},
         CommandLineAction::Error,
         false,
         false,
         u"不明なオプションです: --bogus"},
        {{"--version"}, CommandLineAction::Version, false, false, u"rivenor "},
        {{"-v", "@/work"}, CommandLineAction::Version, false, false, u"rivenor "},
        {{"--bogus"}, CommandLineAction::Error, false, false, u"不明なオプションです: --bogus"},
        {{"-x", "--y"}, CommandLineAction::Error, false, false, u"不明なオプションです: -x --y"},
    };
    for (const Case& c : cases) {
        // Labels the row by its first argument, so a row here needs at least one.
        SCOPED_TRACE(c.arguments.front());
        const CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.start.timestampPage, c.timestamps);
        EXPECT_EQ(line.start.listUp, c.listUp);
        // Only the beginning is compared, so the version number and the body of the help text can
        // change without touching this table.
        const QString start = QString::fromStdU16String(c.output);
        EXPECT_EQ(line.output.left(start.size()), start);
    }
}

TEST_F(CommandLineTest, ErrorsSayHowToGetHelp) {
    // The whole text is compared here, with the hint on a line of its own and the closing line
    // break.
    EXPECT_EQ(Parse({"--bogus"}).output,
              QStringLiteral(
                  "不明なオプションです: --bogus\n使い方は rivenor --help で表示されます。\n"));
}

TEST(UnreadablePathMessage, NamesEachPathVisiblyAndCountsTheRest) {
    // The lone surrogate that stands for the byte FF is written out as \xFF, so that a path which
    // cannot be displayed can still be recognised.
    EXPECT_EQ(UnreadablePathMessage({u"/a/none", u"/b/\xDCFF"}),
              u"/a/none\n/b/\\xFF\n\n"
              u"指定されたファイルまたはフォルダが見つからないか、読み取ることが出来ません。");
    // Twelve paths end in a count of two, so ten are written out before the rest is summed up.
    const std::vector<std::u16string> many(12, u"/x");
    const std::u16string text = UnreadablePathMessage(many);
    EXPECT_NE(text.find(u"/x\nほか2件\n"), std::u16string::npos);
}

TEST(StartPathsMessage, SaysWhyEachGroupOfPathsWasNotUsed) {
    StartRequest request;
    request.folder = u"/w";
    // A chosen folder alone is no reason for a message.
    EXPECT_EQ(StartPathsMessage(request), u"");
    // With all three groups filled they come in a fixed order, each with its paths first and its
    // reason after them, and a blank line between groups. The reason for unused paths names the
    // folder that was opened.
    request.unreadable = {u"/a/none"};
    request.unused = {u"/x/c.txt", u"/y"};
    request.hidden = {u"/w/.h"};
    EXPECT_EQ(StartPathsMessage(request),
              u"/a/none\n\n"
              u"指定されたファイルまたはフォルダが見つからないか、読み取ることが出来ません。\n\n"
              u"/x/c.txt\n/y\n\n"
              u"開いたフォルダ'/w'のファイルではないため、使用しませんでした。\n\n"
              u"/w/.h\n\n"
              u"隠しファイルのため、一覧に表示されず、選択されていません。");
    // With the other groups empty, no blank lines or headings of theirs may remain.
    request.unreadable.clear();
    request.unused.clear();
    EXPECT_EQ(StartPathsMessage(request),
              u"/w/.h\n\n隠しファイルのため、一覧に表示されず、選択されていません。");
}

TEST(WindowsFullPath, PathsCompletedAsWindowsDoes) {
    // Stands in for the current folder that Windows keeps for each drive. D has one here, other
    // drives have none.
    const auto driveFolder = [](char16_t drive) -> std::optional<std::u16string> {
        if (drive == u'D') return u"D:\\work";
        return std::nullopt;
    };
    // A path with a drive and a root, or with a server and share, stays as it is. \foo takes the
    // drive or the server and share from the current folder. c:foo uses the current folder if that
    // is on the same drive, whatever the case of the letter. D:foo takes the folder kept for D,
    // giving D:\work\foo, and E:foo falls back to the root of its drive.
    const struct {
        const char16_t* path;
        const char16_t* current;
        const char16_t* full;
    } cases[] = {
        {u"C:\\a\\b", u"E:\\x", u"C:\\a\\b"},
        {u"\\\\srv\\share\\a", u"E:\\x", u"\\\\srv\\share\\a"},
        {u"a\\b", u"C:\\cur", u"C:\\cur\\a\\b"},
        {u"\\foo", u"C:\\cur\\sub", u"C:\\foo"},
        {u"\\foo", u"\\\\srv\\share\\sub", u"\\\\srv\\share\\foo"},
        {u"c:foo", u"C:\\cur", u"C:\\cur\\foo"},
        {u"D:foo", u"C:\\cur", u"D:\\work\\foo"},
        {u"E:foo", u"C:\\cur", u"E:\\foo"},
        {u"D:", u"C:\\cur", u"D:\\work\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsFullPath(c.path, c.current, driveFolder), c.full)
            << EncodeUtf8Escaped(c.path);
    }
}

TEST(SplitWindowsCommandLine, QuotedPathsWithBackslashes) {
    struct Case {
        const char16_t* line;
        std::vector<std::u16string> arguments;
    };
    const Case cases[] = {
        {u"rivenor.exe", {u"rivenor.exe"}},
        {u"\"C:\\Program Files\\Rivenor\\rivenor.exe\" \"C:\\a b\\c.txt\" D:\\d.txt",
         {u"C:\\Program Files\\Rivenor\\rivenor.exe", u"C:\\a b\\c.txt", u"D:\\d.txt"}},
        {u"r \"C:\\\"", {u"r", u"C:\\"}},
        {u"r \"D:\\work\\\" --timestamps", {u"r", u"D:\\work\\", u"--timestamps"}},
        {u"r \"D:\\a b\\\"\t\"E:\\\" x", {u"r", u"D:\\a b\\", u"E:\\", u"x"}},
        {u"r \\\\server\\share\\x  \t y", {u"r", u"\\\\server\\share\\x", u"y"}},
        {u"r a\\\\\"b c\" d", {u"r", u"a\\b c", u"d"}},
        {u"r a\\\"b", {u"r", u"a\"b"}},
        {u"r \"a\"\"b\"", {u"r", u"a\"b"}},
        {u"r --timestamps \"C:\\日本語\\フォルダ\"",
         {u"r", u"--timestamps", u"C:\\日本語\\フォルダ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EncodeUtf8Escaped(c.line)));
        EXPECT_EQ(SplitWindowsCommandLine(c.line), c.arguments);
    }
}

}  // namespace
}  // namespace rivenor::testing
