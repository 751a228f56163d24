// The new-name rules and the temporary names, as pure functions over tables of names.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/characters.h"
#include "platform/file_system.h"
#include "rename/new_names.h"
#include "rename/renames.h"
#include "support/platform_fixtures.h"

namespace rivenor {
namespace {

using Name = std::optional<std::u16string>;
// Compares equal to an empty Name, so a table row can put it beside string literals. It means the
// rule yields no new name, which differs from yielding an empty one.
constexpr std::nullopt_t kKeeps = std::nullopt;

// The tables give a choice as the index of its option button, as the window reads it.
NamePart Scope(int index) { return index == 1 ? NamePart::Extension : NamePart::Base; }
// Index 1 selects the end and anything else the front, so a mistyped index in a table goes
// unnoticed. Scope and Side fall back to index 0 in the same way.
AddAt Position(int index) { return index == 1 ? AddAt::End : AddAt::Front; }
PartSide Side(int index) { return index == 1 ? PartSide::After : PartSide::Before; }

// The extension keeps its dot, so base and extension joined give the name back. In "..a" the last
// dot is at index 1, which leaves "." as the base, while the only dot of ".profile" is at index 0
// and splits nothing off.
TEST(SplitName, SplitsAtTheLastDotUnlessItIsTheFirstCharacter) {
    struct Case {
        std::u16string name, base, ext;
    } cases[] = {
        {u"report.txt", u"report", u".txt"},
        {u"archive.tar.gz", u"archive.tar", u".gz"},
        {u"notes.", u"notes", u"."},
        {u"readme", u"readme", u""},
        {u".profile", u".profile", u""},
        {u"..a", u".", u".a"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitName(c.name), (NameParts{c.base, c.ext})) << EncodeUtf8Strict(c.name);
    }
}

// Matches are taken from left to right without overlapping: "aaa" with "aa" to "b" uses the first
// two characters and leaves the third, giving "ba". The part outside the scope stays as it is, so
// "data.a" keeps its extension. Without a match the result is kKeeps and not a copy of the old
// name.
TEST(ReplaceRule, ReplacesInTheChosenPartOnly) {
    struct Case {
        std::u16string name;
        std::int16_t scope;
        std::u16string find, replacement;
        Name expected;
    } cases[] = {
        {u"banana.txt", 0, u"a", u"x", u"bxnxnx.txt"},
        {u"data.a", 0, u"a", u"x", u"dxtx.a"},
        {u"a.a", 0, u"b", u"x", kKeeps},
        {u"memo.txt", 1, u"txt", u"log", u"memo.log"},
        {u"memo", 1, u"txt", u"log", kKeeps},
        {u"a.txt", 1, u"t", u"T", u"a.TxT"},
        {u"a.txt", 1, u".", u"_", u"a_txt"},  // the extension's dot can be matched
        {u"aaaa.txt", 0, u"aa", u"b", u"bb.txt"},
        {u"aaa.txt", 0, u"aa", u"b", u"ba.txt"},
        {u"abc.txt", 0, u"A", u"x", kKeeps},   // case-sensitive
        {u"ａbc.txt", 0, u"a", u"x", kKeeps},  // no width folding
        {u"xa.txt", 0, u"x", u"", u"a.txt"},
        {u".profile", 0, u"pro", u"", u".file"},
        {u"caf\xDCE9.txt", 0, u"caf", u"CAF", u"CAF\xDCE9.txt"},  // an undecodable byte stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplacedName(c.name, Scope(c.scope), c.find, c.replacement), c.expected)
            << EncodeUtf8Strict(c.name) << " scope " << c.scope;
    }
}

// Position 1 inserts between the two parts that SplitName gives: "a.tar.gz" becomes "a.tar" + "1"
// + ".gz". A name without an extension gets the text at its very end. The leading space of "
// xa.txt" survives here; refusing such input is left to the checks of the run.
TEST(AddRule, AddsInFrontOrBeforeTheExtension) {
    struct Case {
        std::u16string name;
        std::int16_t position;
        std::u16string text, expected;
    } cases[] = {
        {u"a.txt", 0, u"new_", u"new_a.txt"},   {u"a.txt", 1, u"_new", u"a_new.txt"},
        {u"readme", 1, u"_new", u"readme_new"}, {u".profile", 1, u"x", u".profilex"},
        {u"a.tar.gz", 1, u"1", u"a.tar1.gz"},   {u"notes.", 1, u"x", u"notesx."},
        {u"a.txt", 0, u" x", u" xa.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddedName(c.name, Position(c.position), c.text), c.expected)
            << EncodeUtf8Strict(c.name);
    }
}

// The number replaces the whole base, and the digit count is a minimum width: 1 with 3 digits is
// "001", while 1000 keeps all four digits. A digit count of 0 pads nothing. The base of ".profile"
// is the whole name, so nothing of it remains in "p07".
TEST(RenumberRule, NumbersKeepEachExtension) {
    struct Case {
        std::u16string name, prefix;
        std::int32_t digits, number;
        std::u16string expected;
    } cases[] = {
        {u"a.jpg", u"img", 3, 1, u"img001.jpg"}, {u"b.png", u"img", 3, 2, u"img002.png"},
        {u"c.jpg", u"img", 0, 3, u"img3.jpg"},   {u"x.jpg", u"img", 3, 1000, u"img1000.jpg"},
        {u"notes.", u"img", 0, 1, u"img1."},     {u"a.txt", u"", 0, 5, u"5.txt"},
        {u".profile", u"p", 2, 7, u"p07"},       {u"readme", u"r", 1, 12, u"r12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberedName(c.name, c.prefix, c.digits, c.number), c.expected)
            << EncodeUtf8Strict(c.name);
    }
}

// The digit count is the largest 32-bit integer; padding to that width would take about 4 GB of
// 16-bit units. Only an upper bound on the length is asserted, so the exact cap may change.
TEST(RenumberRule, AnAbsurdDigitCountStaysBounded) {
    // No file system takes such a name; the rename fails instead of the run running out
    // of memory.
    EXPECT_LT(NumberedName(u"a.txt", u"", 2147483647, 1).size(), 2000u);
}

// The side names the part that is deleted, and the include flag decides whether the delimiter goes
// with it. For "abc_def" and "c_d", deleting before leaves "c_def", or "ef" with the flag set. A
// result equal to the old name is reported as kKeeps, as for "_abc.txt" with nothing in front of
// the delimiter.
TEST(DeleteRule, ByDelimiterKeepsTheChosenSideOfTheFirstOccurrence) {
    struct Case {
        std::u16string name, delimiter;
        std::int16_t side;
        bool include;
        Name expected;
    } cases[] = {
        {u"abc_def.txt", u"_", 0, false, u"_def.txt"},
        {u"abc_def.txt", u"_", 0, true, u"def.txt"},
        {u"abc_def.txt", u"_", 1, false, u"abc_.txt"},
        {u"abc_def.txt", u"_", 1, true, u"abc.txt"},
        {u"abc_def.txt", u"c_d", 0, false, u"c_def.txt"},
        {u"abc_def.txt", u"c_d", 0, true, u"ef.txt"},
        {u"abc_def.txt", u"c_d", 1, false, u"abc_d.txt"},
        {u"abc_def.txt", u"c_d", 1, true, u"ab.txt"},
        {u"a_b_c.txt", u"_", 1, true, u"a.txt"},  // only the first occurrence counts
        {u"abc.t_t", u"_", 1, true, kKeeps},      // never searched in the extension
        {u"x_y.t_t", u"_", 1, true, u"x.t_t"},
        {u"_abc.txt", u"_", 1, true, u".txt"},  // the kept part may be empty
        {u"_abc.txt", u"_", 0, false, kKeeps},  // nothing before: same name
        {u"abc_.txt", u"_", 1, false, kKeeps},
        {u"abc.txt", u"B", 0, true, kKeeps},  // case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeletedByDelimiter(c.name, c.delimiter, Side(c.side), c.include), c.expected)
            << EncodeUtf8Strict(c.name) << " / " << EncodeUtf8Strict(c.delimiter) << " side "
            << c.side << " include " << c.include;
    }
}

// A count is accepted only while it is smaller than the length of the base: 4 of the five
// characters in "abcde" leaves "a", but 5 gives kKeeps and not ".txt". Deletion by delimiter
// differs here, as it may empty the base. The extension is never counted.
TEST(DeleteRule, ByCountLeavesAtLeastOneCharacterOfTheBase) {
    struct Case {
        std::u16string name;
        std::int32_t count;
        std::int16_t side;
        Name expected;
    } cases[] = {
        {u"abcde.txt", 2, 0, u"cde.txt"},
        {u"abcde.txt", 2, 1, u"abc.txt"},
        {u"abcde.txt", 5, 0, kKeeps},
        {u"abcde.txt", 4, 1, u"a.txt"},
        {u"ab.txt", 3, 0, kKeeps},
        {u"ａｂｃ.txt", 1, 0, u"ｂｃ.txt"},  // full width counts one
        {u"readme", 2, 1, u"read"},
        {u"\xDCFF\xDCFEx.txt", 1, 0, u"\xDCFEx.txt"},
        // Characters beyond the 16-bit range count one each and are never cut in half.
        {u"😀abc.txt", 1, 0, u"abc.txt"},
        {u"𠮷野家.txt", 1, 0, u"野家.txt"},
        {u"写真😀.jpg", 1, 1, u"写真.jpg"},
        {u"😀😀.txt", 1, 1, u"😀.txt"},
        {u"😀.txt", 1, 0, kKeeps},  // a single character is the whole base
        {u"a😀b.txt", 2, 1, u"a.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeletedByCount(c.name, c.count, Side(c.side)), c.expected)
            << EncodeUtf8Strict(c.name) << " count " << c.count << " side " << c.side;
    }
}

// Each row runs one input against two expectations. The family emoji is five code points, three
// people and two joiners, so deleting one code point leaves a joiner in front. With "x" after it
// the base is two whole characters, so a count of 2 keeps the name, but it is six code points, of
// which two can go.
TEST(DeleteRule, ByCountTakesWhatTheUserSeesAsOneCharacterWhole) {
    // `whole` with the system's grapheme rules; `byCodePoint` where it has none (Windows
    // without icu.dll, as under Wine).
    struct Case {
        std::u16string name;
        std::int32_t count;
        std::int16_t side;
        Name whole, byCodePoint;
    } cases[] = {
        {u"👨‍👩‍👧 family.jpg", 1, 0, u" family.jpg", u"\u200D👩‍👧 family.jpg"},
        {u"👨‍👩‍👧x.jpg", 2, 0, kKeeps,
         u"👩‍👧x.jpg"},  // two characters: the whole base
        {u"x👨‍👩‍👧.jpg", 1, 1, u"x.jpg", u"x👨‍👩\u200D.jpg"},
        {u"\u30AB\u3099\u30E9\u30B9.txt", 1, 0, u"\u30E9\u30B9.txt", u"\u3099\u30E9\u30B9.txt"},
        {u"\u30AB\u3099\u30AB\u3099.txt", 1, 1, u"\u30AB\u3099.txt", u"\u30AB\u3099\u30AB.txt"},
        {u"\u30AB\u3099.txt", 1, 0, kKeeps, u"\u3099.txt"},
        {u"cafe\u0301.txt", 1, 1, u"caf.txt", u"cafe.txt"},
        {u"\u1100\u1161\u11A8x.txt", 1, 0, u"x.txt", u"\u1161\u11A8x.txt"},  // Hangul jamo
        {u"🇯🇵🇺🇸.png", 1, 0, u"🇺🇸.png", u"\U0001F1F5🇺🇸.png"},
        {u"🇯🇵🇺🇸.png", 1, 1, u"🇯🇵.png", u"🇯🇵\U0001F1FA.png"},
        {u"👍🏽ok.txt", 1, 0, u"ok.txt", u"\U0001F3FDok.txt"},
        {u"❤️love.txt", 1, 0, u"love.txt", u"\uFE0Flove.txt"},
        {u"ab❤️.txt", 2, 1, u"a.txt", u"ab.txt"},
        {u"❤️.txt", 5, 0, kKeeps, kKeeps},  // more than the name holds
        {u"a\r\nb.txt", 2, 0, u"b.txt", u"\nb.txt"},
        // An undecodable byte is a character of its own, and so is a mark after it.
        {u"\xDCFF\u0301a.txt", 1, 0, u"\u0301a.txt", u"\u0301a.txt"},
        {u"\xDCFF\u0301a.txt", 2, 0, u"a.txt", u"a.txt"},
    };
    // Asked once, since the answer picks the expected column for the whole table.
    const bool whole = platform::KnowsWholeCharacters();
    // Linux always has the rules; Wine has no icu.dll, so its run checks the fallback.
    if (platform::PathSeparator() == u'/') {
        EXPECT_TRUE(whole);
    }
    // The table follows whatever the platform reports, so it would still pass if the grapheme
    // rules were lost. Pinning the answer for Linux and for Wine makes such a change visible.
    if (rivenor::testing::RunningUnderWine()) {
        EXPECT_FALSE(whole);
    }
    for (const auto& c : cases) {
        EXPECT_EQ(DeletedByCount(c.name, c.count, Side(c.side)), whole ? c.whole : c.byCodePoint)
            << EncodeUtf8Strict(c.name) << " count " << c.count << " side " << c.side;
    }
}

// The last argument is the number of files already converted, not the number to give: 41 leads to
// 42, padded to "042". Counts and digits arrive as text, and DeleteText holds either the delimiter
// or the count, depending on DeleteBy.
TEST(NewNameByRule, ReadsTheOptionsAsTheWindowGivesThem) {
    RenameOptions options;
    options.Rule = RenameRule::DeletePart;
    options.DeleteText = u"_";
    options.DeleteSide = PartSide::After;
    options.IncludeDelimiter = false;  // the window gives false for a greyed box too
    EXPECT_EQ(NewNameByRule(options, u"ab_c.txt", 0), Name(u"ab_.txt"));
    options.IncludeDelimiter = true;
    EXPECT_EQ(NewNameByRule(options, u"ab_c.txt", 0), Name(u"ab.txt"));
    // The side stays After, so a count of 1 takes the "c" off the end of "ab_c"; the include flag
    // left on from above has no effect on it.
    options.DeleteBy = DeleteMeasure::Count;
    options.DeleteText = u"1";
    EXPECT_EQ(NewNameByRule(options, u"ab_c.txt", 0), Name(u"ab_.txt"));

    options = {};
    options.Rule = RenameRule::Renumber;
    options.TargetText = u"img";
    options.DigitsText = u"3";
    EXPECT_EQ(NewNameByRule(options, u"x.jpg", 41), Name(u"img042.jpg"));  // from the count
    // Reversing has no result for a single name, so the rule yields nothing even with the renumber
    // texts still set.
    options.Rule = RenameRule::Reverse;
    EXPECT_EQ(NewNameByRule(options, u"x.jpg", 0), kKeeps);
}

// The expected count is 1 plus the leading tildes of all targets added up: "~~a" and "~b" give 1 +
// 2 + 1 = 4. Tildes further inside a name, as in "a~", add nothing. A temporary name thus starts
// with more tildes than any target and cannot equal one of them.
TEST(TemporaryNames, TildesOutnumberEveryLeadingRunOfTildes) {
    struct Case {
        std::vector<std::u16string> targets;
        std::int32_t tildes;
        std::vector<std::u16string> temporary;
    } cases[] = {
        {{u"a.txt", u"b.txt", u"c.txt"}, 1, {u"~1", u"~2", u"~3"}},
        {{u"a.txt", u"b.txt", u"~x.txt"}, 2, {u"~~1", u"~~2", u"~~3"}},
        {{u"~~a", u"~b"}, 4, {u"~~~~1", u"~~~~2"}},  // the count is never reset
        {{u"~"}, 2, {u"~~1"}},
        {{u"a~", u"~~~"}, 4, {u"~~~~1", u"~~~~2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TemporaryTildeCount(c.targets), c.tildes);
        EXPECT_EQ(TemporaryNamesFor(c.targets), c.temporary);
    }

    // The numbers are padded to the width of the target count, two digits for 12, whereas the
    // three-name rows above need only one. Equal targets still get distinct temporary names.
    std::vector<std::u16string> twelve(12, u"f");
    const auto names = TemporaryNamesFor(twelve);
    EXPECT_EQ(names.front(), u"~01");
    EXPECT_EQ(names[8], u"~09");
    EXPECT_EQ(names.back(), u"~12");
}

TEST(PlainName, RefusesNamesThatLeaveTheFolder) {
    // The last entry needs its explicit length, because a plain literal would end at the embedded
    // null and be tested as "a".
    const std::vector<std::u16string> refused = {u"",    u".",    u"..",
                                                 u"a/b", u"../x", std::u16string(u"a\0b", 3)};
    for (const auto& name : refused) {
        EXPECT_FALSE(IsPlainName(name)) << EncodeUtf8Strict(name);
    }
    // Only the exact names "." and ".." are special, so "..." passes. Temporary names such as "~1"
    // and names holding an undecodable byte must pass too, or such files could not be renamed.
    for (const std::u16string_view name : {u"a", u"...", u".a", u" a", u"~1", u"\xDCFF"}) {
        EXPECT_TRUE(IsPlainName(name)) << EncodeUtf8Strict(name);
    }
}

}  // namespace
}  // namespace rivenor
