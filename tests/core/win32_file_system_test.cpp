// The Win32 file system operations where they differ from POSIX: attributes instead of
// dot names, the system's own wildcards passed over, MoveFileExW's refusal of a taken
// name, sharing modes, and paths beyond the old 260-character limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/strings.h"
#include "platform/append_file.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/folder_walk.h"
#include "platform/process.h"
#include "platform/user_data.h"
#include "platform/win32/win32_api.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"

namespace rivenor::platform {
namespace {

using rivenor::testing::TempFolder;

// Sorts the names because a folder listing comes in no promised order. The order is by UTF-16 code
// unit, so capitals come first: "Z.HTM" before "y.htm". The check is EXPECT, not ASSERT, since
// ASSERT cannot return from a function that has a result; after a failed listing the test goes on
// with whatever names there are.
std::vector<std::u16string> Listed(const std::u16string& folder, std::u16string_view pattern) {
    std::vector<std::u16string> names;
    EXPECT_TRUE(ListNormalFiles(folder, pattern, names).ok());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces the whole attribute set rather than adding to it, so a file meant to be both hidden and
// system needs both flags in one call, and FILE_ATTRIBUTE_NORMAL takes the others off.
bool SetAttributes(const std::u16string& path, DWORD attributes) {
    return SetFileAttributesW(win32::Wide(path).c_str(), attributes) != FALSE;
}

// A file held open by "another program" with the given sharing.
class OpenElsewhere {
public:
    // The share argument is what other opens may still do meanwhile. Without FILE_SHARE_DELETE no
    // one can rename or delete the file. The file must already exist, so tests check valid()
    // before relying on the hold.
    OpenElsewhere(const std::u16string& path, DWORD access, DWORD share)
        : handle_(CreateFileW(win32::Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    bool valid() const { return handle_.valid(); }

private:
    // Held for the life of the object, so tests put it in a block of its own and go on once the
    // file is released.
    win32::ScopedHandle handle_;
};

TEST(Win32FileSystem, HiddenAndSystemAttributesKeepFilesOutOfListings) {
    TempFolder dir;
    // The trailing slash makes a folder, here one whose name also matches "*.txt".
    dir.Create({"plain.txt", "hidden.txt", "system.txt", "both.txt", "folder.txt/"});
    ASSERT_TRUE(SetAttributes(dir.Path("hidden.txt"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(dir.Path("system.txt"), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(dir.Path("both.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(dir.Path("folder.txt"), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(Listed(dir.Folder(), u"*.txt"), std::vector<std::u16string>{u"plain.txt"});
    EXPECT_EQ(Listed(dir.Folder(), u"*.*"), std::vector<std::u16string>{u"plain.txt"});
    EXPECT_TRUE(NormalFileExists(dir.Path("plain.txt")));
    // Each name fails for its own reason: an attribute, being a folder, or not being there at all.
    for (const char* name : {"hidden.txt", "system.txt", "both.txt", "folder.txt", "none.txt"}) {
        EXPECT_FALSE(NormalFileExists(dir.Path(name))) << name;
    }
    // Only the "normal file" questions look at the hidden and system attributes; plain existence
    // and the folder test do not.
    EXPECT_TRUE(PathExists(dir.Path("hidden.txt")));
    EXPECT_TRUE(IsFolder(dir.Path("folder.txt")));

    std::map<std::u16string, std::uint32_t> seen;
    ASSERT_TRUE(EnumerateFolder(dir.Folder(), [&](std::u16string_view name, std::uint32_t a) {
                    // Keeps the hidden (0x02), system (0x04) and folder (0x10) bits. The file
                    // system may set others by itself, such as archive (0x20): a value of 0x26
                    // becomes 0x06.
                    seen[std::u16string(name)] = a & 0x16;
                }).ok());
    // Enumeration leaves the filtering to its caller: hidden, system and folder entries are all
    // handed over, but "." and ".." are not.
    EXPECT_EQ(seen, (std::map<std::u16string, std::uint32_t>{
                        {u"both.txt", kAttributeHidden | kAttributeSystem},
                        {u"folder.txt", kAttributeHidden | kAttributeDirectory},
                        {u"hidden.txt", kAttributeHidden},
                        {u"plain.txt", 0},
                        {u"system.txt", kAttributeSystem}}));
}

// The system's wildcards would also match 8.3 names ("X~1.HTM" for "x.html") and give
// "*.htm" the old three-letter meaning; the listing must go by the long name only.
TEST(Win32FileSystem, PatternsMatchTheLongNameOnly) {
    TempFolder dir;
    dir.Create({"x.html", "y.htm", "Z.HTM", "long name.htmlx", "a.tar.gz", "b.gz", "noext"});
    // Case is ignored, so "Z.HTM" matches, while "x.html" and "long name.htmlx" do not, although
    // their extensions begin with ".htm".
    EXPECT_EQ(Listed(dir.Folder(), u"*.htm"), (std::vector<std::u16string>{u"Z.HTM", u"y.htm"}));
    EXPECT_EQ(Listed(dir.Folder(), u"*.tar.gz"), std::vector<std::u16string>{u"a.tar.gz"});
    // All seven names match, "noext" too, although it has no dot.
    EXPECT_EQ(Listed(dir.Folder(), u"*.*").size(), 7u);
    std::vector<std::u16string> names;
    // A missing folder is an error, not an empty listing, and leaves the caller's vector
    // untouched.
    EXPECT_EQ(ListNormalFiles(dir.Path("missing\\"), u"*.*", names).error, ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(names.empty());
}

TEST(Win32FileSystem, RenameNeverReplacesAndFailsWithBothNamesKept) {
    TempFolder dir;
    dir.WriteFile("a.txt", "A");
    dir.WriteFile("b.txt", "B");
    dir.Create({"d/"});
    EXPECT_EQ(RenameNoReplace(dir.Path("a.txt"), dir.Path("b.txt")).error, ERROR_ALREADY_EXISTS);
    // Names ignore case on Windows, so "B.TXT" is the existing "b.txt" and counts as taken.
    EXPECT_EQ(RenameNoReplace(dir.Path("a.txt"), dir.Path("B.TXT")).error, ERROR_ALREADY_EXISTS);
    // Only the failure is checked for a folder in the way and for a missing source; no error
    // number is fixed for either.
    EXPECT_FALSE(RenameNoReplace(dir.Path("a.txt"), dir.Path("d")).ok());
    EXPECT_FALSE(RenameNoReplace(dir.Path("missing.txt"), dir.Path("c.txt")).ok());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.txt", "d"}));
    // The names alone would not show a swap or an overwrite, so the contents are compared as well.
    EXPECT_EQ(dir.ReadFile("a.txt"), "A");
    EXPECT_EQ(dir.ReadFile("b.txt"), "B");

    // The same source moves once the new name is free, so the refusals above came from the target
    // and not from "a.txt".
    ASSERT_TRUE(RenameNoReplace(dir.Path("a.txt"), dir.Path("c.txt")).ok());
    EXPECT_EQ(dir.ReadFile("c.txt"), "A");
}

// Wine keeps names on a case-sensitive file system and answers a case-only rename in
// its own way; on Windows it renames the one file.
TEST(Win32FileSystem, CaseOnlyRenameOfTheSameFile) {
    if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine's case-only renames differ";
    TempFolder dir;
    dir.WriteFile("name.txt", "1");
    ASSERT_TRUE(RenameNoReplace(dir.Path("name.txt"), dir.Path("NAME.txt")).ok());
    // The new name already leads to the file being renamed, and that must not count as a name
    // taken by another file.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"NAME.txt"});
}

TEST(Win32FileSystem, FilesHeldWithoutDeleteSharingAreNeitherRenamedNorDeleted) {
    TempFolder dir;
    dir.WriteFile("held.txt", "H");
    {
        // Sharing for reading only: rename and delete both need delete access, which this handle
        // does not share.
        OpenElsewhere held(dir.Path("held.txt"), GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(held.valid());
        EXPECT_EQ(RenameNoReplace(dir.Path("held.txt"), dir.Path("new.txt")).error,
                  ERROR_SHARING_VIOLATION);
        EXPECT_EQ(DeleteFile(dir.Path("held.txt")).error, ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"held.txt"});
    // With the handle closed the same delete succeeds, and a second one reports the file as
    // missing rather than passing silently.
    EXPECT_TRUE(DeleteFile(dir.Path("held.txt")).ok());
    EXPECT_EQ(DeleteFile(dir.Path("held.txt")).error, ERROR_FILE_NOT_FOUND);
}

TEST(Win32FileSystem, ReadOnlyFilesAreNotDeleted) {
    TempFolder dir;
    dir.WriteFile("ro.txt", "R");
    ASSERT_TRUE(SetAttributes(dir.Path("ro.txt"), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(DeleteFile(dir.Path("ro.txt")).error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ro.txt"});
    // A read-only file resists deletion, so the attribute comes off before the temporary folder is
    // cleared away.
    SetAttributes(dir.Path("ro.txt"), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystem, ReplacementKeepsAHiddenFileHiddenAndLeavesNoTemporaryFile) {
    TempFolder dir;
    ASSERT_TRUE(ReplaceFileContents(dir.Path("new.ini"), "a=1\r\n").ok());
    // GetFileAttributesW returns all bits set on failure, so a file that was not created would
    // fail this check too.
    EXPECT_EQ(GetFileAttributesW(win32::Wide(dir.Path("new.ini")).c_str()) & FILE_ATTRIBUTE_HIDDEN,
              0u);
    EXPECT_TRUE(NormalFileExists(dir.Path("new.ini")));

    dir.WriteFile("hidden.ini", "old");
    ASSERT_TRUE(SetAttributes(dir.Path("hidden.ini"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(ReplaceFileContents(dir.Path("hidden.ini"), "new").ok());
    EXPECT_EQ(dir.ReadFile("hidden.ini"), "new");
    EXPECT_NE(
        GetFileAttributesW(win32::Wide(dir.Path("hidden.ini")).c_str()) & FILE_ATTRIBUTE_HIDDEN,
        0u);
    // The full listing shows that neither the creation nor the replacement left a temporary file
    // behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"hidden.ini", "new.ini"}));
}

// Temporary files of earlier writes of the same file whose process is gone are removed;
// one still open (its writer at work) and files that only look like them stay.
TEST(Win32FileSystem, ReplacementRemovesOnlyTheTemporariesOfEndedWriters) {
    TempFolder dir;
    dir.WriteFile("list.txt", "old");
    // Process ids are multiples of 4; this one names no process.
    const std::string ended = "4294967292";
    // This test's own process stands for a writer that is still running.
    const std::string running = std::to_string(GetCurrentProcessId());
    // Temporary names are made of a dot, the target's name, ".rivenor-", the writer's process id
    // and six characters.
    const std::string left = ".list.txt.rivenor-" + ended + "-a1b2c3";
    const std::string held = ".list.txt.rivenor-" + ended + "-h0ld3n";
    // Each of these misses one condition for removal: no marker and process id, a process still
    // running, five final characters instead of six, and another target file.
    const std::vector<std::string> kept = {
        ".list.txt.a1b2c3",
        ".list.txt.rivenor-" + running + "-a1b2c3",
        ".list.txt.rivenor-" + ended + "-a1b2c",
        ".other.txt.rivenor-" + ended + "-a1b2c3",
    };
    for (const std::string& name : kept) dir.WriteFile(name, name);
    dir.WriteFile(left, "left");
    dir.WriteFile(held, "held");
    {
        // The process id in this name has ended, so the open handle, which shares nothing, is all
        // that protects the file.
        OpenElsewhere writer(dir.Path(held), GENERIC_WRITE, 0);
        ASSERT_TRUE(writer.valid());
        ASSERT_TRUE(ReplaceFileContents(dir.Path("list.txt"), "new").ok());
    }
    EXPECT_EQ(dir.ReadFile("list.txt"), "new");
    EXPECT_FALSE(dir.Exists(left));
    EXPECT_TRUE(dir.Exists(held));
    // Each file was written with its own name as content, so this shows it was neither removed nor
    // rewritten.
    for (const std::string& name : kept) EXPECT_EQ(dir.ReadFile(name), name) << name;
    // Once the handle is closed, the next replacement of the same target picks up the leftover
    // that had to stay before.
    ASSERT_TRUE(ReplaceFileContents(dir.Path("list.txt"), "newer").ok());
    EXPECT_FALSE(dir.Exists(held));
}

TEST(Win32FileSystem, ReplacementFailsOnAReadOnlyFileAndChangesNothing) {
    if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine lets root replace read-only files";
    TempFolder dir;
    dir.WriteFile("ro.ini", "old");
    ASSERT_TRUE(SetAttributes(dir.Path("ro.ini"), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReplaceFileContents(dir.Path("ro.ini"), "new").error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(dir.ReadFile("ro.ini"), "old");
    // The failed replacement must also take its own temporary file away.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"ro.ini"});
    SetAttributes(dir.Path("ro.ini"), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystem, TextFilesAreWrittenOnlyAsRegularFilesInPlace) {
    TempFolder dir;
    // Longer than the new line, so any part left over from the old content would show after "new".
    dir.WriteFile("old.txt", "a much longer old content");
    TextFileWriter writer;
    ASSERT_TRUE(writer.Create(dir.Path("old.txt")).ok());
    ASSERT_TRUE(writer.WriteLine(u"new").ok());
    ASSERT_TRUE(writer.Close().ok());
    EXPECT_EQ(dir.ReadFile("old.txt"), "new\r\n");

    EXPECT_FALSE(writer.Create(dir.Path("NUL")).ok());  // the device, not a file
    // A failed Create leaves the writer closed, and the same object is used again for the next
    // attempts.
    EXPECT_FALSE(writer.IsOpen());
    dir.Create({"folder/"});
    EXPECT_FALSE(writer.Create(dir.Path("folder")).ok());
    // The system may refuse to make a link, so these checks run only where one could be made.
    if (testing::MakeFileLink(dir.path() / "old.txt", dir.path() / "link.txt")) {
        EXPECT_EQ(writer.Create(dir.Path("link.txt")).error, ERROR_INVALID_PARAMETER);
        // The link is refused as such; nothing was written or cut through it in the file it leads
        // to.
        EXPECT_EQ(dir.ReadFile("old.txt"), "new\r\n");
    }
}

TEST(Win32FileSystem, AppendFilesGrowAtTheEndAndAreRegularFilesOnly) {
    TempFolder dir;
    dir.WriteFile("journal", "first\n");
    AppendFile file;
    // The second argument chooses what happens to existing content: false keeps it and writes at
    // the end, true, as below, starts with an empty file.
    ASSERT_TRUE(file.Open(dir.Path("journal"), false).ok());
    // Append writes the bytes as given, so the caller supplies the line end.
    ASSERT_TRUE(file.Append("second\n").ok());
    ASSERT_TRUE(file.Sync().ok());
    ASSERT_TRUE(file.Close().ok());
    EXPECT_EQ(dir.ReadFile("journal"), "first\nsecond\n");
    ASSERT_TRUE(file.Open(dir.Path("journal"), true).ok());
    ASSERT_TRUE(file.Append("anew\n").ok());
    ASSERT_TRUE(file.Close().ok());
    EXPECT_EQ(dir.ReadFile("journal"), "anew\n");

    dir.Create({"folder/"});
    // Opened with true, the call would empty its target; a folder and a device must still be
    // refused.
    EXPECT_FALSE(file.Open(dir.Path("folder"), true).ok());
    EXPECT_FALSE(file.Open(dir.Path("NUL"), true).ok());
    EXPECT_FALSE(file.IsOpen());
}

// Error numbers chosen by a test come back unchanged from every call of the seam.
TEST(Win32FileSystem, FaultSeamIsHonoured) {
    TempFolder dir;
    dir.Create({"a.txt", "sub/"});
    // The hook receives paths as UTF-8, so the path to compare with is converted once here.
    const std::string a = EncodeUtf8Escaped(dir.Path("a.txt"));
    // A result of 0 lets the call through; any other becomes its error. Each kind of call gets its
    // own number, 1000 plus its enum value, so an operation that reports the wrong kind of call is
    // noticed.
    ScopedFaultHook hook([&](FsCall call, std::string_view path) {
        if (call == FsCall::OpenDir) return path.ends_with("sub") ? 1001 : 0;
        return path == a ? 1000 + static_cast<int>(call) : 0;
    });
    const auto code = [](FsCall call) { return 1000 + static_cast<int>(call); };
    EXPECT_EQ(RenameNoReplace(dir.Path("a.txt"), dir.Path("b.txt")).error, code(FsCall::Rename));
    EXPECT_EQ(DeleteFile(dir.Path("a.txt")).error, code(FsCall::Unlink));
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(dir.Path("a.txt"), bytes).error, code(FsCall::OpenRead));
    EXPECT_EQ(ReplaceFileContents(dir.Path("a.txt"), "x").error, code(FsCall::Replace));
    TextFileWriter writer;
    EXPECT_EQ(writer.Create(dir.Path("a.txt")).error, code(FsCall::CreateFile));
    EXPECT_EQ(EnumerateFolder(dir.Path("sub"), [](auto, auto) {}).error, 1001);
    FileTimesHandle times;
    // Opening goes through with the hook in place; the chosen errors come from the Get and Set
    // calls that follow.
    ASSERT_TRUE(times.Open(dir.Path("a.txt"), TimesAccess::ReadWrite, 0).ok());
    FileTimes read;
    EXPECT_EQ(times.Get(read).error, code(FsCall::GetTimes));
    EXPECT_EQ(times.Set({std::nullopt, std::nullopt, FileTimeFromUnix(0)}).error,
              code(FsCall::SetTimes));
    // The injected failures stop the operations before they touch the disk: no "b.txt" appears,
    // and "a.txt" still holds the content Create gave it, its own name.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(dir.ReadFile("a.txt"), "a.txt");
}

// A tree whose paths pass 260 characters: every operation reaches it through the
// long-path form. (Wine has no such limit, so there this shows only that the long
// form is understood.)
TEST(Win32FileSystem, PathsBeyondTheOldLimitWork) {
    TempFolder dir;
    std::u16string deep = dir.Folder();
    const std::u16string level(60, u'd');
    while (deep.size() < 400) {
        // Each level adds 61 characters, 60 letters and a separator, and is made on its own
        // because CreateDirectoryW creates only the last folder of a path. A start of 40
        // characters passes 400 after six levels, at 406.
        deep += level + u'\\';
        ASSERT_TRUE(CreateDirectoryW(win32::ApiPath(deep).c_str(), nullptr)) << GetLastError();
    }
    const std::u16string file = deep + u"a.txt";
    ASSERT_GT(file.size(), 400u);
    ASSERT_TRUE(ReplaceFileContents(file, "first").ok());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(file, bytes).ok());
    EXPECT_EQ(bytes, "first");
    EXPECT_TRUE(NormalFileExists(file));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_EQ(Listed(deep, u"*.txt"), std::vector<std::u16string>{u"a.txt"});
    ASSERT_TRUE(RenameNoReplace(file, deep + u"b.txt").ok());

    TextFileWriter writer;
    ASSERT_TRUE(writer.Create(deep + u"log.txt").ok());
    ASSERT_TRUE(writer.WriteLine(u"line").ok());
    ASSERT_TRUE(writer.Close().ok());

    FileTimesHandle times;
    // Win32 opens a handle to a folder only when asked to by a flag, so it is passed here and to
    // the read below.
    ASSERT_TRUE(times.Open(deep, TimesAccess::ReadWrite, kOpenFolderFlag).ok());
    // Set after the files in the folder were made and renamed, since such changes can move the
    // folder's own write time. The two empty values leave the other times alone.
    ASSERT_TRUE(times.Set({std::nullopt, std::nullopt, FileTimeFromUnix(978307200)}).ok());
    FileTimes read;
    ASSERT_TRUE(ReadFileTimes(deep, kOpenFolderFlag, read).ok());
    EXPECT_EQ(read.lastWrite, FileTimeFromUnix(978307200));

    EntryTable entries;
    ASSERT_TRUE(WalkFolder(dir.Folder(), {}, entries).ok());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        longest = std::max(longest, entries.PathAt(i).size());
    // By now "a.txt" has become "b.txt", so "log.txt" with its 7 characters is the longest name at
    // the bottom.
    EXPECT_EQ(longest, deep.size() + 7);  // deep + "log.txt"

    EXPECT_TRUE(DeleteFile(deep + u"b.txt").ok());
    EXPECT_TRUE(DeleteFile(deep + u"log.txt").ok());
    // Removes the tree from the bottom up, since RemoveDirectoryW takes only empty folders, and
    // stops at the temporary folder itself.
    for (std::u16string folder = deep; folder.size() > dir.Folder().size();) {
        RemoveDirectoryW(win32::ApiPath(folder).c_str());
        // Starts the search before the final separator and cuts just after the previous one:
        // "C:\t\ddd\" has 9 characters, the search from index 7 finds index 4, and "C:\t\"
        // remains.
        folder.resize(folder.rfind(u'\\', folder.size() - 2) + 1);
    }
}

TEST(Win32FileSystem, WalkIsDepthFirstWithAttributesAndSeparators) {
    TempFolder dir;
    dir.Create({"a.txt", "A/x.txt", "A/Sub/y.txt", "H/n.txt"});
    ASSERT_TRUE(SetAttributes(dir.Path("H"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(testing::MakeSystemEntry(dir.path() / "A" / "sys"));
    EntryTable entries;
    ASSERT_TRUE(WalkFolder(dir.Folder(), {}, entries).ok());
    std::map<std::u16string, std::uint32_t> seen;
    std::vector<std::u16string> order;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Folder() ends in a separator, so what is left is a relative path without a leading one.
        const std::u16string relative(entries.PathAt(i).substr(dir.Folder().size()));
        order.push_back(relative);
        seen[relative] = entries.AttributesAt(i) & 0x16;
    }
    // Hidden folders are entered, not just reported: "H\n.txt" is there, without the attribute of
    // its folder.
    EXPECT_EQ(seen, (std::map<std::u16string, std::uint32_t>{
                        {u"A", kAttributeDirectory},
                        {u"A\\Sub", kAttributeDirectory},
                        {u"A\\Sub\\y.txt", 0},
                        {u"A\\sys", kAttributeSystem},
                        {u"A\\x.txt", 0},
                        {u"H", kAttributeDirectory | kAttributeHidden},
                        {u"H\\n.txt", 0},
                        {u"a.txt", 0}}));
    // A missing path would give the position past the end; the comparison above has already shown
    // that all of them are there.
    const auto at = [&](std::u16string_view p) {
        return std::find(order.begin(), order.end(), p) - order.begin();
    };
    // Only folders before their contents is checked; the order among neighbours is left open.
    EXPECT_LT(at(u"A"), at(u"A\\Sub"));
    EXPECT_LT(at(u"A\\Sub"), at(u"A\\Sub\\y.txt"));
    EXPECT_LT(at(u"H"), at(u"H\\n.txt"));
}

TEST(Win32Process, ProgramEnvironmentAndFolders) {
    const std::u16string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'\\');
    EXPECT_FALSE(folder.starts_with(u"\\\\?\\"));
    // The program's file name without its extension, so this must change together with the name of
    // the test program.
    EXPECT_EQ(ProgramBaseName(), u"rivenor_tests");
    EXPECT_TRUE(IsFolder(folder));

    {
        // "%x%" must come back as it is, not expanded as a variable, and the first character shows
        // that the value passes through Unicode.
        testing::ScopedEnvironment set("RIVENOR_SET", "値 %x%");
        testing::ScopedEnvironment empty("RIVENOR_EMPTY", "");
        testing::ScopedEnvironment unset("RIVENOR_UNSET", std::nullopt);
        EXPECT_EQ(GetEnvironmentVariable(u"RIVENOR_SET"), u"値 %x%");
        EXPECT_EQ(GetEnvironmentVariable(u"rivenor_set"), u"値 %x%");  // names ignore case
        // An empty variable and a missing one are different answers, though the system call
        // returns a length of 0 for both.
        EXPECT_EQ(GetEnvironmentVariable(u"RIVENOR_EMPTY"), u"");
        EXPECT_EQ(GetEnvironmentVariable(u"RIVENOR_UNSET"), std::nullopt);
        // Long enough to outgrow a small fixed buffer; the value must come back whole.
        const std::string longValue(5000, 'v');
        testing::ScopedEnvironment big("RIVENOR_LONG", longValue);
        EXPECT_EQ(GetEnvironmentVariable(u"RIVENOR_LONG"), FromAscii(longValue));
    }

    const std::u16string current = CurrentFolder();
    ASSERT_GE(current.size(), 3u);
    // Only a drive's root, such as "C:\" with its 3 characters, keeps the final separator.
    EXPECT_TRUE(current.size() == 3 || current.back() != u'\\') << EncodeUtf8Escaped(current);
    EXPECT_TRUE(IsFolder(current));
    EXPECT_EQ(GetPlatformId(), 2);

    const LocalDateTime now = CurrentLocalTime();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
}

TEST(Win32Process, UserDataFolderIsInTheLocalApplicationData) {
    {
        // The folder is worked out from the text of the variable; it need not exist.
        testing::ScopedEnvironment local("LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local");
        EXPECT_EQ(NativeUserDataFolder(), u"C:\\Users\\me\\AppData\\Local\\Rivenor\\");
    }
    {
        // A relative value is passed over in favour of the profile folder, whose final separator
        // must not be doubled.
        testing::ScopedEnvironment local("LOCALAPPDATA", "relative\\folder");
        testing::ScopedEnvironment profile("USERPROFILE", "D:\\Profiles\\me\\");
        EXPECT_EQ(NativeUserDataFolder(), u"D:\\Profiles\\me\\AppData\\Local\\Rivenor\\");
        // With neither variable usable the result is empty, never a relative path.
        testing::ScopedEnvironment none("USERPROFILE", std::nullopt);
        EXPECT_EQ(NativeUserDataFolder(), u"");
    }
    TempFolder dir;
    // Creates all three missing levels in one call, unlike CreateDirectoryW.
    ASSERT_TRUE(CreateFolders(dir.Path("a/b/c/")).ok());
    EXPECT_TRUE(IsFolder(dir.Path("a/b/c")));
    EXPECT_TRUE(CreateFolders(dir.Path("a/b")).ok());  // already there
    dir.WriteFile("file", "x");
    // A file where a folder is needed is reported as such, not as a missing path.
    EXPECT_EQ(CreateFolders(dir.Path("file/sub")).error, ERROR_DIRECTORY);
}

}  // namespace
}  // namespace rivenor::platform
