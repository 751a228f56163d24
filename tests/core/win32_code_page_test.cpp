// The files the program writes, byte for byte in the ANSI code page: Shift_JIS (932) on
// the Japanese systems the program is made for, and Western (1252) to show that
// characters a code page lacks become its replacement character, never a look-alike.
// Other code pages skip.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "common/code_page.h"
#include "name_list_writer_fixture.h"
#include "platform/profile.h"
#include "platform/win32/win32_api.h"
#include "rename_test_fixture.h"
#include "settings/settings.h"

namespace rivenor::testing {
namespace {

using namespace std::string_literals;

bool AnsiCodePageIs(UINT codePage) { return GetACP() == codePage; }

#define SKIP_UNLESS_932_OR_1252()                                                     \
    if (!AnsiCodePageIs(932) && !AnsiCodePageIs(1252)) {                              \
        GTEST_SKIP() << "ANSI code page " << GetACP() << " has no expectations here"; \
    }

// scripts/test.d/wine.sh names the code page each run is meant to have, so that a run
// meant for 932 cannot quietly fall back to 1252 and skip its checks.
TEST(Win32CodePage, IsTheOneTheRunAsksFor) {
    const char* expected = std::getenv("RIVENOR_EXPECTED_ACP");
    if (expected == nullptr) GTEST_SKIP() << "no code page asked for";
    EXPECT_EQ(std::to_string(GetACP()), expected);
}

TEST(Win32CodePage, ConversionHasNoBestFitAndRoundTrips) {
    SKIP_UNLESS_932_OR_1252();
    // Neither code page has "Ā"; a best fit would make it "A", and "：" a ":".
    EXPECT_EQ(ToSystemCodePage(u"表ソ：Āé→a"), AnsiCodePageIs(932)
                                                   ? "\x95\x5C\x83\x5C\x81\x46??\x81\xA8"
                                                     "a"s
                                                   : "????\xE9?a"s);
    EXPECT_EQ(FromSystemCodePage(ToSystemCodePage(u"表ソ→a")),
              AnsiCodePageIs(932) ? u"表ソ→a" : u"???a");
    EXPECT_EQ(ToSystemCodePage(u"a\xDC80"
                               "b"),
              "a?b");  // a lone surrogate has no character
}

class Win32RenameLog : public RenameTest {};

// A name the code page cannot hold is renamed as it is on disk; the log, which can only
// hold the code page, shows the replacement character in its place.
TEST_F(Win32RenameLog, IsWrittenInTheAnsiCodePage) {
    SKIP_UNLESS_932_OR_1252();
    dir.Create({"a.txt"});
    CreateNamed(dir, u"Ā.txt");
    RenameOptions options = Options(1);
    options.TargetText = u"新_";
    options.WriteLog = true;
    options.FileEntries = Selected({u"a.txt", u"Ā.txt"});
    ASSERT_EQ(Run(options), RunStatus::Done);

    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Rivenor.log", "新_a.txt", "新_Ā.txt"}));
    const std::string folder = FolderUtf8();  // ASCII: the temporary folder of the prefix
    const std::string expected =
        AnsiCodePageIs(932)
            ? "\x8e\xc0\x8ds\x93\xfa\x8e\x9e\x81\x46"
              "2024/03/01 09:05\r\n\r\n" +
                  folder + "a.txt \x81\xa8 " + folder + "\x90V_a.txt\r\n" + folder +
                  "?.txt \x81\xa8 " + folder +
                  "\x90V_?.txt\r\n\r\n2\x8c\x8f\x82\xcc\x83t\x83@\x83\x43\x83\x8b\x82\xf0"
                  "\x95\xcf\x8a\xb7\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\r\n"
            : "?????2024/03/01 09:05\r\n\r\n" + folder + "a.txt ? " + folder + "?_a.txt\r\n" +
                  folder + "?.txt ? " + folder + "?_?.txt\r\n\r\n2??????????????\r\n";
    EXPECT_EQ(ReadLog(), expected);
}

// "é" is in 1252 but not in 932, "𠮷" (a surrogate pair) in neither: the log and the list
// are still written, and the run's last message says how many names are not exact.
TEST_F(Win32RenameLog, NamesTheCodePageCannotHoldAreCountedInTheLastMessage) {
    SKIP_UNLESS_932_OR_1252();
    dir.Create({"a.txt"});
    CreateNamed(dir, u"café.txt");
    CreateNamed(dir, u"𠮷野家.txt");
    RenameOptions options = Options(1);
    options.TargetText = u"x_";
    options.WriteLog = true;
    ASSERT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"Rivenor.log", "x_a.txt", "x_café.txt", "x_𠮷野家.txt"}));
    const std::u16string unheld = AnsiCodePageIs(932) ? u"2" : u"1";
    const std::u16string& text = host.LastMessage().text;
    EXPECT_TRUE(text.ends_with(u"」に出力されました。\r\n\r\n" + unheld +
                               u"件の名前は、この文字コードで表せない文字を含むため、"
                               u"正確には出力出来ませんでした。"))
        << EncodeUtf8Escaped(text);
    EXPECT_EQ(host.LastMessage().icon, MessageIcon::Warning);
    EXPECT_NE(ReadLog().find("x_?"), std::string::npos);
}

class Win32NameList : public NameListWriterTest {};

TEST_F(Win32NameList, NamesTheCodePageCannotHoldAreCountedInTheLastMessage) {
    SKIP_UNLESS_932_OR_1252();
    dir.Create({"a.txt"});
    CreateNamed(dir, u"café.txt");
    CreateNamed(dir, u"𠮷野家.txt");
    ASSERT_EQ(Run(Request(1, 0, 0)), RunStatus::Done);
    const std::u16string unheld = AnsiCodePageIs(932) ? u"2" : u"1";
    EXPECT_EQ(
        host.script.LastMessage().text,
        u"正常に出力されました。\r\n\r\n" + unheld +
            u"件の名前は、この文字コードで表せない文字を含むため、正確には出力出来ませんでした。");
    EXPECT_EQ(host.script.LastMessage().icon, MessageIcon::Warning);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    ASSERT_EQ(lines.size(), 4u + 3u);  // the lines are still written
}

class Win32Settings : public ::testing::Test {
protected:
    std::u16string Path() const { return dir.Path("Rivenor.ini"); }
    TempFolder dir;
};

// Day-of-week names are what the history holds; "ソ" and "表" end in the byte of "\",
// which a byte-wise parser could take for a separator.
TEST_F(Win32Settings, FileIsWrittenAndReadBackInTheAnsiCodePage) {
    SKIP_UNLESS_932_OR_1252();
    const Settings atLoad = LoadSettings(Path());
    Settings current = atLoad;
    current.CreationHistory = {
        AnsiCodePageIs(932) ? u"2024/03/01 (金) 9:05:00" : u"2024/03/01 (Fr) 9:05:00", u"", u"",
        u""};
    current.WriteHistory = {AnsiCodePageIs(932) ? u"ソ表 [x]" : u"é [x]", u"", u"", u""};
    ASSERT_TRUE(SaveSettings(Path(), atLoad, current).ok());
    const std::string history = AnsiCodePageIs(932)
                                    ? "C_RecentFile1=2024/03/01 (\x8b\xe0) 9:05:00\r\n"s
                                    : "C_RecentFile1=2024/03/01 (Fr) 9:05:00\r\n"s;
    const std::string write = AnsiCodePageIs(932) ? "W_RecentFile1=\x83\x5C\x95\x5C [x]\r\n"s
                                                  : "W_RecentFile1=\xE9 [x]\r\n"s;
    EXPECT_EQ(dir.ReadFile("Rivenor.ini"),
              "[MainForm]\r\n" + history +
                  "C_RecentFile2=\r\nC_RecentFile3=\r\nC_RecentFile4=\r\n" + write +
                  "W_RecentFile2=\r\nW_RecentFile3=\r\nW_RecentFile4=\r\n");
    EXPECT_EQ(LoadSettings(Path()), current);
}

TEST_F(Win32Settings, MissingFoldersAreMadeOnlyWhenSomethingIsWritten) {
    const std::u16string path = dir.Path("new/sub/Rivenor.ini");
    const Settings atLoad = LoadSettings(path);
    ASSERT_TRUE(SaveSettings(path, atLoad, atLoad).ok());
    EXPECT_FALSE(dir.Exists("new"));
    Settings current = atLoad;
    current.Log_Output = 0;
    ASSERT_TRUE(SaveSettings(path, atLoad, current).ok());
    EXPECT_EQ(dir.ReadFile("new/sub/Rivenor.ini"), "[MainForm]\r\nLog_Output=0\r\n");
}

// A value longer than the 255 bytes a read returns is cut before a double-byte
// character, never inside it.
TEST_F(Win32Settings, LongValuesAreCutBetweenCharacters) {
    if (!AnsiCodePageIs(932)) GTEST_SKIP() << "needs a double-byte code page";
    dir.WriteFile("Rivenor.ini", "[MainForm]\r\nC_RecentFile1=" + std::string(254, 'a') +
                                     "\x8b\xe0\r\nC_RecentFile2=" + std::string(253, 'a') +
                                     "\x8b\xe0\r\n");
    std::array<char, 256> buffer{};
    EXPECT_EQ(platform::ReadProfileString(u"MainForm", u"C_RecentFile1", u"", buffer, Path()),
              254u);
    EXPECT_EQ(platform::ReadProfileString(u"MainForm", u"C_RecentFile2", u"", buffer, Path()),
              255u);
    EXPECT_EQ(std::string(buffer.data()), std::string(253, 'a') + "\x8b\xe0");
    const Settings loaded = LoadSettings(Path());
    EXPECT_EQ(loaded.CreationHistory[0], std::u16string(254, u'a'));
    EXPECT_EQ(loaded.CreationHistory[1], std::u16string(253, u'a') + u"金");
}

}  // namespace
}  // namespace rivenor::testing
