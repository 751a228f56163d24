// Targets of a run: from the selection in list order, or the whole folder sorted.

#include "rename/rename_targets.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "rename_test_fixture.h"
#include "support/platform_fixtures.h"

namespace rivenor {
namespace {

using testing::ScriptedHost;
using testing::TempFolder;
using Names = std::vector<std::u16string>;

// Pure function cases: entries and filter go in, a TargetSelection comes out, with no folder or
// host involved. An empty filter lets every selected entry through, and targets keep list order,
// so c.txt stays ahead of b.txt.
TEST(SelectionTargets, KeepsSelectedEntriesWithTheFilteredExtension) {
    struct Case {
        const char* what;
        std::vector<FileEntry> entries;
        std::u16string filter;
        Names targets;
        bool anySelected, mixed;
    } cases[] = {
        {"filter is case-sensitive",
         {{u"a.TXT", true}, {u"b.txt", true}},
         u"txt",
         {u"b.txt"},
         true,
         false},
        {"no dot and a final dot share the empty extension",
         {{u"readme", true}, {u"notes.", true}},
         u"",
         {u"readme", u"notes."},
         true,
         false},
        {"different extensions",
         {{u"a.txt", true}, {u"b.jpg", true}},
         u"",
         {u"a.txt", u"b.jpg"},
         true,
         true},
        {"the filter leaves one extension",
         {{u"a.txt", true}, {u"b.jpg", true}},
         u"txt",
         {u"a.txt"},
         true,
         false},
        {"a single target is never mixed", {{u"a.txt", true}}, u"", {u"a.txt"}, true, false},
        {"unselected entries are skipped",
         {{u"a.jpg", false}, {u"c.txt", true}, {u"d.png", false}, {u"b.txt", true}},
         u"",
         {u"c.txt", u"b.txt"},
         true,
         false},
        {"nothing selected", {{u"a.txt", false}}, u"", {}, false, false},
        {"selected, none matches", {{u"a.jpg", true}}, u"txt", {}, true, false},
        {"a leading dot is an extension here",
         {{u".profile", true}, {u"x.profile", true}},
         u"profile",
         {u".profile", u"x.profile"},
         true,
         false},
        {"mixed once, whatever follows",
         {{u"a.txt", true}, {u"b.jpg", true}, {u"c.jpg", true}},
         u"",
         {u"a.txt", u"b.jpg", u"c.jpg"},
         true,
         true},
    };
    for (const auto& c : cases) {
        const TargetSelection s = SelectionTargets(c.entries, c.filter);
        EXPECT_EQ(s.TargetNames, c.targets) << c.what;
        // AnySelected is judged before the filter: a selected a.jpg under the filter "txt" gives
        // no targets but still true, which tells "nothing selected" apart from "nothing matches".
        EXPECT_EQ(s.AnySelected, c.anySelected) << c.what;
        // MixedExtensions is judged after the filter: a.txt and b.jpg are mixed under an empty
        // filter, but not under "txt", where a.txt alone remains.
        EXPECT_EQ(s.MixedExtensions, c.mixed) << c.what;
    }
}

// Lists a real temporary folder and lets the scripted host collect the messages. GoogleTest builds
// a new fixture for each test, so names and host.messages start empty.
class ListFolderTargetsTest : public ::testing::Test {
protected:
    RunStatus List(std::u16string_view filter) {
        return ListFolderTargets(dir.Folder(), filter, host, names);
    }
    TempFolder dir;
    ScriptedHost host;
    Names names;
};

TEST_F(ListFolderTargetsTest, SortsByUtf16CodeUnits) {
    // UTF-8 byte order would put U+E000 and U+FF5A before the emoji; UTF-16 puts the
    // surrogate pair (U+D83D ...) first.
    for (const auto name :
         {u"b.txt", u"C.txt", u"a.txt", u"1.txt", u"ｚ.txt", u"\uE000.txt", u"😀.txt", u"a"}) {
        testing::CreateNamed(dir, name);
    }
    ASSERT_EQ(List(u""), RunStatus::Done);
    // Plain code unit order without case folding: "1" (0x31), "C" (0x43), then "a" (0x61). The
    // bare "a" precedes "a.txt" because it is a prefix of it.
    EXPECT_EQ(names, (Names{u"1.txt", u"C.txt", u"a", u"a.txt", u"b.txt", u"😀.txt", u"\uE000.txt",
                            u"ｚ.txt"}));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ListFolderTargetsTest, FilterMatchesNormalFilesIgnoringCase) {
    // Only the first two may match: .x.txt gets hidden below, y.txt is a folder, "text" merely
    // starts like the filter, the last extension of d.txt.bak is "bak", and e has none.
    dir.Create({"a.txt", "B.TXT", ".x.txt", "y.txt/", "c.text", "d.txt.bak", "e"});
    // A leading dot does not hide a file on every platform, so the hidden state is set explicitly.
    ASSERT_TRUE(testing::MakeHidden(dir.path() / ".x.txt"));
    ASSERT_EQ(List(u"txt"), RunStatus::Done);
    EXPECT_EQ(names, (Names{u"B.TXT", u"a.txt"}));
}

TEST_F(ListFolderTargetsTest, NoMatchingFileIsAWarning) {
    // sub.txt matches by name but is a folder, so it must not count as a target.
    dir.Create({"a.jpg", "sub.txt/"});
    EXPECT_EQ(List(u"txt"), RunStatus::NothingFound);
    EXPECT_TRUE(names.empty());
    // Fatal on purpose: indexing messages[0] below needs an element.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], testing::Warning(u"該当するファイルがありませんでした。"));
}

TEST_F(ListFolderTargetsTest, AnUnreadableFolderIsReported) {
    // With a matching file present, the empty list below can only come from the failed read.
    dir.Create({"a.txt"});
    // A non-zero return makes the call fail with that errno, while 0 lets it proceed. The hook is
    // scoped because this fixture has no TearDown to clear it.
    platform::ScopedFaultHook fault([](platform::FsCall call, std::string_view) {
        return call == platform::FsCall::OpenDir ? EACCES : 0;
    });
    EXPECT_EQ(List(u""), RunStatus::Failed);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(
        host.messages[0],
        testing::Error(u"'" + dir.Folder() + u"' フォルダが読み込めないため、処理は行いません。"));
}

}  // namespace
}  // namespace rivenor
