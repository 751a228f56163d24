// Names made of Shift_JIS bytes (a zip from Windows unpacked without its code page) renamed
// to their UTF-8 form; the bytes are made with the code page's own converter.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <map>
#include <memory>

#include "platform/char_forms.h"
#include "rename/rename_plan.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using O = RenameOutcome;

// `utf8` in code page 932, as Windows writes it.
std::string ShiftJis(const std::string& utf8) {
    const std::u16string text = DecodeUtf8Escaped(utf8);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open("windows-31j", &status), &ucnv_close);
    std::string bytes(text.size() * 2 + 1, '\0');
    const int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        text.data(), static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

class ShiftJisRepairTest : public RenameTest {};

TEST_F(ShiftJisRepairTest, RepairsShiftJisNamesAndLeavesOrCountsTheOthers) {
    const std::string nihon = ShiftJis("\u65E5\u672C.txt");
    // 表 ends in 0x5C, the byte of a backslash; ① and ㈱ are Windows' own extensions.
    const std::string table = ShiftJis("\u8868\u793A_\u2460\u3231.csv");
    const std::string kana = ShiftJis("\uFF76\uFF9E\uFF72\uFF84\uFF9E.pdf");
    ASSERT_EQ(nihon, "\x93\xfa\x96\x7b.txt");
    ASSERT_EQ(table.substr(0, 2), "\x95\x5c");
    const std::string neither = "\x81\x20x.txt";  // a lead byte without its trail
    const std::string utf8 = "\u65E5\u672C\u8A9E.txt";
    // Valid UTF-8 that is also valid Shift_JIS: what it says in UTF-8, it stays.
    const std::string both = "\xE3\x81\x82.txt";
    dir.Create({nihon, table, kana, neither, utf8, both});
    const auto before = dir.Snapshot();
    const std::vector<std::string> namesBefore = dir.Names();

    const std::map<std::string, std::pair<std::string, O>> expected = {
        {nihon, {"\u65E5\u672C.txt", O::Renamed}},
        {table, {"\u8868\u793A_\u2460\u3231.csv", O::Renamed}},
        {kana, {"\uFF76\uFF9E\uFF72\uFF84\uFF9E.pdf", O::Renamed}},
        {neither, {neither, O::Undecodable}},
        {utf8, {utf8, O::Unchanged}},
        {both, {both, O::Unchanged}},
    };
    RenameOptions options = Options(0);
    options.Rule = RenameRule::Convert;
    options.Conversion = CharForm::ShiftJisRepair;
    RenameReport predicted;
    ASSERT_EQ(PreviewRename(options, host, predicted), RunStatus::Done);
    EXPECT_EQ(dir.Names(), namesBefore);
    ASSERT_EQ(predicted.Targets.size(), expected.size());
    for (const auto& t : predicted.Targets) {
        const std::string old = EncodeUtf8Escaped(t.OldName);
        ASSERT_TRUE(expected.count(old)) << old;
        EXPECT_EQ(EncodeUtf8Escaped(t.NewName), expected.at(old).first) << old;
        EXPECT_EQ(t.Outcome, expected.at(old).second) << old;
    }
    EXPECT_EQ(predicted.Counts, (RenameCounts{3, 1}));
    EXPECT_EQ(OutcomeText(O::Undecodable), u"Shift_JISとして読めない");

    RenameReport real;
    host = {};
    ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done);
    EXPECT_EQ(real, predicted);
    EXPECT_EQ(dir.ReadFile("\u65E5\u672C.txt"), nihon);  // the same file
    EXPECT_TRUE(dir.Exists(neither));

    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), namesBefore);
    EXPECT_EQ(dir.Snapshot(), before);
}

TEST(ShiftJisConversionTest, ReadsTheBytesOfTheWholeName) {
    std::u16string out;
    // ASCII around the bytes belongs to the name as well.
    EXPECT_EQ(platform::ConvertCharForms(platform::CharConversion::ShiftJisRepair,
                                         DecodeUtf8Escaped("a\x82\xa0z"), out),
              platform::ConversionResult::Changed);
    EXPECT_EQ(out, u"a\u3042z");
    EXPECT_EQ(platform::ConvertCharForms(platform::CharConversion::ShiftJisRepair, u"plain", out),
              platform::ConversionResult::Unchanged);
    EXPECT_EQ(out, u"plain");
}

}  // namespace
}  // namespace rivenor::testing
