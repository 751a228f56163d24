// Rule 0's find text and rule 4's delimiter as regular expressions, and rule 0's search
// across the forms of characters: the platform's pieces, the checks before a run, and
// runs on real folders with the preview predicting each and the undo taking it back.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/normalization.h"
#include "platform/regex.h"
#include "rename/form_search.h"
#include "rename/new_names.h"
#include "rename/pattern_search.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

using O = RenameOutcome;

// Windows without icu.dll (Wine) has no regular expressions; the run then refuses them.
bool HasRegex() { return platform::RegexAvailable(); }

// Tests the platform's regular expressions and character folding on plain strings, then the
// renames built on them. Small builder functions return closures that fill in the options for a
// pattern, a delimiter or a search across forms, and RunCases applies each closure to a fresh
// folder and takes it through preview, run and undo. Cases that need the regular expression engine
// are skipped where it is absent, while the searches across forms run regardless. The remaining
// tests check refusals, with their message, position and focused box, and the log of a run by
// pattern.
TEST(RegexTest, MatchesByCodePointAndReportsWhereAPatternIsWrong) {
    // Linux always has ICU; Wine has no icu.dll, so its run checks the refusal.
    if (platform::PathSeparator() == u'/') {
        EXPECT_TRUE(HasRegex());
    }
    if (RunningUnderWine()) {
        EXPECT_FALSE(HasRegex());
    }
    if (!HasRegex()) {
        platform::RegexError error;
        EXPECT_EQ(platform::Regex::Compile(u"a", error), nullptr);
        EXPECT_EQ(error.kind, platform::RegexError::Kind::Unavailable);
        return;
    }
    const struct {
        const char* what;
        std::u16string pattern, text;
        // Begin and end count UTF-16 units, with the end excluded. In "a😀😀b😀" each emoji takes two
        // units, so the first match is {1, 5} and the second {6, 8}.
        std::vector<std::pair<std::size_t, std::size_t>> matches;  // group 0 of each
    } matches[] = {
        {"a dot takes a whole emoji", u"^.$", u"😀", {{0, 2}}},
        {"an emoji in the pattern", u"😀+", u"a😀😀b😀", {{1, 5}, {6, 8}}},
        {"empty matches step over surrogate pairs", u"x*", u"😀b", {{0, 0}, {2, 2}, {3, 3}}},
        {"an undecodable unit is a character of its own",
         u"^.b$",
         u"\xDC80"
         u"b",
         {{0, 2}}},
        {"case-sensitive unless asked", u"a", u"Aa", {{1, 2}}},
        {"asked", u"(?i)a", u"Aa", {{0, 1}, {1, 2}}},
        // Backtracking without end is cut off by the engine's time limit: no match.
        {"a runaway pattern", u"(a+)+$", std::u16string(40, u'a') + u"b", {}},
    };
    for (const auto& c : matches) {
        platform::RegexError error;
        const auto regex = platform::Regex::Compile(c.pattern, error);
        // An ASSERT, because the pointer is used right below and a null one would crash the test.
        ASSERT_NE(regex, nullptr) << c.what;
        regex->Start(c.text);
        std::vector<std::pair<std::size_t, std::size_t>> got;
        // Next returns false both at the end of the matches and when the engine gives up. For
        // (a+)+$ the final b keeps $ from matching, and the 40 letters can be split into groups in
        // exponentially many ways, so without the cut-off this loop would in practice not return.
        for (platform::RegexMatch m; regex->Next(m);)
            got.emplace_back(m.groups[0].begin, m.groups[0].end);
        EXPECT_EQ(got, c.matches) << c.what;
    }

    // The position is where the engine notices the fault. An unclosed group is noticed at the end,
    // so "(abc" gives 4 and not 1, and "😀😀(" gives 3 because each emoji counts once.
    const struct {
        std::u16string pattern;
        std::size_t position;  // in code points, from 1
    } wrong[] = {
        {u"a)b", 2}, {u"[z-a]", 4}, {u"ab\\", 3}, {u"*a", 1}, {u"😀😀(", 3}, {u"(abc", 4},
    };
    for (const auto& c : wrong) {
        platform::RegexError error;
        EXPECT_EQ(platform::Regex::Compile(c.pattern, error), nullptr)
            << EncodeUtf8Strict(c.pattern);
        EXPECT_EQ(error.kind, platform::RegexError::Kind::Syntax) << EncodeUtf8Strict(c.pattern);
        EXPECT_EQ(error.position, c.position) << EncodeUtf8Strict(c.pattern);
    }
}

// A piece is a stretch of the name that folds as a whole and may change length either way. FF76
// FF9E is one piece of two units that folds to one, with bounds {0, 2}; U+3314 is one piece of one
// unit that folds to two, with bounds {0, 1}.
TEST(FoldedFormsTest, FoldsWidthCaseAndCompositionAndMapsPiecesBack) {
    const struct {
        const char* what;
        std::u16string text, folded;
        std::vector<std::size_t> original;  // where the pieces begin, then the end
    } cases[] = {
        {"ASCII", u"AbC", u"abc", {0, 1, 2, 3}},
        {"full-width letters and digits", u"ＩＭＧ＿０１", u"img_01", {0, 1, 2, 3, 4, 5, 6}},
        {"NFD kana joins its mark", u"\u30AB\u3099\u30A4", u"\u30AC\u30A4", {0, 2, 3}},
        {"half-width kana with its voiced mark", u"\uFF76\uFF9E", u"\u30AC", {0, 2}},
        {"a compatibility character", u"\u3314", u"\u30AD\u30ED", {0, 1}},
        {"a surrogate pair stays one piece", u"😀A", u"😀a", {0, 2, 3}},
        {"an undecodable unit is kept",
         u"\xDC80"
         u"A",
         u"\xDC80"
         u"a",
         {0, 1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::FoldedForms(c.text), c.folded) << c.what;
        FoldedPieces pieces;
        FoldPieces(c.text, pieces);
        EXPECT_EQ(pieces.Folded, c.folded) << c.what;
        EXPECT_EQ(pieces.Original, c.original) << c.what;
        // The two lists run in parallel, closing entry included, so a place in the folded text can
        // be traced to a place in the name.
        EXPECT_EQ(pieces.FoldedAt.size(), pieces.Original.size()) << c.what;
    }
    // The two systems' case rules part at the sharp s: full folding against lower case.
    const std::u16string sharp = platform::PathSeparator() == u'/' ? u"strasse" : u"straße";
    EXPECT_EQ(platform::FoldedForms(u"Straße"), sharp);
}

struct Expected {
    std::string newName;
    O outcome;
};

struct PatternCase {
    const char* what;
    std::vector<std::string> files;
    // Applied on top of the options for rule 0; a closure for rule 4 changes the rule as well.
    std::function<void(RenameOptions&)> set;
    std::map<std::string, Expected> targets;  // by old name
    RenameCounts counts;
    // Last in the struct so that pattern cases can leave it out. Cases without a pattern pass
    // false, or they would be skipped where the engine is missing.
    bool needsRegex = true;
};

class PatternRunTest : public RenameTest {
protected:
    // Preview, run and undo of each case on a folder of its own: the preview predicts the
    // run exactly, the run renames the files themselves, the undo restores every byte.
    void RunCases(const std::vector<PatternCase>& cases) {
        // The ASSERTs leave only this function, so a fatal failure skips the remaining cases of
        // the table but not the caller. The function has to return void for them to compile.
        for (const auto& c : cases) {
            if (c.needsRegex && !HasRegex()) continue;
            TempFolder folder;
            folder.Create(c.files);
            const auto before = folder.Snapshot();
            RenameOptions options = Options(0);
            options.Folder = folder.Folder();
            c.set(options);
            // The preview gets a copy, so the run starts from the options exactly as the case set
            // them.
            RenameOptions previewed = options;
            RenameReport predicted;
            host = {};
            ASSERT_EQ(PreviewRename(previewed, host, predicted), RunStatus::Done) << c.what;
            EXPECT_TRUE(host.messages.empty()) << c.what;
            std::map<std::string, Expected> got;
            for (const auto& t : predicted.Targets) {
                got[EncodeUtf8Escaped(t.OldName)] = {EncodeUtf8Escaped(t.NewName), t.Outcome};
            }
            ASSERT_EQ(got.size(), c.targets.size()) << c.what;
            for (const auto& [old, want] : c.targets) {
                // An old name missing from the report would be inserted here with an empty new
                // name, and so fail the comparison.
                EXPECT_EQ(got[old].newName, want.newName) << c.what << ": " << old;
                EXPECT_EQ(got[old].outcome, want.outcome) << c.what << ": " << old;
            }
            EXPECT_EQ(predicted.Counts, c.counts) << c.what;

            RenameReport real;
            ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done) << c.what;
            // Compares the whole report, so the run must agree with the preview beyond the names
            // and counts in the table.
            EXPECT_EQ(real, predicted) << c.what;
            for (const auto& [old, want] : c.targets) {
                if (want.outcome != O::Renamed) continue;
                EXPECT_EQ(folder.ReadFile(want.newName), old) << c.what;  // the same file
            }
            // With nothing converted there is no run to take back, so the folder itself must still
            // equal the first snapshot.
            if (c.counts.ConvertedCount == 0) {
                EXPECT_EQ(folder.Snapshot(), before) << c.what;
                continue;
            }
            ASSERT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done) << c.what;
            EXPECT_EQ(folder.Snapshot(), before) << c.what;
        }
    }
};

// Rule 0 with a pattern; `find` and `replacement` as typed.
std::function<void(RenameOptions&)> Pattern(std::u16string find, std::u16string replacement,
                                            NamePart scope = NamePart::Base) {
    // Captures by value, since the closure is stored in a table and called after the parameters
    // are gone.
    return [=](RenameOptions& o) {
        o.UseRegex = true, o.TargetText = find, o.ReplacementText = replacement;
        o.ExtensionScope = scope;
    };
}

// Rule 4 by a delimiter pattern.
std::function<void(RenameOptions&)> DelimiterPattern(std::u16string delimiter, PartSide side,
                                                     bool include) {
    // The side says which part of the name goes, and `include` whether the match goes with it. In
    // "shot 0012 copy" the match is " 0012"; deleting after it and including it leaves "shot". In
    // "IMG_20240301_x" deleting before the eight digits and keeping them leaves "20240301_x".
    return [=](RenameOptions& o) {
        o.Rule = RenameRule::DeletePart, o.UseRegex = true, o.DeleteText = delimiter;
        o.DeleteSide = side, o.IncludeDelimiter = include;
    };
}

TEST_F(PatternRunTest, RegularExpressionsThroughPreviewRunAndUndo) {
    // In "[$0]$$$1", $0 is the whole match, $$ a plain dollar sign and $1 the first group. "ab"
    // becomes "[ab]$a"; for "b" the group took no part and adds nothing, which gives "[b]$". The
    // extension scope includes the dot, as the pattern \.jpe?g$ needs.
    RunCases({
        {"groups swapped",
         {"2024-report.txt", "2023-memo.txt", "notes.txt"},
         Pattern(u"^(\\d+)-(\\w+)$", u"$2-$1"),
         {{"2024-report.txt", {"report-2024.txt", O::Renamed}},
          {"2023-memo.txt", {"memo-2023.txt", O::Renamed}},
          {"notes.txt", {"notes.txt", O::Unchanged}}},
         {2, 0}},
        {"the whole match, a dollar sign and a group that took no part",
         {"ab.txt", "b.txt"},
         Pattern(u"(a)?b", u"[$0]$$$1"),
         {{"ab.txt", {"[ab]$a.txt", O::Renamed}}, {"b.txt", {"[b]$.txt", O::Renamed}}},
         {2, 0}},
        {"every match, left to right",
         {"a1b22c333.txt"},
         Pattern(u"\\d+", u"#"),
         {{"a1b22c333.txt", {"a#b#c#.txt", O::Renamed}}},
         {1, 0}},
        {"no name matches",
         {"a.txt", "b.txt"},
         Pattern(u"^\\d", u"x"),
         {{"a.txt", {"a.txt", O::Unchanged}}, {"b.txt", {"b.txt", O::Unchanged}}},
         {0, 0}},
        {"an emoji in the pattern",
         {"😀😀day.jpg", "day.jpg.bak"},
         Pattern(u"😀+", u"smile-"),
         {{"😀😀day.jpg", {"smile-day.jpg", O::Renamed}},
          {"day.jpg.bak", {"day.jpg.bak", O::Unchanged}}},
         {1, 0}},
        {"a dot takes one emoji, never half of it",
         {"😀x.txt", "ab.txt"},
         Pattern(u"^.", u""),
         {{"😀x.txt", {"x.txt", O::Renamed}}, {"ab.txt", {"b.txt", O::Renamed}}},
         {2, 0}},
        {"in the extension only",
         {"photo.JPEG", "clip.Jpg", "memo.txt"},
         Pattern(u"(?i)\\.jpe?g$", u".jpg", NamePart::Extension),
         {{"photo.JPEG", {"photo.jpg", O::Renamed}},
          {"clip.Jpg", {"clip.jpg", O::Renamed}},
          {"memo.txt", {"memo.txt", O::Unchanged}}},
         {2, 0}},
        {"two names that become one",
         {"a1.txt", "a2.txt"},
         Pattern(u"\\d", u""),
         {{"a1.txt", {"a.txt", O::Renamed}}, {"a2.txt", {"a.txt", O::TakenByRenamed}}},
         {1, 1}},
        {"metacharacters are no forbidden characters in a pattern",
         {"a.b.txt", "ab.txt"},
         Pattern(u"a\\.b|z*?z", u"c"),
         {{"a.b.txt", {"c.txt", O::Renamed}}, {"ab.txt", {"ab.txt", O::Unchanged}}},
         {1, 0}},
        {"rule 4: everything from the first run of digits on",
         {"shot 0012 copy.png", "plain.png"},
         DelimiterPattern(u"\\s*\\d+", PartSide::After, true),
         {{"shot 0012 copy.png", {"shot.png", O::Renamed}},
          {"plain.png", {"plain.png", O::Unchanged}}},
         {1, 0}},
        {"rule 4: what comes before the match, which stays",
         {"IMG_20240301_x.jpg"},
         DelimiterPattern(u"\\d{8}", PartSide::Before, false),
         {{"IMG_20240301_x.jpg", {"20240301_x.jpg", O::Renamed}}},
         {1, 0}},
        {"rule 4: an emoji as the delimiter",
         {"a😀b😀c.txt"},
         DelimiterPattern(u"😀", PartSide::Before, true),
         {{"a😀b😀c.txt", {"b😀c.txt", O::Renamed}}},
         {1, 0}},
    });
}

// Rule 0 across forms; the pattern box is off unless the case says.
std::function<void(RenameOptions&)> AnyForm(std::u16string find, std::u16string replacement) {
    return [=](RenameOptions& o) {
        o.IgnoreCharForms = true, o.TargetText = find, o.ReplacementText = replacement;
    };
}

// Matching is done on folded text, but the replacement goes into the name as it stands. In the
// decomposed name the match covers the first three units, 30AB 3099 30A4; the rest, 30C8 3099,
// stays decomposed. U+30AB does not match inside U+30AC, because a match must cover whole pieces.
TEST_F(PatternRunTest, FindingAcrossFormsReplacesTheNamesOwnSpans) {
    RunCases({
        {"full-width letters found by half-width ones",
         {"ＡＢＣ_1.txt", "xabc.txt"},
         AnyForm(u"abc", u"def"),
         {{"ＡＢＣ_1.txt", {"def_1.txt", O::Renamed}}, {"xabc.txt", {"xdef.txt", O::Renamed}}},
         {2, 0},
         false},
        {"case",
         {"Report.TXT", "REPORT-2.txt"},
         AnyForm(u"report", u"memo"),
         {{"Report.TXT", {"memo.TXT", O::Renamed}}, {"REPORT-2.txt", {"memo-2.txt", O::Renamed}}},
         {2, 0},
         false},
        {"a decomposed name found by its composed twin, and the other way",
         {"\u30AB\u3099\u30A4\u30C8\u3099.txt", "\u30AC\u30A4.txt"},
         AnyForm(u"\u30AC\u30A4", u"案内"),
         {{"\u30AB\u3099\u30A4\u30C8\u3099.txt", {"案内\u30C8\u3099.txt", O::Renamed}},
          {"\u30AC\u30A4.txt", {"案内.txt", O::Renamed}}},
         {2, 0},
         false},
        {"half-width kana and a full-width find text",
         {"\uFF76\uFF9E\uFF72\uFF84\uFF9E.pdf"},
         AnyForm(u"ガイド", u"guide"),
         {{"\uFF76\uFF9E\uFF72\uFF84\uFF9E.pdf", {"guide.pdf", O::Renamed}}},
         {1, 0},
         false},
        {"a character is never cut apart",
         {"\u30AC.txt"},
         AnyForm(u"\u30AB", u"x"),
         {{"\u30AC.txt", {"\u30AC.txt", O::Unchanged}}},
         {0, 0},
         false},
        {"only the case changes",
         {"ABC.txt"},
         AnyForm(u"abc", u"abc"),
         {{"ABC.txt", {"abc.txt", O::Renamed}}},
         {1, 0},
         false},
        {"off: exact as before",
         {"ＡＢＣ.txt"},
         [](RenameOptions& o) { o.TargetText = u"abc", o.ReplacementText = u"x"; },
         {{"ＡＢＣ.txt", {"ＡＢＣ.txt", O::Unchanged}}},
         {0, 0},
         false},
        {"the pattern box wins over the forms box",
         {"ＡＢＣ.txt", "abc.txt"},
         [](RenameOptions& o) {
             // Folded, the full-width name would read "abc" and match a.c. It stays unchanged, so
             // with both boxes on the search is by pattern alone and exact.
             o.UseRegex = true, o.IgnoreCharForms = true, o.TargetText = u"a.c",
             o.ReplacementText = u"x";
         },
         {{"ＡＢＣ.txt", {"ＡＢＣ.txt", O::Unchanged}}, {"abc.txt", {"x.txt", O::Renamed}}},
         {1, 0}},
    });
}

// A refusal stops both the preview and the run before any file is touched, and puts the focus in
// the box at fault.
TEST_F(PatternRunTest, RefusesAWrongPatternWithItsPositionAndFocusesItsBox) {
    dir.Create({"a.txt"});
    const struct {
        const char* what;
        std::function<void(RenameOptions&)> set;
        std::u16string message;
        // Text1 is the find box, Text2 the replacement and Text4 the delimiter of rule 4. A
        // reference to a group the pattern lacks is blamed on the replacement, not on the pattern.
        std::u16string focus;
    } cases[] = {
        {"rule 0, an open group", Pattern(u"(ab", u"x"),
         u"対象文字列の正規表現に誤りがあります（3文字目）。", u"Text1"},
        {"rule 0, counted in characters past an emoji", Pattern(u"😀[b-a]", u"x"),
         u"対象文字列の正規表現に誤りがあります（5文字目）。", u"Text1"},
        {"rule 0, a group the pattern lacks", Pattern(u"(a)(b)", u"$3$1"),
         u"変換文字列の$3に当たるグループ（括弧）が対象文字列にありません。", u"Text2"},
        {"rule 0, the replacement is still a name", Pattern(u"a", u"a/b"),
         u"ファイル名には次の文字は使えません。\r\n　　　　　　　 \\ / : , ; * ? \" < > |",
         u"Text2"},
        {"rule 4, a quantifier with nothing to repeat",
         DelimiterPattern(u"+_", PartSide::Before, true),
         u"区切文字列の正規表現に誤りがあります（1文字目）。", u"Text4"},
    };
    for (const auto& c : cases) {
        // Without the engine each pattern would draw the message that it is unavailable instead,
        // so the whole table is left out.
        if (!HasRegex()) break;
        RenameOptions options = Options(0);
        c.set(options);
        host = {};
        RenameOptions previewed = options;
        RenameReport report;
        EXPECT_EQ(PreviewRename(previewed, host, report), RunStatus::Stopped) << c.what;
        EXPECT_EQ(Run(options), RunStatus::Stopped) << c.what;
        // One message from the preview and one from the run, both collected by the same host. A
        // preview is silent when it succeeds but does report a refusal.
        EXPECT_EQ(host.messages, (std::vector{Error(c.message), Error(c.message)})) << c.what;
        EXPECT_EQ(host.focusMoves, (std::vector{c.focus, c.focus})) << c.what;
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));

    // The window selects the faulty character: its place in UTF-16 units.
    if (!HasRegex()) return;
    // Here the place counts UTF-16 units from 0, unlike the message, which counts characters from
    // 1. In "a[😀-a]" the emoji takes units 2 and 3, so the faulty a is at 5; in "a{😀}" the fault
    // is the emoji itself, with length 2.
    const struct {
        std::u16string pattern;
        int at, length;
    } faults[] = {{u"😀😀(", 4, 1}, {u"a[😀-a]", 5, 1}, {u"[😀-b]", 4, 1}, {u"a{😀}", 2, 2}};
    for (const auto& f : faults) {
        // Starting from -1 makes the comparison fail if the call leaves either value unset.
        int at = -1, length = -1;
        EXPECT_FALSE(PatternRefusal(u"対象文字列", f.pattern, &at, &length).empty());
        EXPECT_EQ(std::pair(at, length), std::pair(f.at, f.length)) << EncodeUtf8Strict(f.pattern);
    }
}

TEST_F(PatternRunTest, WithoutTheSystemsRegularExpressionsTheRunRefusesThem) {
    dir.Create({"a.txt"});
    // The switch outlives this test's objects, so it is turned back right after the run and before
    // the checks. It also makes the test independent of whether the system has the engine.
    platform::SetRegexUnavailableForTesting(true);
    RenameOptions options = Options(0);
    Pattern(u"a", u"b")(options);
    const RunStatus status = Run(options);
    platform::SetRegexUnavailableForTesting(false);
    EXPECT_EQ(status, RunStatus::Stopped);
    EXPECT_EQ(host.messages,
              (std::vector{Error(u"このシステムには正規表現の機能（icu.dll）がないため、"
                                 u"正規表現は使えません。")}));
    EXPECT_EQ(host.focusMoves, (std::vector<std::u16string>{u"Text1"}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(PatternRunTest, TheLogListsWhatAPatternRenamed) {
    // Skips instead of passing, so the test report shows that nothing was checked here.
    if (!HasRegex()) GTEST_SKIP() << "no regular expressions on this system";
    dir.Create({"01 a.txt", "b.txt"});
    RenameOptions options = Options(0);
    Pattern(u"^(\\d+) (.+)$", u"$2 $1")(options);
    options.WriteLog = true;
    ASSERT_EQ(Run(options), RunStatus::Done);
    // Only the renamed file is listed; b.txt, which the pattern did not match, is neither named
    // nor counted. The expected text is converted to the code page first, because the log is
    // compared byte for byte in that encoding.
    EXPECT_EQ(ReadLog(),
              InCodePage("実行日時：2024/03/01 09:05\r\n\r\n" + FolderUtf8() + "01 a.txt → " +
                         FolderUtf8() + "a 01.txt\r\n\r\n1件のファイルを変換しました。\r\n"));
}

}  // namespace
}  // namespace rivenor::testing
