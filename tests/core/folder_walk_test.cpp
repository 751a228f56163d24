/*
 * Walks real temporary trees with WalkFolder and checks which entries come back, with which
 * attributes, in what order, and how a walk stops or fails. Most tests go through Walk, which
 * gathers what the callback receives as paths relative to the temporary folder. SortedPaths then
 * compares the entries without regard to sibling order, and ExpectPreOrder checks the order a
 * caller may rely on. The table form of WalkFolder is held against the callback form, and a chain
 * of nested folders takes the walk past the path limit.
 */
#include "platform/folder_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <utility>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "support/temp_folder.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

// Owns its path, so an entry stays usable after the callback that was handed a view of it has
// returned.
struct Found {
    std::u16string path;  // relative to the walked folder, '/' separated
    std::uint32_t attributes;
};

// Cuts off as many characters as the walked folder's name has, without comparing them, so `full`
// must lie under that folder. Folder() ends with a separator, which is why the result has no
// leading '/'.
std::u16string Relative(const TempFolder& dir, std::u16string_view full) {
    std::u16string relative(full.substr(dir.Folder().size()));
    std::replace(relative.begin(), relative.end(), PathSeparator(), u'/');
    return relative;
}

// Returns whatever was reported even if the walk failed; a test that cares about failure must pass
// `result`.
std::vector<Found> Walk(const TempFolder& dir, WalkOptions options = {},
                        FsResult* result = nullptr) {
    std::vector<Found> found;
    const FsResult walked =
        WalkFolder(dir.Folder(), options, [&](std::u16string_view path, std::uint32_t a) {
            found.push_back({Relative(dir, path), a});
        });
    if (result != nullptr) *result = walked;
    return found;
}

// Sorts by UTF-16 code unit, so expected lists must be written that way: '.' before capitals,
// capitals before small letters, as in ".hid", "A", "a.txt".
std::vector<std::u16string> SortedPaths(const std::vector<Found>& found) {
    std::vector<std::u16string> paths;
    for (const auto& f : found) paths.push_back(f.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Each folder comes right before its whole subtree, and the subtree is contiguous.
void ExpectPreOrder(const std::vector<Found>& found) {
    for (std::size_t i = 0; i < found.size(); ++i) {
        // The added '/' keeps a sibling that merely starts alike out of the block: "A/" matches
        // "A/x" but not "AB".
        const std::u16string prefix = found[i].path + u'/';
        std::size_t j = i + 1;
        while (j < found.size() && found[j].path.starts_with(prefix)) ++j;
        // The block under entry i ends at j. A later entry with the same prefix means the subtree
        // was split by something foreign to it.
        for (std::size_t k = j; k < found.size(); ++k) {
            EXPECT_FALSE(found[k].path.starts_with(prefix))
                << "entry under " << EncodeUtf8Escaped(found[i].path) << " out of its block";
        }
        // A path without '/' lies directly in the walked folder, which is itself not reported, so
        // there is no parent to look for.
        const auto slash = found[i].path.rfind(u'/');
        if (slash != std::u16string::npos) {
            const std::u16string parent = found[i].path.substr(0, slash);
            // Looks only at entries before i, so a parent reported after its child counts as
            // missing. This holds only for walks that record their folders.
            const bool parentBefore = std::any_of(found.begin(), found.begin() + i,
                                                  [&](const Found& f) { return f.path == parent; });
            EXPECT_TRUE(parentBefore) << EncodeUtf8Escaped(found[i].path);
        }
    }
}

TEST(FolderWalk, WholeTreeDepthFirstEachFolderBeforeItsContents) {
    TempFolder dir;
    dir.Create({"a.txt", "A/x.txt", "A/Sub/y.txt", "A/Sub/Deeper/", "B/z.txt", ".hid/n.txt", "C/"});
    // A pipe is neither a regular file nor a folder; it must be listed, marked with the system
    // attribute, without being opened as either.
    ASSERT_EQ(mkfifo((dir.path() / "A/pipe").c_str(), 0600), 0);

    const std::vector<Found> found = Walk(dir);
    EXPECT_EQ(SortedPaths(found),
              (std::vector<std::u16string>{u".hid", u".hid/n.txt", u"A", u"A/Sub", u"A/Sub/Deeper",
                                           u"A/Sub/y.txt", u"A/pipe", u"A/x.txt", u"B", u"B/z.txt",
                                           u"C", u"a.txt"}));
    ExpectPreOrder(found);
    // Only entries with one of the three tested bits are named here; the rest must have none.
    // ".hid/n.txt" is among the rest, as being hidden comes from an entry's own name and is not
    // passed down.
    const std::map<std::u16string, std::uint32_t> special = {
        {u".hid", kAttributeHidden | kAttributeDirectory},
        {u"A/pipe", kAttributeSystem},
        {u"A", kAttributeDirectory},
        {u"A/Sub", kAttributeDirectory},
        {u"A/Sub/Deeper", kAttributeDirectory},
        {u"B", kAttributeDirectory},
        {u"C", kAttributeDirectory}};
    for (const auto& f : found) {
        const auto it = special.find(f.path);
        EXPECT_EQ(f.attributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory),
                  it == special.end() ? 0u : it->second)
            << EncodeUtf8Escaped(f.path);
    }
}

// Entries that come after a subfolder wait while it is walked; names of every kind must
// come back from the wait unchanged.
TEST(FolderWalk, NamesMetAfterASubfolderComeBackWhole) {
    TempFolder dir;
    std::vector<std::string> created;
    std::vector<std::u16string> expected;
    // Gives 160 files beside three folders, so that whatever order the file system lists them in,
    // files are likely to follow a folder.
    for (int i = 0; i < 40; ++i) {
        const std::string stem = std::to_string(i);
        // Plain ASCII, two-byte and three-byte UTF-8 sequences, and a byte that is never valid
        // UTF-8, whose expected form is whatever DecodeUtf8Escaped makes of it.
        for (const std::string& name : {stem + "-plain", stem + "-\xC3\xA9t\xC3\xA9",
                                        stem + "-\xE6\x97\xA5\xE6\x9C\xAC", stem + "-\xFF"}) {
            created.push_back(name);
            expected.push_back(DecodeUtf8Escaped(name));
        }
    }
    // Each folder adds two expected entries, itself and its "x". The third has a non-ASCII name,
    // so the path built below it does too.
    for (const std::string folder : {"D1", "D2", "\xE6\x97\xA5"}) {
        created.push_back(folder + "/x");
        expected.push_back(DecodeUtf8Escaped(folder));
        expected.push_back(DecodeUtf8Escaped(folder + "/x"));
    }
    dir.Create(created);
    std::sort(expected.begin(), expected.end());

    const std::vector<Found> found = Walk(dir);
    EXPECT_EQ(SortedPaths(found), expected);
    ExpectPreOrder(found);
}

// The folders ".hid" and "A" are still reported as entries; only their contents are left out.
TEST(FolderWalk, WithoutSubfoldersOnlyTheFolderItself) {
    TempFolder dir;
    dir.Create({"a.txt", "A/x.txt", ".hid/n.txt"});
    WalkOptions options;
    options.includeSubfolders = false;
    EXPECT_EQ(SortedPaths(Walk(dir, options)),
              (std::vector<std::u16string>{u".hid", u"A", u"a.txt"}));
}

TEST(FolderWalk, YieldsOncePerFolderBeforeReadingItAndStopsWhenAsked) {
    TempFolder dir;
    dir.Create({"A/B/", "A/f", "C/", "g"});
    std::filesystem::create_directory_symlink("A", dir.path() / "link");

    // The walk as a sequence: a yield is shown as "*".
    std::vector<Found> events;
    WalkOptions options;
    // Returning true lets the walk go on; the events go into the same list as the entries, so
    // their relative order can be checked.
    options.onFolder = [&] {
        events.push_back({u"*", 0});
        return true;
    };
    ASSERT_TRUE(WalkFolder(dir.Folder(), options, [&](std::u16string_view p, std::uint32_t a) {
                    events.push_back({Relative(dir, p), a});
                }).ok());
    // Once for the folder itself, then right after each entered folder's own entry and
    // before anything inside it; the link is not entered.
    ASSERT_EQ(events.front().path, u"*");
    int yieldCount = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].path != u"*") continue;
        ++yieldCount;
        if (i == 0) continue;
        // Both bits are tested because a link to a folder carries both; the entry before a yield
        // must be a real folder.
        EXPECT_EQ(events[i - 1].attributes & (kAttributeDirectory | kAttributeReparsePoint),
                  kAttributeDirectory);
    }
    // The reverse direction: a real folder's entry is followed at once by its yield. A folder as
    // the very last event would slip past this loop, but the count below would then be short.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        if (events[i].path != u"*" && events[i].attributes == kAttributeDirectory) {
            EXPECT_EQ(events[i + 1].path, u"*") << EncodeUtf8Escaped(events[i].path);
        }
    }
    EXPECT_EQ(yieldCount, 4);  // the folder, A, A/B, C

    int yields = 0;
    // The first call, for the walked folder, gives 1 < 2 and goes on; the second, for the first
    // subfolder met, gives 2 < 2 and stops. A requested stop is not an error, so the result stays
    // ok.
    options.onFolder = [&] { return ++yields < 2; };
    FsResult result;
    const std::vector<Found> stopped = Walk(dir, options, &result);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(yields, 2);
    ASSERT_FALSE(stopped.empty());
    EXPECT_NE(stopped.back().attributes & kAttributeDirectory, 0u);  // stopped before entering it
}

TEST(FolderWalk, LinksToFoldersAreListedButNeverEntered) {
    TempFolder dir;
    TempFolder elsewhere;
    dir.Create({"real/inner.txt"});
    elsewhere.Create({"outside.txt"});
    std::filesystem::create_directory_symlink(elsewhere.path(), dir.path() / "out");
    // ".." is resolved from "real", so this link leads back to the walked folder, as "self" does;
    // following either would never come to an end, and following "out" would bring in
    // "outside.txt".
    std::filesystem::create_directory_symlink("..", dir.path() / "real/loop");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "self");

    const std::vector<Found> found = Walk(dir);
    EXPECT_EQ(SortedPaths(found), (std::vector<std::u16string>{u"out", u"real", u"real/inner.txt",
                                                               u"real/loop", u"self"}));
    for (const auto& f : found) {
        if (f.path == u"out" || f.path == u"real/loop" || f.path == u"self") {
            EXPECT_EQ(f.attributes, kAttributeDirectory | kAttributeReparsePoint);
        }
    }
}

TEST(FolderWalk, UnreadableFoldersAddNothingButTheFirstOneFails) {
    TempFolder dir;
    dir.Create({"locked/hidden.txt", "open/seen.txt"});
    // The hook compares whole strings, so this must be the path exactly as the walk opens it,
    // ending separator included.
    const std::string locked = EncodeUtf8Escaped(dir.Path("locked/"));
    // Failing the call itself works for the root user too, whom file permissions would not keep
    // out.
    ScopedFaultHook hook([&](FsCall call, std::string_view path) {
        return call == FsCall::OpenDir && path == locked ? EACCES : 0;
    });
    // Below the starting folder, an unreadable folder keeps its own entry, loses its contents, and
    // does not stop the walk from reaching "open".
    EXPECT_EQ(SortedPaths(Walk(dir)),
              (std::vector<std::u16string>{u"locked", u"open", u"open/seen.txt"}));

    EntryTable entries;
    const FsResult missing = WalkFolder(dir.Path("missing/"), {}, entries);
    EXPECT_EQ(missing.error, ENOENT);
    // The folder on disk is readable, so EACCES can only come from the hook, which shows that the
    // separator was added before the folder was opened.
    const FsResult first = WalkFolder(dir.Path("locked"), {}, entries);  // separator added
    EXPECT_EQ(first.error, EACCES);
    EXPECT_TRUE(entries.empty());
}

TEST(FolderWalk, RecordFilterStillWalksIntoUnrecordedFolders) {
    TempFolder dir;
    dir.Create({"a.txt", ".hid/in.txt", "A/.h.txt", "A/b.txt"});
    WalkOptions options;
    // The filter sees attributes only. It turns down ".hid" and "A", whose files still appear, and
    // "A/.h.txt" for being hidden itself.
    options.record = [](std::uint32_t a) {
        return (a & (kAttributeDirectory | kAttributeHidden)) == 0;
    };
    EXPECT_EQ(SortedPaths(Walk(dir, options)),
              (std::vector<std::u16string>{u".hid/in.txt", u"A/b.txt", u"a.txt"}));
}

TEST(FolderWalk, TableKeepsPathsAndAttributesInWalkOrder) {
    TempFolder dir;
    dir.Create({"A/x", "b"});
    EntryTable entries;
    ASSERT_TRUE(WalkFolder(dir.Folder(), {}, entries).ok());
    // Comparing index by index relies on two walks of an unchanged folder giving the same order.
    const std::vector<Found> expected = Walk(dir);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(Relative(dir, entries.PathAt(i)), expected[i].path);
        EXPECT_EQ(entries.AttributesAt(i), expected[i].attributes);
    }
    // "A/" holds just "x", so the table grows by one, and the new entry has its full path even
    // though the walk started lower down.
    ASSERT_TRUE(WalkFolder(dir.Path("A/"), {}, entries).ok());  // appends
    EXPECT_EQ(entries.size(), expected.size() + 1);
    EXPECT_EQ(entries.PathAt(entries.size() - 1), dir.Path("A/x"));
    entries.clear();
    EXPECT_TRUE(entries.empty());
}

// A chain of folders "d" inside "d" that goes past the platform's path limit, built and
// removed relative to open folders since the full paths are too long to name.
class DeepChain {
public:
    // Keeps only the current level open and steps down from it. A failed mkdirat shows up as a
    // failed openat, which ends the loop with a shorter chain; the test's entry count would then
    // tell.
    DeepChain(const std::filesystem::path& base, int depth) : base_(base) {
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth && fd >= 0; ++i) {
            mkdirat(fd, "d", 0700);
            const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        if (fd >= 0) close(fd);
    }
    ~DeepChain() {
        // Lift each level up to the base and remove the emptied one: linear, and never
        // a path longer than two names.
        const int baseFd = open(base_.c_str(), O_RDONLY | O_DIRECTORY);
        for (;;) {
            // Fails once no "d" is left in the base, which also covers a chain that was never
            // built.
            const int sub = openat(baseFd, "d", O_RDONLY | O_DIRECTORY);
            if (sub < 0) break;
            // With base/d/d/d, the inner d/d becomes base/next, the emptied base/d is removed, and
            // "next" takes the name "d" for another round. At the bottom there is nothing to lift,
            // so the rename fails and the loop ends after removing that last folder.
            const bool more = renameat(sub, "d", baseFd, "next") == 0;
            close(sub);
            unlinkat(baseFd, "d", AT_REMOVEDIR);
            if (!more || renameat(baseFd, "next", baseFd, "d") != 0) break;
        }
        close(baseFd);
    }

private:
    std::filesystem::path base_;
};

TEST(FolderWalk, TreeDeeperThanThePathLimitIsWalkedToTheBottom) {
    TempFolder dir;
    constexpr int kDepth = 2200;  // 2 bytes a level: past PATH_MAX
    // Declared after `dir`, so it is destroyed first and the deep tree is gone before TempFolder
    // cleans up.
    DeepChain chain(dir.path(), kDepth);
    int yields = 0;
    WalkOptions options;
    options.onFolder = [&] { return ++yields, true; };
    FsResult result;
    const std::vector<Found> found = Walk(dir, options, &result);
    EXPECT_TRUE(result.ok());
    // Every folder, each read once.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(kDepth));
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Entry i has i + 1 names of one letter and i separators: "d" is 1 long, "d/d/d" at index
        // 2 is 5.
        EXPECT_EQ(found[i].path.size(), 2 * i + 1);
        // One wrong length would make the following ones wrong too, so a single report is enough.
        if (found[i].path.size() != 2 * i + 1) break;
    }
    // One yield for each of the 2200 folders, plus one for the folder the walk starts in.
    EXPECT_EQ(static_cast<std::size_t>(yields), found.size() + 1);
}

}  // namespace
}  // namespace rivenor::platform
