// Names on Windows: what a new name may be, entries reached exactly as they are listed
// (also "a." beside "a"), which reparse points a walk enters, and names compared as the
// system compares them.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/append_file.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/win32/win32_api.h"
#include "rename/rename_plan.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using O = RenameOutcome;

TEST(Win32Names, NamesWindowsCannotHoldAreNotValid) {
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {
        {u"a.txt", true},       {u"a", true},           {u"a.b.c", true},     {u".profile", true},
        {u"CONSOLE.txt", true}, {u"COM0", true},        {u"LPT10", true},     {u"写真.jpg", true},
        {u"a.", false},         {u"a ", false},         {u"a. ", false},      {u"", false},
        {u".", false},          {u"..", false},         {u"CON", false},      {u"con.txt", false},
        {u"NUL", false},        {u"Nul.tar.gz", false}, {u"AUX", false},      {u"PRN.log", false},
        {u"COM1.txt", false},   {u"com9", false},       {u"LPT1", false},     {u"lpt3.x", false},
        {u"COM\u00B9", false},  {u"CON .txt", false},   {u"a\u001Fb", false}, {u"a\tb", false},
        {u"a<b", false},        {u"a>b", false},        {u"a:b", false},      {u"a\"b", false},
        {u"a/b", false},        {u"a\\b", false},       {u"a|b", false},      {u"a?b", false},
        {u"a*b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::NameIsValidHere(c.name), c.valid) << EncodeUtf8Escaped(c.name);
    }
}

TEST(Win32Names, ApiPathsKeepEveryNameAsItIsAndCleanUpTheRest) {
    const struct {
        std::u16string path;
        std::wstring api;
    } cases[] = {
        {u"C:\\t\\a.", L"\\\\?\\C:\\t\\a."},
        {u"C:\\t\\a ", L"\\\\?\\C:\\t\\a "},
        {u"C:\\x.\\y \\a.txt", L"\\\\?\\C:\\x.\\y \\a.txt"},
        {u"C:\\t\\sub\\", L"\\\\?\\C:\\t\\sub\\"},
        {u"C:\\t\\*", L"\\\\?\\C:\\t\\*"},
        {u"C:\\", L"\\\\?\\C:\\"},
        {u"C:/t//sub/./a.txt", L"\\\\?\\C:\\t\\sub\\a.txt"},
        {u"C:\\t\\sub\\..\\a.txt", L"\\\\?\\C:\\t\\a.txt"},
        {u"C:\\..\\a", L"\\\\?\\C:\\a"},
        {u"\\\\server\\share\\a.", L"\\\\?\\UNC\\server\\share\\a."},
        {u"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\"},
        {u"\\\\?\\C:\\t\\a.", L"\\\\?\\C:\\t\\a."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::win32::ApiPath(c.path), c.api) << EncodeUtf8Escaped(c.path);
    }
}

// ListedAttributes keeps the reparse bit for links alone. A junction (0x10 | 0x400 = 0x410) stays
// 0x410 and is not entered, while a cloud folder with the same bits comes out as 0x10 and is
// walked like a plain folder. The tag counts only when the reparse attribute is set, which the
// last row checks.
TEST(Win32Names, WalksEnterEveryFolderButLinks) {
    constexpr std::uint32_t kFolder = FILE_ATTRIBUTE_DIRECTORY;
    constexpr std::uint32_t kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
    constexpr std::uint32_t kFile = FILE_ATTRIBUTE_ARCHIVE;
    constexpr std::uint32_t kPinned = 0x00080000;     // FILE_ATTRIBUTE_PINNED
    constexpr std::uint32_t kOffline = 0x00400000;    // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
    constexpr std::uint32_t kLxSymlink = 0xA000001D;  // made by WSL
    const struct {
        const char* what;
        std::uint32_t attributes, tag;
        bool entered, link;
    } cases[] = {
        {"a folder", kFolder, 0, true, false},
        {"a junction", kFolder | kReparse, IO_REPARSE_TAG_MOUNT_POINT, false, true},
        {"a folder link", kFolder | kReparse, IO_REPARSE_TAG_SYMLINK, false, true},
        {"a WSL link", kFolder | kReparse, kLxSymlink, false, true},
        {"a cloud folder", kFolder | kReparse, IO_REPARSE_TAG_CLOUD, true, false},
        {"a cloud folder, one of 16 kinds", kFolder | kReparse, IO_REPARSE_TAG_CLOUD_6, true,
         false},
        {"a pinned cloud folder", kFolder | kReparse | kPinned, IO_REPARSE_TAG_CLOUD_6, true,
         false},
        {"a OneDrive folder", kFolder | kReparse, IO_REPARSE_TAG_ONEDRIVE, true, false},
        {"a cloud file", kFile | kReparse | kOffline, IO_REPARSE_TAG_CLOUD_6, false, false},
        {"a deduplicated file", kFile | kReparse, IO_REPARSE_TAG_DEDUP, false, false},
        {"a file link", kFile | kReparse, IO_REPARSE_TAG_SYMLINK, false, true},
        {"a tag without the attribute", kFolder, IO_REPARSE_TAG_SYMLINK, true, false},
    };
    for (const auto& c : cases) {
        const std::uint32_t listed = platform::win32::ListedAttributes(c.attributes, c.tag);
        EXPECT_EQ((listed & platform::kAttributeReparsePoint) != 0, c.link) << c.what;
        // Both bits are masked and compared with the directory bit alone, so a plain file (0), a
        // file link (0x400) and a folder link (0x410) all fail the test and only 0x10 is entered.
        const bool entered =
            (listed & (platform::kAttributeDirectory | platform::kAttributeReparsePoint)) ==
            platform::kAttributeDirectory;
        EXPECT_EQ(entered, c.entered) << c.what;
        // Every other bit is reported as it came.
        EXPECT_EQ(listed | kReparse, c.attributes | kReparse) << c.what;
    }
}

class Win32NameTest : public RenameTest {
protected:
    // Made through the \\?\ form, the way another system (WSL, Samba, git) leaves such
    // names: under Wine, a file of exactly that name in the host's folder.
    bool MakeExactly(const std::string& name, const std::string& content) {
        // The prefix is put on by hand, so the set-up does not rest on ApiPath, which is itself
        // under test. Windows does not tidy such a path, so dir.Path has to give an absolute one
        // with backslashes.
        const std::wstring path = L"\\\\?\\" + platform::win32::Wide(dir.Path(name));
        // CREATE_NEW matters: on a system that trims "a." to "a", the call fails because "a" is
        // already there, instead of emptying it. Nothing is shared, so the handle must be gone
        // before a test reads the file.
        platform::win32::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return false;
        DWORD written = 0;
        return WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                         nullptr) != FALSE;
    }
    // Sorted by bytes, because a folder listing has no promised order. Expected lists must follow
    // the same order: capitals come first, so "Rivenor.log" stands before "a", and "a" before
    // "a.".
    std::vector<std::string> Names() const {
        std::vector<std::string> names = dir.Names();
        std::sort(names.begin(), names.end());
        return names;
    }
    // Through the platform layer: std::filesystem would read "a" for "a.".
    std::string Read(const std::string& name) const {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(dir.Path(name), bytes).ok()) << name;
        return bytes;
    }
    // A failed call is recorded but does not stop the test; the caller then compares a default
    // identity, so later mismatches may only be a consequence of the first.
    static platform::FileIdentity Identity(const std::u16string& path) {
        platform::FileIdentity identity;
        EXPECT_TRUE(platform::GetFileIdentity(path, identity).ok()) << EncodeUtf8Escaped(path);
        return identity;
    }
};

// "a" stands beside "a." as the trap: a call that loses the dot still succeeds, but on the wrong
// file. "c." has no such neighbour, so there a lost dot shows as a missing file.
TEST_F(Win32NameTest, EveryCallReachesTheEntryOfTheNameGivenAlsoWithATrailingDotOrBlank) {
    dir.WriteFile("a", "plain");
    if (!MakeExactly("a.", "dot") || !MakeExactly("b ", "blank") || !MakeExactly("c.", "gone")) {
        GTEST_SKIP() << "this system cannot hold a name ending in a dot or a blank";
    }
    // Also catches a system that trimmed "b " or "c." without an error: neither "b" nor "c" exists
    // beforehand, so CREATE_NEW would have succeeded under the shorter name.
    ASSERT_EQ(Names(), (std::vector<std::string>{"a", "a.", "b ", "c."}));

    // The sizes tell the two files apart: "dot" has 3 bytes and "plain" has 5.
    EXPECT_EQ(Identity(dir.Path("a.")).size, 3u);
    EXPECT_EQ(Identity(dir.Path("a")).size, 5u);
    EXPECT_FALSE(Identity(dir.Path("a.")).SameFile(Identity(dir.Path("a"))));
    EXPECT_TRUE(platform::NormalFileExists(dir.Path("c.")));
    EXPECT_FALSE(platform::PathExists(dir.Path("c")));

    // Times: set on "a." only.
    const platform::FileTime written = platform::FileTimeFromUnix(1'000'000'000);
    // Taken before the change, so that a time written to "a" by mistake is noticed below.
    const std::int64_t plainBefore = Identity(dir.Path("a")).modified;
    {
        platform::FileTimesHandle times;
        // Flags of 0 are enough because "a." is a file; only folders need kOpenFolderFlag.
        ASSERT_TRUE(times.Open(dir.Path("a."), platform::TimesAccess::ReadWrite, 0).ok());
        ASSERT_TRUE(times.Set({std::nullopt, std::nullopt, written}).ok());
    }
    EXPECT_EQ(Identity(dir.Path("a.")).modified, written.ticks);
    EXPECT_EQ(Identity(dir.Path("a")).modified, plainBefore);

    ASSERT_TRUE(platform::DeleteFile(dir.Path("c.")).ok());
    ASSERT_TRUE(platform::RenameNoReplace(dir.Path("a."), dir.Path("x")).ok());
    ASSERT_TRUE(platform::RenameNoReplace(dir.Path("b "), dir.Path("y")).ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_EQ(dir.ReadFile("a"), "plain");
    // The content proves which entry was moved: had the dot been dropped, "x" would hold "plain".
    // The new names end in neither a dot nor a blank, so dir.ReadFile can read them.
    EXPECT_EQ(dir.ReadFile("x"), "dot");
    EXPECT_EQ(dir.ReadFile("y"), "blank");
}

// Without a check up front these opens could appear to succeed: "NUL" may reach the null device
// and lose the data, and "list." may be trimmed and create "list". All three ways of writing must
// therefore refuse, and the folder must still be empty after each name.
TEST_F(Win32NameTest, WritersMakeNoFileOfANameWindowsCannotHold) {
    for (const char* name : {"NUL", "com1.txt", "list.", "list "}) {
        const std::u16string path = dir.Path(name);
        platform::TextFileWriter writer;
        EXPECT_FALSE(writer.Create(path).ok()) << name;
        platform::AppendFile append;
        EXPECT_FALSE(append.Open(path, true).ok()) << name;
        EXPECT_FALSE(platform::ReplaceFileContents(path, "x").ok()) << name;
        EXPECT_EQ(Names(), std::vector<std::string>{}) << name;
    }
}

TEST_F(Win32NameTest, AFileWithATrailingDotIsRenamedAndPutBackItself) {
    dir.WriteFile("a", "plain");
    if (!MakeExactly("a.", "dot")) GTEST_SKIP() << "this system cannot hold a name ending in a dot";
    RenameOptions options = Options(0);
    // The dot belongs to the extension part, so "a." becomes "a_dot", while "a" has no dot to
    // replace and is left alone.
    options.ExtensionScope = NamePart::Extension;
    options.TargetText = u".";
    options.ReplacementText = u"_dot";
    options.WriteLog = true;
    ASSERT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rivenor.log", "a", "a_dot"}));
    EXPECT_EQ(dir.ReadFile("a"), "plain");
    EXPECT_EQ(dir.ReadFile("a_dot"), "dot");
    // The bytes E2 86 92 are the UTF-8 arrow between the old and the new path. The line is built
    // in UTF-8 and converted by InCodePage before it is looked for in the log.
    const std::string line = FolderUtf8() + "a. \xE2\x86\x92 " + FolderUtf8() + "a_dot\r\n";
    EXPECT_NE(ReadLog().find(InCodePage(line)), std::string::npos) << ReadLog();

    RenameCounts counts;
    // Undo has to restore "a." although "a" exists; losing the dot here would aim at the name of
    // the other file. The log itself stays in the folder.
    ASSERT_EQ(UndoLastRun(dir.Folder(), host, &counts), RunStatus::Done);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rivenor.log", "a", "a."}));
    EXPECT_EQ(dir.ReadFile("a"), "plain");
    EXPECT_EQ(Read("a."), "dot");
}

// An invalid new name fails its own target, not the run: the status is still Done, the outcome is
// InvalidName and the file keeps its name. The scope column sets two options at once: 1 means the
// extension and adding at the end, 0 the base name and adding at the front.
TEST_F(Win32NameTest, NewNamesWindowsCannotHoldFailInThePlan) {
    const struct {
        const char* what;
        const char* file;
        RenameRule rule;
        std::int16_t scope;
        std::u16string text, replacement;
        std::u16string newName;
    } cases[] = {
        {"an extension replaced by nothing", "a.txt", RenameRule::Replace, 1, u"txt", u"", u"a."},
        {"a reserved device name", "x.txt", RenameRule::Replace, 0, u"x", u"CON", u"CON.txt"},
        {"a blank added at the end", "a", RenameRule::Add, 1, u" ", u"", u"a "},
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
        RenameReport predicted;
        // Reset for each case, so nothing the host gathered in the previous one carries over.
        host = {};
        ASSERT_EQ(PreviewRename(options, host, predicted), RunStatus::Done) << c.what;
        ASSERT_EQ(predicted.Targets.size(), 1u) << c.what;
        EXPECT_EQ(predicted.Targets[0].NewName, c.newName) << c.what;
        EXPECT_EQ(predicted.Targets[0].Outcome, O::InvalidName) << c.what;

        RenameReport real;
        ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done) << c.what;
        // The whole reports are compared, so the preview must predict exactly what the real run
        // then reports.
        EXPECT_EQ(real, predicted) << c.what;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{c.file}) << c.what;
    }
    EXPECT_EQ(OutcomeText(O::InvalidName), u"使えない名前");
}

TEST(Win32Names, NamesCompareAsTheSystemComparesThemIgnoringCase) {
    // The system's own answer is the yardstick. Lengths are passed explicitly, so a name may even
    // contain a null character, and a failed call returns 0, which reads as "not the same".
    const auto systemSame = [](std::u16string_view a, std::u16string_view b) {
        return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()),
                                    static_cast<int>(a.size()),
                                    reinterpret_cast<const wchar_t*>(b.data()),
                                    static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
    };
    const struct {
        std::u16string a, b;
        bool same;
    } cases[] = {
        {u"readme.txt", u"README.TXT", true},
        {u"\u2170.txt", u"\u2160.txt", true},      // small and capital Roman numeral one
        {u"\u217F", u"\u216F", true},              // ... one thousand
        {u"\u24D0", u"\u24B6", true},              // circled a and A
        {u"\u00E4", u"\u00C4", true},              // a and A with diaeresis
        {u"\u0434\u0430", u"\u0414\u0410", true},  // Cyrillic
        {u"\u03C9", u"\u03A9", true},              // Greek omega
        {u"\uFF41", u"\uFF21", true},              // full-width a and A
        {u"a", u"b", false},
        {u"\u3042", u"\u30A2", false},  // hiragana and katakana a stay apart
        {u"\uFF41", u"a", false},       // full-width and half-width stay apart
        {u"\u00DF", u"ss", false},      // no folding that changes the length
        {u"\U00020BB7", u"\U00020BB7", true},
    };
    for (const auto& c : cases) {
        // The table is checked against the system first, so a wrong expectation shows up
        // separately from a wrong key in the next check.
        EXPECT_EQ(systemSame(c.a, c.b), c.same) << EncodeUtf8Escaped(c.a);
        EXPECT_EQ(platform::FolderNameKey(c.a) == platform::FolderNameKey(c.b), c.same)
            << EncodeUtf8Escaped(c.a);
    }
    // Every unit is the same name as its key, so two names with one key are one name
    // to the system too.
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        // Half of a surrogate pair is no character by itself; the table covers a whole pair with
        // U+20BB7.
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const std::u16string name(1, static_cast<char16_t>(unit));
        // This proves one direction only: equal keys mean equal names. That names equal to the
        // system also share a key is checked just for the table's rows. ASSERT stops at the first
        // bad unit instead of reporting thousands.
        ASSERT_TRUE(systemSame(name, platform::FolderNameKey(name))) << unit;
    }
}

}  // namespace
}  // namespace rivenor::testing
