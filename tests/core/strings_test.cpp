/*
 * Pins down the text helpers against literal inputs: cutting and trimming, number formats, width
 * and case folding, UTF-8 decoding, and the escaping of names for display. Several tests walk a
 * table of inputs and expected results, and none shares state with another, so their order does
 * not matter. Two rules matter most to callers: bytes that are not valid UTF-8 survive decoding
 * and encoding, and what VisibleText does with a backslash depends on the platform's path
 * separator.
 */
#include "common/strings.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace rivenor {
namespace {

TEST(Strings, CutAtNulAndTrim) {
    // The explicit length 7 keeps the NUL inside the string; built from the bare literal, the text
    // would already end at abc and nothing would be left to cut.
    EXPECT_EQ(CutAtNul(std::u16string(u"abc\0def", 7)), u"abc");
    EXPECT_EQ(CutAtNul(u"abc"), u"abc");
    EXPECT_EQ(TrimSpaces(u"  txt \u3000 "), u"txt \u3000");  // only ordinary spaces go
    EXPECT_EQ(TrimSpaces(u"   "), u"");
    EXPECT_EQ(TrimLeadingSpaces(u"  a b "), u"a b ");
}

TEST(Strings, NumberFormats) {
    struct Case {
        std::int64_t value;
        const char16_t* grouped;
    } cases[] = {{0, u"0"},          {999, u"999"},
                 {1000, u"1,000"},   {1001001, u"1,001,001"},
                 {-1234, u"-1,234"}, {2147483647, u"2,147,483,647"}};
    for (const auto& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.grouped) << c.value;
    // The width is a minimum: 1000 keeps its four digits at width 3, and width 0 still prints 5.
    EXPECT_EQ(FormatZeroPadded(7, 3), u"007");
    EXPECT_EQ(FormatZeroPadded(1000, 3), u"1000");
    EXPECT_EQ(FormatZeroPadded(5, 0), u"5");
}

TEST(Strings, LeadingNumber) {
    EXPECT_EQ(LeadingNumber(u"12abc"), 12);
    EXPECT_EQ(LeadingNumber(u" 7"), 7);
    EXPECT_EQ(LeadingNumber(u"x1"), 0);
    // A number past the 32-bit range stops at its upper end, 2147483647, instead of wrapping.
    EXPECT_EQ(LeadingNumber(u"99999999999999999999"), 2147483647);
}

TEST(Strings, HalfWidth) {
    EXPECT_EQ(ToHalfWidth(u'\u3000'), u' ');
    EXPECT_EQ(ToHalfWidth(u'Ａ'), u'A');
    EXPECT_EQ(ToHalfWidth(u'～'), u'~');
    EXPECT_EQ(ToHalfWidth(u'あ'), u'あ');
}

TEST(Strings, Utf8RoundTripKeepsUndecodableBytes) {
    // Beside valid text the samples hold a stray byte, an overlong form, an encoded surrogate and
    // a sequence cut short. None of these four is valid UTF-8, yet they must come back byte for
    // byte.
    const std::string samples[] = {
        "plain",         "\xE6\x97\xA5\xE6\x9C\xAC", "bad\xFFname", "\xC0\xAF", "\xED\xA0\x80",
        "trunc\xE6\x97", "\xF0\x9F\x98\x80"};
    for (const auto& bytes : samples) {
        EXPECT_EQ(EncodeUtf8Escaped(DecodeUtf8Escaped(bytes)), bytes);
    }
    // An undecodable byte becomes U+DC00 plus its value, so FF gives U+DCFF and FE a different
    // unit. The strict encoder does not turn that unit back into the byte but writes U+FFFD, the
    // bytes EF BF BD.
    EXPECT_EQ(DecodeUtf8Escaped("a\xFF"), u"a\xDCFF");
    EXPECT_NE(DecodeUtf8Escaped("x\xFE"), DecodeUtf8Escaped("x\xFF"));
    EXPECT_EQ(EncodeUtf8Strict(u"a\xDCFF"), "a\xEF\xBF\xBD");
}

TEST(Strings, VisibleTextShowsWhatWouldHideOrReorderAName) {
    struct Case {
        std::u16string text, shown;
    } cases[] = {
        {u"a\nb\r\t", u"a\\nb\\r\\t"},
        {u"bell\x07\x7F\x85", u"bell\\x07\\x7F\\u0085"},
        {u"evil\u202Etxt.exe", u"evil\\u202Etxt.exe"},
        {u"\u202A\u202B\u202C\u202D", u"\\u202A\\u202B\\u202C\\u202D"},
        {u"\u2066x\u2067\u2068\u2069", u"\\u2066x\\u2067\\u2068\\u2069"},
        {u"\u200E\u200F\u061C", u"\\u200E\\u200F\\u061C"},
        {u"caf\xDCE9 \xD800", u"caf\\xE9 \\uD800"},
        // Ordinary right-to-left letters, joiners and CJK stay as they are.
        {u"\u05D0\u0627 \u200D \u5199\u771F\U0001F600",
         u"\u05D0\u0627 \u200D \u5199\u771F\U0001F600"},
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown);
}

TEST(Strings, VisibleTextReadsOneWayOnly) {
    // A newline and a real backslash followed by n must not look alike. Windows names hold
    // no backslash: there it stays what it is, the path separator.
    const bool namesHoldBackslashes = platform::PathSeparator() == u'/';
    struct Case {
        std::u16string text, posix, windows;
    } cases[] = {
        {u"a\nb.txt", u"a\\nb.txt", u"a\\nb.txt"},
        {u"a\\nb.txt", u"a\\\\nb.txt", u"a\\nb.txt"},
        {u"\\xFF \xDCFF", u"\\\\xFF \\xFF", u"\\xFF \\xFF"},
        {u"\\u202E\u202E", u"\\\\u202E\\u202E", u"\\u202E\\u202E"},
        {u"\\", u"\\\\", u"\\"},
        {u"/home/u/back\\slash.txt", u"/home/u/back\\\\slash.txt", u"/home/u/back\\slash.txt"},
        {u"C:\\work\\a.txt", u"C:\\\\work\\\\a.txt", u"C:\\work\\a.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VisibleText(c.text), namesHoldBackslashes ? c.posix : c.windows)
            << EncodeUtf8Strict(c.text);
    }
}

TEST(Strings, CaseFolding) {
    EXPECT_TRUE(EndsWithIgnoringCase(u"a.TAR.GZ", u".tar.gz"));
    EXPECT_TRUE(EqualsIgnoringCase(u"ÉTÉ", u"été"));
    EXPECT_TRUE(EqualsIgnoringCase(u"ＡＢ", u"ａｂ"));
    EXPECT_FALSE(EqualsIgnoringCase(u"a", u"b"));
}

TEST(Strings, ReplaceAllIsLeftToRightWithoutOverlap) {
    EXPECT_EQ(ReplaceAll(u"aaaa", u"aa", u"b"), u"bb");
    // The first two letters are taken as one match and the third is left over, giving b and then
    // a.
    EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
}

}  // namespace
}  // namespace rivenor
