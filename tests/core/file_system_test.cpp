/*
 * Runs the file system layer on real temporary folders and checks both the result returned and the
 * names and contents left on disk. A fault hook is asked about calls by kind and path: an errno
 * from it makes that call fail, 0 lets it through, so a full disk or a file system without some
 * feature can be played on any machine. Hooks are scoped, and where one sits in an inner block the
 * checks after it run without the fault. The rename tests run once for each way of renaming, and
 * the tests of writing look for leftovers as well as for wrong contents.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <span>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "support/temp_folder.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

// The order of a folder's entries is not fixed, so the names are sorted before they are compared.
// A failed listing is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value.
std::vector<std::u16string> Listed(const TempFolder& dir, std::u16string_view pattern) {
    std::vector<std::u16string> names;
    EXPECT_TRUE(ListNormalFiles(dir.Folder(), pattern, names).ok());
    std::sort(names.begin(), names.end());
    return names;
}

// Each entry that must stay out fails for one reason: .hidden.txt is hidden, sub.txt is a folder,
// pipe.txt is a FIFO and c.text has another extension. The link counts as the normal file it
// points to.
TEST(FileSystem, ListsOnlyNormalFilesMatchingTheExtension) {
    TempFolder dir;
    dir.Create({"a.txt", "B.TXT", ".hidden.txt", "sub.txt/", "c.text", "d.tar.gz", "e", "f."});
    ASSERT_EQ(mkfifo((dir.path() / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("a.txt", dir.path() / "link.txt");

    // The sort goes by code unit, so B (0x42) comes before a (0x61). B.TXT also shows that the
    // pattern ignores case.
    EXPECT_EQ(Listed(dir, u"*.txt"),
              (std::vector<std::u16string>{u"B.TXT", u"a.txt", u"link.txt"}));
    EXPECT_EQ(Listed(dir, u"*.TAR.gz"), (std::vector<std::u16string>{u"d.tar.gz"}));
    // The seven are a.txt, B.TXT, c.text, d.tar.gz, e, f. and link.txt; the hidden file, the
    // folder and the FIFO stay out here too.
    EXPECT_EQ(Listed(dir, u"*.*").size(), 7u);  // dotted or not
}

TEST(FileSystem, EnumerateReportsAttributeBits) {
    TempFolder dir;
    dir.Create({"file", ".dot", "folder/"});
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink("folder", dir.path() / "dirlink");
    std::map<std::u16string, std::uint32_t> seen;
    // Enumeration, unlike listing, passes on hidden files, folders and special files and leaves
    // the choice to the caller. The count of five also shows that the entries . and .. are not
    // reported.
    ASSERT_TRUE(EnumerateFolder(dir.Folder(), [&](std::u16string_view name, std::uint32_t a) {
                    seen[std::u16string(name)] = a;
                }).ok());
    // The count has to come before the lookups below, since operator[] would add a missing name
    // with the value 0.
    EXPECT_EQ(seen.size(), 5u);
    // The mask limits the check to the bits under test, so others may be set; dirlink is compared
    // whole and must have exactly its two bits.
    EXPECT_EQ(seen[u"file"] & 0x16, 0u);
    EXPECT_EQ(seen[u".dot"] & 0x16, kAttributeHidden);
    EXPECT_EQ(seen[u"folder"] & 0x16, kAttributeDirectory);
    EXPECT_EQ(seen[u"fifo"] & 0x16, kAttributeSystem);
    EXPECT_EQ(seen[u"dirlink"], kAttributeDirectory | kAttributeReparsePoint);
    EXPECT_FALSE(EnumerateFolder(dir.Path("missing/"), [](auto, auto) {}).ok());
}

// The never-replace promise holds with the direct call, with the link fallback that file
// systems refusing RENAME_NOREPLACE get, and over a reservation where links are refused too.
class RenameNoReplaceTest : public ::testing::TestWithParam<int> {
protected:
    // The parameter says how many ways are refused: 0 sets no hook, 1 refuses the direct rename, 2
    // refuses the link as well. EINVAL is the answer of a file system that does not know the
    // no-replace flag.
    void SetUp() override {
        const int refused = GetParam();
        if (refused > 0) {
            // The number is captured by value because the hook is still called after SetUp has
            // returned.
            hook_.emplace([refused](FsCall call, std::string_view) {
                if (call == FsCall::Rename) return EINVAL;
                return refused > 1 && call == FsCall::Link ? EPERM : 0;
            });
        }
    }
    // Kept in the fixture so that the faults last through the whole test body and end before the
    // next test; empty for parameter 0.
    std::optional<ScopedFaultHook> hook_;
};

TEST_P(RenameNoReplaceTest, RenamesToAFreeName) {
    TempFolder dir;
    dir.WriteFile("old", "content");
    ASSERT_TRUE(RenameNoReplace(dir.Path("old"), dir.Path("new")).ok());
    // The single name shows that the old one is gone in all three ways, and the content below that
    // the old file itself arrived, not just an entry under the new name.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"new"});
    EXPECT_EQ(dir.ReadFile("new"), "content");
}

TEST_P(RenameNoReplaceTest, NeverReplacesAnExistingFileOrFolder) {
    TempFolder dir;
    dir.WriteFile("a", "A");
    dir.WriteFile("b", "B");
    dir.Create({"d/"});
    const FsResult result = RenameNoReplace(dir.Path("a"), dir.Path("b"));
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_FALSE(RenameNoReplace(dir.Path("a"), dir.Path("d")).ok());
    EXPECT_EQ(dir.ReadFile("a"), "A");
    EXPECT_EQ(dir.ReadFile("b"), "B");
    // A missing source must not leave anything under the new name, even where that name is claimed
    // before the move; the list of names below would show a stray c.
    EXPECT_FALSE(RenameNoReplace(dir.Path("missing"), dir.Path("c")).ok());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b", "d"}));
}

// The two names differ only in a byte that is not valid UTF-8. Were such bytes decoded to one
// replacement character, both names would look the same and the wrong file could be renamed.
TEST_P(RenameNoReplaceTest, RenamesNamesThatAreNotUtf8) {
    TempFolder dir;
    dir.WriteFile("x\xFF", "1");
    dir.WriteFile("x\xFE", "2");
    const std::u16string from = dir.Folder() + DecodeUtf8Escaped("x\xFF");
    ASSERT_TRUE(RenameNoReplace(from, dir.Folder() + DecodeUtf8Escaped("y\xFF")).ok());
    EXPECT_EQ(dir.ReadFile("y\xFF"), "1");
    EXPECT_EQ(dir.ReadFile("x\xFE"), "2");
}

INSTANTIATE_TEST_SUITE_P(DirectAndFallbacks, RenameNoReplaceTest, ::testing::Values(0, 1, 2));

// With the direct rename refused, the fallback gets as far as removing the old name and fails
// there. The error reported is that of the last step, EACCES, not the EOPNOTSUPP that led to the
// fallback, and no second name b may remain.
TEST(FileSystem, FallbackFailureLeavesTheOldName) {
    TempFolder dir;
    dir.WriteFile("a", "A");
    ScopedFaultHook hook([](FsCall call, std::string_view) {
        return call == FsCall::Rename ? EOPNOTSUPP : call == FsCall::Unlink ? EACCES : 0;
    });
    EXPECT_EQ(RenameNoReplace(dir.Path("a"), dir.Path("b")).error, EACCES);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
}

// Normal has the same meaning as in the listing: a hidden file and a folder exist but do not
// count, which is why IsFolder and PathExists are asked separately.
TEST(FileSystem, NormalFileExists) {
    TempFolder dir;
    dir.Create({"f", ".h", "d/"});
    EXPECT_TRUE(NormalFileExists(dir.Path("f")));
    EXPECT_FALSE(NormalFileExists(dir.Path(".h")));
    EXPECT_FALSE(NormalFileExists(dir.Path("d")));
    EXPECT_FALSE(NormalFileExists(dir.Path("none")));
    EXPECT_TRUE(IsFolder(dir.Path("d")));
    EXPECT_TRUE(PathExists(dir.Path("f")));
}

TEST(FileSystem, ReplaceFileContentsIsAllOrNothing) {
    // One row for each step at which a replacement can fail; the errno given must come back
    // unchanged.
    struct Case {
        FsCall failing;
        int error;
    } cases[] = {{FsCall::CreateFile, EACCES},
                 {FsCall::Write, ENOSPC},
                 {FsCall::Sync, EIO},
                 {FsCall::Replace, EROFS}};
    for (const auto& c : cases) {
        TempFolder dir;
        dir.WriteFile("list.txt", "old list");
        {
            ScopedFaultHook hook(
                [&](FsCall call, std::string_view) { return call == c.failing ? c.error : 0; });
            EXPECT_EQ(ReplaceFileContents(dir.Path("list.txt"), "new list").error, c.error);
        }
        // A single name means that the unfinished new file was removed too, whichever step failed.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"list.txt"});
        EXPECT_EQ(dir.ReadFile("list.txt"), "old list");
    }
    TempFolder dir;
    {
        // Only replacing an old file waits for the disk; a new file has nothing to lose.
        ScopedFaultHook hook(
            [](FsCall call, std::string_view) { return call == FsCall::Sync ? EIO : 0; });
        // Success while every Sync would fail with EIO proves that no sync is asked for when the
        // name is new.
        ASSERT_TRUE(ReplaceFileContents(dir.Path("new.ini"), "a=1\r\n").ok());
    }
    EXPECT_EQ(dir.ReadFile("new.ini"), "a=1\r\n");
    dir.Create({"folder/"});
    // A folder cannot be replaced by a file; the names below show that the attempt leaves no
    // temporary file behind.
    EXPECT_FALSE(ReplaceFileContents(dir.Path("folder"), "x").ok());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "new.ini"}));
}

TEST(FileSystem, ReplaceFileContentsWritesPartsInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        unsigned threads;
    };
    // More parts than one system call takes, empty ones among them; and a text large
    // enough to be copied on several threads, cut where the threads' shares are not.
    Case cases[] = {{"many small parts", {}, 1}, {"a large text", {}, 3}};
    for (int i = 0; i < 2500; ++i) {
        // Every seventh part is empty, so the text begins 1,2,3,4,5,6,8, and a lost or swapped
        // part changes it. Of the 2500 parts, 358 are empty and 2142 are not.
        cases[0].texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
    }
    // The sizes add up to 3734567 bytes. Equal thirds would end near 1244856 and 2489711, inside
    // the second and the fourth text, so a share has to start and stop in the middle of a part.
    for (const std::size_t size : {std::size_t{1}, std::size_t{1500000}, std::size_t{0},
                                   std::size_t{999999}, std::size_t{1234567}}) {
        // The letter follows from the number of texts so far: a, b, then c for the empty one, d
        // and e. A piece copied to the wrong place therefore shows.
        cases[1].texts.emplace_back(size, static_cast<char>('a' + cases[1].texts.size()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These are views into the case's own strings, which must stay unchanged until the last
        // call with them.
        const std::vector<std::string_view> parts(c.texts.begin(), c.texts.end());
        std::string expected;
        for (const std::string& text : c.texts) expected += text;
        TempFolder dir;
        dir.WriteFile("list.txt", "old list");
        ASSERT_TRUE(ReplaceFileContents(dir.Path("list.txt"), parts, c.threads).ok());
        EXPECT_EQ(dir.ReadFile("list.txt"), expected);
        {
            ScopedFaultHook hook(
                [](FsCall call, std::string_view) { return call == FsCall::Write ? ENOSPC : 0; });
            EXPECT_EQ(ReplaceFileContents(dir.Path("list.txt"), parts, c.threads).error, ENOSPC);
        }
        EXPECT_EQ(dir.ReadFile("list.txt"), expected);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"list.txt"});
    }
    TempFolder dir;
    // No parts at all is a valid request and gives an empty file, not an error.
    ASSERT_TRUE(
        ReplaceFileContents(dir.Path("list.txt"), std::span<const std::string_view>()).ok());
    EXPECT_EQ(dir.ReadFile("list.txt"), "");
}

TEST(FileSystem, TextFileWriterWritesCrLfAndReportsFailures) {
    TempFolder dir;
    TextFileWriter writer;
    ASSERT_TRUE(writer.Create(dir.Path("log")).ok());
    EXPECT_TRUE(writer.WriteLine(u"実行日時：").ok());
    {
        ScopedFaultHook hook(
            [](FsCall call, std::string_view) { return call == FsCall::Write ? ENOSPC : 0; });
        // A failed line leaves nothing of itself in the file, and the writer stays usable: the
        // next line follows the first directly.
        EXPECT_EQ(writer.WriteLine(u"lost").error, ENOSPC);
    }
    // A lone surrogate has no UTF-8 form, so in text it becomes U+FFFD, the bytes EF BF BD. File
    // names differ: there the escape has to turn back into the original byte.
    EXPECT_TRUE(writer.WriteLine(u"a\xDCFF").ok());
    EXPECT_TRUE(writer.Close().ok());
    EXPECT_EQ(dir.ReadFile("log"),
              "\xE5\xAE\x9F\xE8\xA1\x8C\xE6\x97\xA5\xE6\x99\x82\xEF\xBC\x9A\r\na\xEF\xBF\xBD\r\n");
}

}  // namespace
}  // namespace rivenor::platform

namespace rivenor::platform {
namespace {

// A log or list created in the chosen folder never writes through a link to somewhere
// else, and a FIFO under that name is refused instead of blocking the program.
TEST(FileSystem, TextFileWriterCreatesOnlyRegularFilesInPlace) {
    TempFolder dir;
    TempFolder elsewhere;
    std::filesystem::create_symlink(elsewhere.path() / "outside.log", dir.path() / "dangling.log");
    std::filesystem::create_symlink(elsewhere.path() / "target.log", dir.path() / "link.log");
    elsewhere.WriteFile("target.log", "keep");
    // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((dir.path() / "fifo.log").c_str(), 0600), 0);
    for (const char* name : {"dangling.log", "link.log", "fifo.log"}) {
        TextFileWriter writer;
        EXPECT_FALSE(writer.Create(dir.Path(name)).ok()) << name;
    }
    // The dangling link is the case that could create a file: outside.log must not have appeared.
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"target.log"});
    EXPECT_EQ(elsewhere.ReadFile("target.log"), "keep");

    // The old content is longer than the new line, so a file that was not emptied first would show
    // its tail.
    dir.WriteFile("old.log", "a long old content");
    TextFileWriter writer;
    ASSERT_TRUE(writer.Create(dir.Path("old.log")).ok());
    ASSERT_TRUE(writer.WriteLine(u"new").ok());
    ASSERT_TRUE(writer.Close().ok());
    EXPECT_EQ(dir.ReadFile("old.log"), "new\r\n");

    // Exclusive creation never empties a file that is already there.
    TextFileWriter exclusive;
    EXPECT_EQ(exclusive.Create(dir.Path("old.log"), TextFileWriter::Mode::New).error, EEXIST);
    EXPECT_EQ(dir.ReadFile("old.log"), "new\r\n");
    // The same writer object can be used again after a Create that failed.
    ASSERT_TRUE(exclusive.Create(dir.Path("fresh.log"), TextFileWriter::Mode::New).ok());
}

}  // namespace
}  // namespace rivenor::platform
