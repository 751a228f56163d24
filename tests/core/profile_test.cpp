/*
 * Checks byte for byte how a profile file of sections and key=value lines is read and rewritten.
 * The read tests store raw content in p.ini and fetch values through the fixture's Read; the write
 * tests compare the whole file afterwards, so a change to a line that was not meant shows up too.
 * The closing tests install a ScopedFaultHook that makes chosen file system calls fail, and check
 * that the old bytes survive. The old content has to be stored before the hook is installed.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "profile_test_fixture.h"

namespace rivenor::platform {
namespace {

using namespace std::string_literals;

struct ReadCase {
    const char* name;
    // A std::string, so that content can hold NUL bytes; the s suffix on those literals keeps what
    // follows the NUL.
    std::string content;
    std::u16string section;
    std::u16string key;
    // "<default>" is the fallback of Read and means that no value was found, while "" means that
    // the key is there with an empty value.
    std::string expected;
};

TEST_F(ProfileTest, ReadsValuesByTheWindowsRules) {
    const ReadCase cases[] = {
        {"case ignored", "[MainForm]\r\nSwitch=1\r\n", u"mainFORM", u"SWITCH", "1"},
        {"blanks trimmed", "[A]\r\n \t key \t=  two  words \t\r\n", u"A", u"key", "two  words"},
        {"blanks in brackets", "  [ A ]  ; note\r\nk=v\r\n", u"a", u"k", "v"},
        {"double quotes dropped", "[A]\r\nk= \"quoted \" \r\n", u"A", u"k", "quoted "},
        {"single quotes dropped", "[A]\r\nk='x'\r\n", u"A", u"k", "x"},
        {"unmatched quotes kept", "[A]\r\nk=\"x'\r\n", u"A", u"k", "\"x'"},
        {"'=' inside the value", "[A]\r\nk=a=b\r\n", u"A", u"k", "a=b"},
        {"empty value is a value", "[A]\r\nk=\r\n", u"A", u"k", ""},
        {"first key wins", "[A]\r\nk=1\r\nK=2\r\n", u"A", u"k", "1"},
        {"first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", u"A", u"k", "1"},
        {"a later twin section is not read", "[A]\r\nx=1\r\n[a]\r\nk=2\r\n", u"A", u"k",
         "<default>"},
        {"key of another section", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", u"B", u"k", "<default>"},
        {"key before any section", "k=1\r\n[A]\r\n", u"A", u"k", "<default>"},
        {"comment is no key", "[A]\r\n;k=1\r\n", u"A", u"k", "<default>"},
        {"header without ']' is no header", "[A]\r\n[B\r\nk=1\r\n", u"B", u"k", "<default>"},
        {"... and its lines stay in the section before", "[A]\r\n[B\r\nk=1\r\n", u"A", u"k", "1"},
        {"LF lines", "[A]\nj=0\nk=1\n", u"A", u"k", "1"},
        {"lone CR lines", "[A]\rj=0\rk=1\r", u"A", u"k", "1"},
        {"mixed lines, no final line end", "[A]\r\nj=0\rk=1", u"A", u"k", "1"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", u"A", u"k", "1"},
        {"value ends at NUL", "[A]\r\nk=ab\0cd\r\n"s, u"A", u"k", "ab"},
        {"NUL in a key never matches", "[A]\r\nk\0=1\r\n"s, u"A", u"k", "<default>"},
    };
    for (const ReadCase& c : cases) {
        Store(c.content);
        EXPECT_EQ(Read(c.section, c.key), c.expected) << c.name;
    }
}

// Trailing blanks are cut from the fallback but leading ones stay: "  x y  " comes back as "  x
// y". Reading must not create the file either.
TEST_F(ProfileTest, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    EXPECT_EQ(Read(u"A", u"k", u"  x y  "), "  x y");
    EXPECT_EQ(Read(u"A", u"k", u""), "");
    EXPECT_FALSE(dir_.Exists("p.ini"));
}

// One byte of the buffer goes to the closing NUL: with size 256 a value of 300 bytes is cut to
// 255, and one of 255 just fits. Size 1 leaves room for the NUL alone, and size 0 must give a
// count of 0, since nothing can be stored.
TEST_F(ProfileTest, BufferHoldsAtMostItsSizeLessOneBytes) {
    const struct {
        std::string value;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {std::string(300, 'a'), 256, std::string(255, 'a')},
        {std::string(255, 'a'), 256, std::string(255, 'a')},
        {"abc", 1, ""},
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        Store("[A]\r\nk=" + c.value + "\r\n");
        EXPECT_EQ(Read(u"A", u"k", u"", c.size), c.expected) << c.value.size() << "/" << c.size;
    }
}

// The leading number counts, so "12abc" gives 12, and text without one gives 0. The default of 77
// is for a missing key or an empty value only. Numbers out of range stop at the nearest 32-bit
// limit.
TEST_F(ProfileTest, ReadsIntegersAsWindowsDoes) {
    struct Case {
        std::optional<std::string> value;  // nullopt: no such key
        std::int32_t expected;
    } cases[] = {
        {"1", 1},
        {" 42 ", 42},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 77},
        {std::nullopt, 77},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        // Without a value only the header is stored, so the section exists but the key does not.
        Store(c.value ? "[A]\r\nk=" + *c.value + "\r\n" : "[A]\r\n");
        EXPECT_EQ(ReadProfileInt(u"a", u"K", 77, Path()), c.expected) << c.value.value_or("-");
    }
    EXPECT_EQ(ReadProfileInt(u"A", u"k", 5, dir_.Path("none.ini")), 5);
}

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::u16string section;
    std::u16string key;
    std::u16string value;
    std::string after;
};

// A replaced line loses its outer blanks but keeps its key's spelling and its own line end: "
// SWITCH = 0 " before LF becomes "SWITCH=1" before LF. An added line goes right after the last key
// of the section, ahead of any comments or empty lines that follow, and ends with CRLF.
TEST_F(ProfileTest, WritesChangeOneLineAndKeepTheRest) {
    const WriteCase cases[] = {
        {"file and section created", std::nullopt, u"MainForm", u"Switch", u"1",
         "[MainForm]\r\nSwitch=1\r\n"},
        {"key replaced in place, spelling and line ends kept",
         "; top\n[B]\rx=1\r\n[mainform]\n  SWITCH = 0 \n; why\nOther=3\n", u"MainForm", u"Switch",
         u"1", "; top\n[B]\rx=1\r\n[mainform]\nSWITCH=1\n; why\nOther=3\n"},
        {"key added after the last key of its section",
         "[MainForm]\r\nA=1\r\n; about B\r\n\r\n[B]\r\nx=1\r\n", u"MainForm", u"Z", u"2",
         "[MainForm]\r\nA=1\r\nZ=2\r\n; about B\r\n\r\n[B]\r\nx=1\r\n"},
        {"key added under a header that ends the file", "[B]\r\nx=1\r\n[MainForm]", u"MainForm",
         u"Z", u"2", "[B]\r\nx=1\r\n[MainForm]\r\nZ=2\r\n"},
        {"section appended after a last line without line end", "[B]\r\nx=1", u"MainForm", u"Z",
         u"", "[B]\r\nx=1\r\n[MainForm]\r\nZ=\r\n"},
        {"empty file", "", u"S", u"k", u"v", "[S]\r\nk=v\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nk=1\r\n", u"S", u"k", u"2",
         "\xEF\xBB\xBF[S]\r\nk=2\r\n"},
        {"first of twin sections written", "[S]\r\na=1\r\n[s]\r\nk=1\r\n", u"S", u"k", u"2",
         "[S]\r\na=1\r\nk=2\r\n[s]\r\nk=1\r\n"},
        {"first of twin keys written", "[S]\r\nk=1\r\nk=1\r\n", u"S", u"k", u"2",
         "[S]\r\nk=2\r\nk=1\r\n"},
        {"file ending with a lone CR", "[MainForm]\nx=1\r", u"MainForm", u"Switch", u"1",
         "[MainForm]\nx=1\rSwitch=1\r\n"},
        {"comment and '=' characters in a value", std::nullopt, u"S", u"k", u"x=y;z",
         "[S]\r\nk=x=y;z\r\n"},
    };
    for (const WriteCase& c : cases) {
        // Clears the result of the case before, so that a case without `before` really starts with
        // no file.
        std::filesystem::remove(dir_.path() / "p.ini");
        if (c.before) Store(*c.before);
        ASSERT_TRUE(WriteProfileEntry(c.section, c.key, c.value, Path()).ok()) << c.name;
        EXPECT_EQ(Stored(), c.after) << c.name;
        EXPECT_EQ(DecodeUtf8Escaped(Read(c.section, c.key)), c.value) << c.name;
    }
}

// Each of these would read back as something else: ']' ends the header early, '=' moves the split
// between key and value, a leading ';' or '[' turns the line into a comment or a header, and the
// value "a\r\nb=c" would add a second entry.
TEST_F(ProfileTest, RefusesWhatCannotStandInALine) {
    // Built by count, because a literal passed as a pointer would end at its NUL and give an empty
    // string.
    const std::u16string nul(1, u'\0');
    const struct {
        std::u16string section, key, value;
    } cases[] = {
        {u"", u"k", u"v"},        {u"a]b", u"k", u"v"}, {u"a\nb", u"k", u"v"},
        {u"S", u"", u"v"},        {u"S", u"k=x", u"v"}, {u"S", u";k", u"v"},
        {u"S", u"[k", u"v"},      {u"S", u"k\r", u"v"}, {u"S", u"k", u"a\r\nb=c"},
        {u"S", u"k", u"a" + nul},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteProfileEntry(c.section, c.key, c.value, Path()).ok());
    }
    EXPECT_FALSE(dir_.Exists("p.ini"));
}

// A key already there is changed where it stands, and new ones follow in the order given: b keeps
// its line, then come a and c.
TEST_F(ProfileTest, SeveralKeysGoInOneReplacement) {
    Store("[S]\r\nb=old\r\n");
    const ProfileEntry entries[] = {{u"a", u"1"}, {u"b", u"2"}, {u"c", u""}};
    ASSERT_TRUE(WriteProfileEntries(u"S", entries, Path()).ok());
    EXPECT_EQ(Stored(), "[S]\r\nb=2\r\na=1\r\nc=\r\n");

    // One bad entry: none is written.
    const ProfileEntry mixed[] = {{u"a", u"9"}, {u"b=", u"9"}};
    // The first entry is valid by itself, so a writer that stored entries as it checked them would
    // leave a=9 behind.
    EXPECT_FALSE(WriteProfileEntries(u"S", mixed, Path()).ok());
    EXPECT_EQ(Stored(), "[S]\r\nb=2\r\na=1\r\nc=\r\n");
}

TEST_F(ProfileTest, WritingWhatIsThereLeavesTheFileAlone) {
    Store("[S]\r\nk=1\r\n");
    // Any attempt to write would fail.
    ScopedFaultHook hook([](FsCall call, std::string_view) {
        // Opening for reading is let through, since the writer has to see the old content to know
        // that nothing changes.
        return call == FsCall::CreateFile || call == FsCall::Write || call == FsCall::Replace
                   ? ENOSPC
                   : 0;
    });
    EXPECT_TRUE(WriteProfileEntry(u"s", u"K", u"1", Path()).ok());
    // An empty list of entries succeeds without creating the file.
    EXPECT_TRUE(WriteProfileEntries(u"S", {}, dir_.Path("n.ini")).ok());
    EXPECT_FALSE(dir_.Exists("n.ini"));
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "; mine\r\n[S]\r\nk=1\r\n";
    const struct {
        FsCall call;
        int error;
    } faults[] = {{FsCall::Write, ENOSPC},
                  {FsCall::Replace, ENOSPC},
                  {FsCall::Sync, EIO},
                  {FsCall::CreateFile, EACCES}};
    for (const auto& fault : faults) {
        Store(old);
        // Declared inside the loop, so the hook is gone before the next round stores its file.
        ScopedFaultHook hook(
            [&](FsCall call, std::string_view) { return call == fault.call ? fault.error : 0; });
        EXPECT_EQ(WriteProfileEntry(u"S", u"k", u"2", Path()).error, fault.error);
        EXPECT_EQ(Stored(), old);
        // The exact list of names also catches a temporary file left beside p.ini.
        EXPECT_EQ(dir_.Names(), std::vector<std::string>{"p.ini"});
    }
}

// A file that exists but cannot be read must not be taken for a missing one: a new file built from
// nothing would hold k=2 and lose more=2.
TEST_F(ProfileTest, UnreadableFileIsNeverReplaced) {
    const std::string old = "[S]\r\nk=1\r\nmore=2\r\n";
    Store(old);
    ScopedFaultHook hook(
        [](FsCall call, std::string_view) { return call == FsCall::OpenRead ? EACCES : 0; });
    EXPECT_EQ(WriteProfileEntry(u"S", u"k", u"2", Path()).error, EACCES);
    EXPECT_EQ(Stored(), old);
}

}  // namespace
}  // namespace rivenor::platform
