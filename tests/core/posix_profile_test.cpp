// Profile files where the system code page is UTF-8 and settings files may be links.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/profile.h"
#include "profile_test_fixture.h"

namespace rivenor::platform {
namespace {

TEST_F(ProfileTest, NamesMatchIgnoringCaseBeyondAscii) {
    // Umlauts, Cyrillic, Greek and fullwidth letters: folding only A to Z would miss each of these
    // sections.
    Store("[Ärger]\r\nÖl=x\r\n[ДАННЫЕ]\r\nΣ=y\r\n[ＡＢ]\r\nk=z\r\n");
    EXPECT_EQ(Read(u"äRGER", u"öL"), "x");
    EXPECT_EQ(Read(u"данные", u"σ"), "y");
    EXPECT_EQ(Read(u"ａｂ", u"K"), "z");
}

TEST_F(ProfileTest, BufferNeverCutsAUtf8CharacterInHalf) {
    // The cases show room for 255 bytes of value. 254 + 3 bytes drops the whole last character,
    // 253 + 2 fits exactly, and 252 + 4 falls back to 252. With invalid bytes, 254 + 2 keeps one
    // of them.
    const std::string a254(254, 'a');
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {a254 + "\xE3\x81\x82", a254},  // a three-byte character at the cut
        {a254 + "\xC3\xA4", a254},      // a two-byte one
        {std::string(253, 'a') + "\xC3\xA4", std::string(253, 'a') + "\xC3\xA4"},
        {std::string(252, 'a') + "\xF0\x9F\x98\x80", std::string(252, 'a')},
        {a254 + "\xFF\xFE", a254 + "\xFF"},  // bytes that are no UTF-8 count one by one
        {a254 + "\x81\x82", a254 + "\x81"},
    };
    for (const auto& c : cases) {
        Store("[A]\r\nk=" + c.value + "\r\n");
        EXPECT_EQ(Read(u"A", u"k", u""), c.expected) << c.value.size();
    }
}

TEST_F(ProfileTest, WritesUtf8WithCrLf) {
    ASSERT_TRUE(WriteProfileEntry(u"Раздел", u"Ключ", u"2024/01/02 (火) 3:04:05", Path()).ok());
    // The whole file is compared, so a byte order mark at its start would fail here too.
    EXPECT_EQ(Stored(), "[Раздел]\r\nКлюч=2024/01/02 (火) 3:04:05\r\n");
    EXPECT_EQ(Read(u"раздел", u"КЛЮЧ"), "2024/01/02 (火) 3:04:05");
}

// A key "k=" would be stored as "k==v" and read back as key k with the value "=v"; a line break in
// a value would start a new line in the file.
TEST_F(ProfileTest, RefusalsCarryEinval) {
    EXPECT_EQ(WriteProfileEntry(u"S", u"k=", u"v", Path()).error, EINVAL);
    EXPECT_EQ(WriteProfileEntry(u"S", u"k", u"a\nb", Path()).error, EINVAL);
}

TEST_F(ProfileTest, LinkedFileStaysALinkAndItsFileIsWritten) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        // Relative targets are resolved from the folder that holds the link, not from the working
        // directory.
        std::function<void()> make;
        const char* before;  // of real/p.ini; null: not there
    } cases[] = {
        {"link to a file", [&] { fs::create_symlink("real/p.ini", dir_.path() / "p.ini"); },
         "[S]\r\nk=1\r\n"},
        {"link to a link",
         [&] {
             fs::create_symlink("real/p.ini", dir_.path() / "mid.ini");
             fs::create_symlink("mid.ini", dir_.path() / "p.ini");
         },
         "[S]\r\nk=1\r\n"},
        {"absolute link to a file not made yet",
         [&] { fs::create_symlink(dir_.path() / "real/p.ini", dir_.path() / "p.ini"); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link itself, not what it points to, and accepts names that do not
        // exist, so every case starts clean.
        for (const char* name : {"p.ini", "mid.ini", "real"}) fs::remove_all(dir_.path() / name);
        // The folder is needed even when the file is not there yet, since the write has to create
        // the file inside it.
        dir_.Create({"real/"});
        if (c.before) dir_.WriteFile("real/p.ini", c.before);
        c.make();
        ASSERT_TRUE(WriteProfileEntry(u"S", u"k", u"2", Path()).ok());
        // Renaming a new file over p.ini would put a regular file in place of the link and leave
        // real/p.ini with its old text.
        EXPECT_TRUE(fs::is_symlink(dir_.path() / "p.ini"));
        EXPECT_EQ(dir_.ReadFile("real/p.ini"), "[S]\r\nk=2\r\n");
        EXPECT_EQ(dir_.Names("real"), std::vector<std::string>{"p.ini"});
    }
}

TEST_F(ProfileTest, ALinkLoopIsRefusedAndKept) {
    // p.ini and q.ini point at each other, so there is no final file to write to.
    std::filesystem::create_symlink("q.ini", dir_.path() / "p.ini");
    std::filesystem::create_symlink("p.ini", dir_.path() / "q.ini");
    EXPECT_EQ(WriteProfileEntry(u"S", u"k", u"2", Path()).error, ELOOP);
    // is_symlink looks at the link without following it, so it works on a loop as well.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "p.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "q.ini"));
}

}  // namespace
}  // namespace rivenor::platform
