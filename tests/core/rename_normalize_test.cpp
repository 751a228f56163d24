// Names made NFC: the platform's normalization, and the run that applies it through the
// planner, with the preview predicting it and the undo taking it back byte for byte.

#include <gtest/gtest.h>

#include <map>

#include "platform/normalization.h"
#include "rename/rename_plan.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using O = RenameOutcome;

// Checks the platform's NFC functions on plain strings first, then drives the normalizing rule
// through preview, run and undo on real folders. In the folder cases one set of options feeds both
// the preview and the run: the preview's report is held against a table, the run must return an
// equal report, and the undo must bring back the first snapshot. The last tests cover the
// messages, including the hint shown when rule 0 finds nothing but another composition of the
// characters would match. The fixture's `host` collects messages across calls, so table cases
// clear it before they start.
TEST(NormalizationTest, ComposesValidRunsAndKeepsUndecodableUnitsInPlace) {
    // Where an e follows \xDC80 the literal is cut in two: a hex escape takes in every hex digit
    // after it, so the e would become part of the number.
    const struct {
        const char* what;
        std::u16string text, expected;
        // This is not the same as text != expected. U+212B, U+0958 and U+1D15E all change under
        // NFC, yet they are single characters with nothing written apart to join, so the flag
        // stays false.
        bool decomposed;  // characters written apart that NFC joins: the NFD look-alike
    } cases[] = {
        {"empty", u"", u"", false},
        {"ASCII", u"read me.txt", u"read me.txt", false},
        {"already NFC", u"\u30AC\u30A4\u30C9", u"\u30AC\u30A4\u30C9", false},
        {"dakuten", u"\u30AB\u3099\u30A4\u30C8\u3099", u"\u30AC\u30A4\u30C9", true},
        {"handakuten", u"\u30CF\u309A\u30F3", u"\u30D1\u30F3", true},
        {"hiragana dakuten", u"\u304B\u3099", u"\u304C", true},
        {"combining accents", u"Cafe\u0301 A\u030A", u"Caf\u00E9 \u00C5", true},
        {"two marks in canonical order", u"a\u0323\u0302", u"\u1EAD", true},
        {"Hangul jamo", u"\u1112\u1161\u11AB\u1100\u1173\u11AF", u"\uD55C\uAE00", true},
        {"a singleton", u"\u212B", u"\u00C5", false},
        {"an excluded composition grows", u"\u0958", u"\u0915\u093C", false},
        {"a pair that decomposes", u"\U0001D15E", u"\U0001D157\U0001D165", false},
        {"undecodable units between runs",
         u"\xDCFF\u30AB\u3099\xDC80"
         u"e\u0301",
         u"\xDCFF\u30AC\xDC80\u00E9", true},
        {"no mark joins across an undecodable unit", u"\u30AB\xDC80\u3099", u"\u30AB\xDC80\u3099",
         false},
        {"an unpaired high surrogate", u"e\xD800\u0301", u"e\xD800\u0301", false},
    };
    for (const auto& c : cases) {
        // An undecodable unit ends one run and starts the next. DCFF 30AB 3099 DC80 0065 0301
        // therefore goes from six units to four, DCFF 30AC DC80 00E9, while 30AB DC80 3099 keeps
        // its mark unjoined.
        EXPECT_EQ(platform::NormalizedNfc(c.text), c.expected) << c.what;
        EXPECT_EQ(platform::HasDecomposedCharacters(c.text), c.decomposed) << c.what;
    }
}

class NormalizeTest : public RenameTest {};

// A target that fails still carries the name it wanted: U+212B.txt is expected as U+00C5.txt with
// TakenByRenamed, although the file keeps its old name.
struct Expected {
    std::string newName;
    O outcome;
};

TEST_F(NormalizeTest, PreviewRunAndUndoAgreeCaseByCase) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::map<std::string, Expected> targets;  // by old name
        // Converted first, then failed. Unchanged targets count in neither, so the mixed case,
        // with one rename and two names already in NFC, gives {1, 0}.
        RenameCounts counts;
    };
    // The last two cases differ in who holds the wanted name: a target that has just been renamed
    // to it, or a target that bears it already and keeps it.
    std::vector<Case> cases = {
        {"dakuten and handakuten",
         {"\u30AB\u3099\u30A4\u30C8\u3099.txt", "\u30CF\u309A\u30F3.txt"},
         {{"\u30AB\u3099\u30A4\u30C8\u3099.txt", {"\u30AC\u30A4\u30C9.txt", O::Renamed}},
          {"\u30CF\u309A\u30F3.txt", {"\u30D1\u30F3.txt", O::Renamed}}},
         {2, 0}},
        {"Latin with combining accents",
         {"Cafe\u0301 re\u0301sume\u0301.txt", "A\u030Angstro\u0308m"},
         {{"Cafe\u0301 re\u0301sume\u0301.txt", {"Caf\u00E9 r\u00E9sum\u00E9.txt", O::Renamed}},
          {"A\u030Angstro\u0308m", {"\u00C5ngstr\u00F6m", O::Renamed}}},
         {2, 0}},
        {"Hangul jamo",
         {"\u1112\u1161\u11AB\u1100\u1173\u11AF.txt"},
         {{"\u1112\u1161\u11AB\u1100\u1173\u11AF.txt", {"\uD55C\uAE00.txt", O::Renamed}}},
         {1, 0}},
        {"already NFC: nothing to convert",
         {"\u30AC\u30A4\u30C9.txt", "plain.txt"},
         {{"\u30AC\u30A4\u30C9.txt", {"\u30AC\u30A4\u30C9.txt", O::Unchanged}},
          {"plain.txt", {"plain.txt", O::Unchanged}}},
         {0, 0}},
        {"mixed",
         {"\u30AC\u30A4\u30C9.txt", "\u30D5\u3099\u30C3\u30AF.pdf", "readme"},
         {{"\u30AC\u30A4\u30C9.txt", {"\u30AC\u30A4\u30C9.txt", O::Unchanged}},
          {"\u30D5\u3099\u30C3\u30AF.pdf", {"\u30D6\u30C3\u30AF.pdf", O::Renamed}},
          {"readme", {"readme", O::Unchanged}}},
         {1, 0}},
        {"leading spaces are the name's own",
         {"  \u30AB\u3099.txt"},
         {{"  \u30AB\u3099.txt", {"  \u30AC.txt", O::Renamed}}},
         {1, 0}},
        {"two names that become one",
         {"A\u030A.txt", "\u212B.txt"},
         {{"A\u030A.txt", {"\u00C5.txt", O::Renamed}},
          {"\u212B.txt", {"\u00C5.txt", O::TakenByRenamed}}},
         {1, 1}},
        {"the NFC name is there already",
         {"\u30AC.txt", "\u30AB\u3099.txt"},
         {{"\u30AC.txt", {"\u30AC.txt", O::Unchanged}},
          {"\u30AB\u3099.txt", {"\u30AC.txt", O::TakenByWaiting}}},
         {0, 1}},
    };
    // A lone \xff or \xfe is not valid UTF-8, so such names can only be created where the file
    // system takes bytes. In the second name the mark follows an undecodable byte and has nothing
    // to join.
    if (NamesAreBytes()) {
        cases.push_back({"undecodable bytes kept, the valid runs normalized",
                         {"\xff\u30AB\u3099.txt", "\xfe\u3099x.txt"},
                         {{"\xff\u30AB\u3099.txt", {"\xff\u30AC.txt", O::Renamed}},
                          {"\xfe\u3099x.txt", {"\xfe\u3099x.txt", O::Unchanged}}},
                         {1, 0}});
        // 85 characters of 3 bytes each fill the 255 bytes; their NFC takes twice as many.
        std::string grows;
        for (int i = 0; i < 85; ++i) grows += "\u0958";
        std::string grown;
        for (int i = 0; i < 85; ++i) grown += "\u0915\u093C";
        // The 85 pairs need 85 x 6 = 510 bytes against a limit of 255. The preview has to report
        // this without trying the rename, and the failure counts as {0, 1}.
        cases.push_back({"a name that grows past the volume's limit",
                         {grows},
                         {{grows, {grown, O::NameTooLong}}},
                         {0, 1}});
    }

    for (const auto& c : cases) {
        TempFolder folder;
        // Each file holds its own old name as content, which is what lets the check after the run
        // tell that the right file got the new name.
        folder.Create(c.files);
        const auto before = folder.Snapshot();
        const std::vector<std::string> namesBefore = folder.Names();

        RenameOptions options = Options(0);
        options.Rule = RenameRule::Normalize;
        options.Folder = folder.Folder();
        RenameReport predicted;
        host = {};
        ASSERT_EQ(PreviewRename(options, host, predicted), RunStatus::Done) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;

        std::map<std::string, Expected> got;
        for (const auto& t : predicted.Targets) {
            // The escaped encoding turns units that stand for undecodable bytes back into those
            // bytes, so "\xff..." in the table can serve as a key.
            got[EncodeUtf8Escaped(t.OldName)] = {EncodeUtf8Escaped(t.NewName), t.Outcome};
        }
        // Equal sizes rule out a target the table doesn't list, which the loop over the table
        // alone would miss.
        ASSERT_EQ(got.size(), c.targets.size()) << c.what;
        for (const auto& [old, want] : c.targets) {
            // Checked before got[old] is used, because operator[] would insert an empty entry for
            // a missing name.
            ASSERT_TRUE(got.count(old)) << c.what << ": " << old;
            EXPECT_EQ(got[old].newName, want.newName) << c.what << ": " << old;
            EXPECT_EQ(got[old].outcome, want.outcome) << c.what << ": " << old;
        }
        EXPECT_EQ(predicted.Counts, c.counts) << c.what;

        RenameReport real;
        ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done) << c.what;
        EXPECT_EQ(real, predicted) << c.what;
        for (const auto& [old, want] : c.targets) {
            if (want.outcome != O::Renamed) continue;
            EXPECT_TRUE(folder.Exists(want.newName)) << c.what << ": " << want.newName;
            EXPECT_EQ(folder.ReadFile(want.newName), old) << c.what;  // the same file
        }

        if (c.counts.ConvertedCount == 0) continue;
        ASSERT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;  // the decomposed bytes again
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
    }
}

TEST_F(NormalizeTest, AsksOnlyToStartAndNeedsNoRuleText) {
    dir.Create({"\u30AB\u3099.txt"});
    RenameOptions options = Options(0);
    options.Rule = RenameRule::Normalize;
    ASSERT_EQ(RunRename(options, host), RunStatus::Done);
    // An ASSERT, since the lines below index both messages: the question before the start and the
    // summary after it.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(
        host.messages[0],
        YesNo(u"'" + dir.Folder() +
                  u"' フォルダ直下のファイルを\r\n\r\n対象とした変換を開始してよろしいですか?",
              MessageIcon::Question));
    EXPECT_EQ(host.messages[1], Info(u"1件のファイルを変換しました。"));
    EXPECT_TRUE(host.focusMoves.empty());  // no rule button to go back to
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"\u30AC.txt"}));
}

TEST_F(NormalizeTest, RuleZeroFindingNothingPointsToNormalizationWhenThatWouldMatch) {
    const std::u16string nothing = u"該当するファイルがありませんでした。";
    const std::u16string hint =
        u"\r\n文字の表し方（濁点など）だけが違う名前があります。「名前の正規化」で揃えると該当しま"
        u"す。";
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::u16string find;
        std::int16_t scope;
        std::u16string expected;
    } cases[] = {
        {"NFD name, NFC find text",
         {"\u30AB\u3099\u30A4\u30C8\u3099.txt"},
         u"\u30AC\u30A4\u30C9",
         0,
         nothing + hint},
        {"NFC name, NFD find text", {"\u30AC\u30A4\u30C9.txt"}, u"\u30AB\u3099", 0, nothing + hint},
        {"in the extension", {"a.t\u0301xt"}, u"\u1E57", 1, nothing},
        {"an extension scope that would match", {"a.c\u0327"}, u"\u00E7", 1, nothing + hint},
        {"no form would match", {"\u30AB\u3099.txt"}, u"\u30D1", 0, nothing},
        {"the base holds the text only in the extension",
         {"x.\u30AB\u3099"},
         u"\u30AC",
         0,
         nothing},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(0);
        options.Folder = folder.Folder();
        options.TargetText = c.find;
        // A replacement that differs from every find text makes a wrong match visible as a renamed
        // file in the last check.
        options.ReplacementText = u"x";
        options.ExtensionScope = c.scope == 1 ? NamePart::Extension : NamePart::Base;
        host = {};
        // Finding nothing is still a completed run, not a stopped one; only the message tells the
        // user.
        ASSERT_EQ(RunRename(options, host), RunStatus::Done) << c.what;
        ASSERT_FALSE(host.messages.empty()) << c.what;
        EXPECT_EQ(host.messages.back(), Info(c.expected)) << c.what;
        EXPECT_EQ(folder.Names(), c.files) << c.what;  // binary matching as before
    }
}

}  // namespace
}  // namespace rivenor::testing
