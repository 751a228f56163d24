// A folder opened once and worked on by name: every call does what the full-path call
// does on folder + name, shows the fault seam that full path, and keeps the never-replace
// promise with the link fallback as well.

#include "platform/folder_handle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

// The direct rename, and (POSIX only) the link + unlink fallback of file systems that
// refuse the no-replace flag.
class FolderHandleTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter chooses the way: false leaves the direct rename alone, true refuses it with
    // EINVAL so that the link fallback runs. Skipping in SetUp also skips the test body.
    void SetUp() override {
        if (!GetParam()) return;
        if (PathSeparator() != u'/') GTEST_SKIP() << "no link fallback here";
        hook_.emplace(
            [](FsCall call, std::string_view) { return call == FsCall::Rename ? EINVAL : 0; });
    }
    // Lives as long as the fixture, so the refusal covers the whole test body; empty for the
    // direct rename.
    std::optional<ScopedFaultHook> hook_;
};

TEST_P(FolderHandleTest, RenamesByNameAndNeverReplaces) {
    TempFolder dir;
    dir.WriteFile("a", "A");
    dir.WriteFile("b", "B");
    dir.Create({"d/"});
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Folder()).ok());
    // Three refusals in a row: the new name is a file, the new name is a folder, the old name is
    // missing. None may change the folder, which the snapshot confirms before the rename that
    // succeeds.
    EXPECT_FALSE(folder.RenameNoReplace(u"a", u"b").ok());
    EXPECT_FALSE(folder.RenameNoReplace(u"a", u"d").ok());
    EXPECT_FALSE(folder.RenameNoReplace(u"missing", u"c").ok());
    // The snapshot holds files with their contents and not the folder d, which the list of names
    // below covers.
    EXPECT_EQ(dir.Snapshot(), (std::map<std::string, std::string>{{"a", "A"}, {"b", "B"}}));
    ASSERT_TRUE(folder.RenameNoReplace(u"a", u"c").ok());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(dir.ReadFile("c"), "A");
}

TEST_P(FolderHandleTest, TheSeamSeesTheFullPath) {
    TempFolder dir;
    dir.Create({"a"});
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Folder()).ok());
    // Declared outside the block because it is read after the hook has gone.
    std::vector<std::string> seen;
    {
        ScopedFaultHook hook([&](FsCall call, std::string_view path) {
            // The path is copied, as a view need not stay valid after the hook returns.
            seen.push_back(std::string(path));
            return call == FsCall::Rename && GetParam() ? EINVAL : 0;
        });
        ASSERT_TRUE(folder.RenameNoReplace(u"a", u"b").ok());
    }
    // Rename alone, or Rename, Link and Unlink: each is told the old name's full path.
    ASSERT_EQ(seen.size(), GetParam() ? 3u : 1u);
    // The handle works by name, yet the hook must be told folder and name together, or faults
    // aimed at a full path would miss these calls.
    for (const std::string& path : seen) EXPECT_EQ(path, EncodeUtf8Escaped(dir.Path("a")));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"b"});
}

INSTANTIATE_TEST_SUITE_P(DirectAndFallback, FolderHandleTest, ::testing::Bool());

// The handle and the full path must agree on a file, a folder and a link. For the link both
// describe the link itself, so it is not the same file as its target.
TEST(FolderHandle, IdentityIsTheFullPathCallsAndALinkIsNotFollowed) {
    TempFolder dir;
    dir.WriteFile("f", "12345");
    dir.Create({"d/"});
    const bool linked = rivenor::testing::MakeFileLink(dir.path() / "f", dir.path() / "l");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Folder()).ok());
    for (const char* name : {"f", "d", "l"}) {
        // Where links cannot be created the rest of the test still counts, so only this name is
        // passed over.
        if (!linked && name == std::string("l")) continue;
        FileIdentity byHandle, byPath;
        ASSERT_TRUE(folder.Identity(FromAscii(name), byHandle).ok()) << name;
        ASSERT_TRUE(GetFileIdentity(dir.Path(name), byPath).ok()) << name;
        EXPECT_EQ(byHandle, byPath) << name;
    }
    FileIdentity file, link;
    ASSERT_TRUE(folder.Identity(u"f", file).ok());
    // Five bytes were written above, so the identity carries the file's real size.
    EXPECT_EQ(file.size, 5u);
    if (linked) {
        ASSERT_TRUE(folder.Identity(u"l", link).ok());
        EXPECT_FALSE(link.SameFile(file));
    }
    EXPECT_FALSE(folder.Identity(u"missing", link).ok());
}

TEST(FolderHandle, AFolderThatDoesNotOpenFailsAsItsPathsWould) {
    TempFolder dir;
    dir.Create({"a"});
    FolderHandle folder;
    // After a failed Open the object stays closed, and calls by name return errors. They must not
    // fall back to some other folder, such as the current one.
    EXPECT_FALSE(folder.Open(dir.Path("missing/")).ok());
    EXPECT_FALSE(folder.IsOpen());
    FileIdentity identity;
    EXPECT_FALSE(folder.Identity(u"a", identity).ok());
    EXPECT_FALSE(folder.RenameNoReplace(u"a", u"b").ok());

    // Without its separator, the folder is the same folder.
    std::u16string path = dir.Folder();
    // Cuts off the trailing separator. The same object is then opened again, which shows that a
    // failed Open does not spoil it.
    path.pop_back();
    ASSERT_TRUE(folder.Open(path).ok());
    ASSERT_TRUE(folder.RenameNoReplace(u"a", u"b").ok());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"b"});
}

// The names are converted once and then addressed by their position in the order added: 0 is a, 1
// is b, 2 is c and 3 is the name outside ASCII.
TEST(FolderHandle, NamesConvertedOnceServeManyCalls) {
    TempFolder dir;
    dir.WriteFile("a", "A");
    dir.WriteFile("b", "B");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Folder()).ok());
    NativeNames names;
    for (const char16_t* name : {u"a", u"b", u"c", u"\u5168\u89D2"}) names.Add(name);
    ASSERT_EQ(names.Count(), 4u);
    FileIdentity a, b, again;
    ASSERT_TRUE(folder.Identity(names, 0, a).ok());
    ASSERT_TRUE(folder.Identity(names, 1, b).ok());
    EXPECT_FALSE(a.SameFile(b));
    // Position 2 is a name with no file behind it: a converted name need not exist, and asking for
    // it is an ordinary error.
    EXPECT_FALSE(folder.Identity(names, 2, again).ok());
    EXPECT_FALSE(folder.RenameNoReplace(names, 0, 1).ok());  // taken
    ASSERT_TRUE(folder.RenameNoReplace(names, 0, 3).ok());
    // After the rename, position 3 leads to the file that was at position 0. The positions stay as
    // they were; only the folder has changed.
    ASSERT_TRUE(folder.Identity(names, 3, again).ok());
    EXPECT_TRUE(again.SameFile(a));
    EXPECT_EQ(dir.Snapshot(),
              (std::map<std::string, std::string>{{"b", "B"}, {"\xE5\x85\xA8\xE8\xA7\x92", "A"}}));
    // Clearing forgets the names, and with them the positions handed out before.
    names.Clear();
    EXPECT_EQ(names.Count(), 0u);
}

TEST(FolderHandle, RenamesNamesThatAreNotUtf8) {
    if (PathSeparator() != u'/') GTEST_SKIP() << "file names are UTF-16 here";
    TempFolder dir;
    dir.WriteFile("x\xFF", "1");
    FolderHandle folder;
    ASSERT_TRUE(folder.Open(dir.Folder()).ok());
    FileIdentity identity;
    // The byte FF is no valid UTF-8, so it travels through UTF-16 in escaped form and must come
    // out as the same byte to find the file. The new name ends in another such byte, which tests
    // the way to the disk too.
    ASSERT_TRUE(folder.Identity(DecodeUtf8Escaped("x\xFF"), identity).ok());
    ASSERT_TRUE(
        folder.RenameNoReplace(DecodeUtf8Escaped("x\xFF"), DecodeUtf8Escaped("y\xFE")).ok());
    EXPECT_EQ(dir.ReadFile("y\xFE"), "1");
}

}  // namespace
}  // namespace rivenor::platform
