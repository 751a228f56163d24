// The conversions of character forms: the platform's libraries character by character,
// and each command through the planner, the preview, the run and the undo.

#include <gtest/gtest.h>

#include <map>

#include "platform/char_forms.h"
#include "rename/folder_model.h"
#include "rename/rename_plan.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename/renames.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using O = RenameOutcome;
using C = platform::CharConversion;

// Where ICU (POSIX) and LCMapStringEx (Windows) go different ways, `windows` says how
// Windows goes; empty when both agree.
struct FormCase {
    // Streamed after every check, so a failure says which row it came from.
    const char* what;
    C conversion;
    // A row gives a third string only where Windows differs. Empty means "same as expected", so a
    // Windows result that is itself empty text can't be written in this table.
    std::u16string text, expected, windows = {};
};

// Each row goes straight to the platform's conversion, with no file or planner in between. Rows
// whose expected text equals the input matter as much as the others: they pin down what a
// conversion must leave alone, such as katakana under HalfWidthAscii or an unpaired surrogate.
TEST(CharFormsTest, EachConversionChangesTheCharactersItNamesAndNoOthers) {
    const FormCase cases[] = {
        {"full-width letters and digits", C::HalfWidthAscii,
         u"\uFF29\uFF2D\uFF27\uFF3F\uFF10\uFF11.jpg", u"IMG_01.jpg"},
        {"ideographic space and wave dash", C::HalfWidthAscii, u"\uFF41\u3000\uFF5E", u"a ~"},
        {"katakana of both widths untouched", C::HalfWidthAscii, u"\u30AC\u30A4\u30C9 \uFF76\uFF9E",
         u"\u30AC\u30A4\u30C9 \uFF76\uFF9E"},
        {"emoji beside a full-width letter", C::HalfWidthAscii, u"\U0001F600\uFF21",
         u"\U0001F600A"},
        {"the full-width yen sign is no ASCII form", C::HalfWidthAscii, u"\uFFE5", u"\uFFE5"},
        {"half-width kana with voiced marks joined", C::FullWidthKana,
         u"\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt", u"\u30AC\u30A4\u30C9.txt"},
        {"semi-voiced mark and vu", C::FullWidthKana, u"\uFF8A\uFF9F\uFF9D \uFF73\uFF9E",
         u"\u30D1\u30F3 \u30F4"},
        {"half-width punctuation and the long mark", C::FullWidthKana, u"\uFF62\uFF71\uFF70\uFF63",
         u"\u300C\u30A2\u30FC\u300D"},
        {"ASCII and full-width letters untouched", C::FullWidthKana, u"ABC \uFF21", u"ABC \uFF21"},
        {"hiragana", C::HiraganaToKatakana, u"\u3072\u3089\u304C\u306A",
         u"\u30D2\u30E9\u30AC\u30CA"},
        {"vu", C::HiraganaToKatakana, u"\u3094", u"\u30F4"},
        {"NFD hiragana", C::HiraganaToKatakana, u"\u304B\u3099", u"\u30AC", u"\u30AB\u3099"},
        {"half-width katakana untouched", C::HiraganaToKatakana, u"\uFF71", u"\uFF71"},
        {"small ka", C::HiraganaToKatakana, u"\u3095", u"\u3095", u"\u30F5"},
        {"katakana", C::KatakanaToHiragana, u"\u30AB\u30BF\u30AB\u30CA",
         u"\u304B\u305F\u304B\u306A"},
        {"small ka and ke", C::KatakanaToHiragana, u"\u30F5\u30F6", u"\u304B\u3051",
         u"\u3095\u3096"},
        {"va has no hiragana", C::KatakanaToHiragana, u"\u30F7", u"\u308F\u3099", u"\u30F7"},
        {"the long mark and the middle dot stay", C::KatakanaToHiragana,
         u"\u30B1\u30FC\u30AD\u30FB", u"\u3051\u30FC\u304D\u30FB"},
        {"half-width katakana untouched", C::KatakanaToHiragana, u"\uFF71", u"\uFF71"},
        {"extension and Latin letters", C::Lower, u"IMG_\u00C4\u00D6.JPG", u"img_\u00E4\u00F6.jpg"},
        {"full-width letters keep their width", C::Lower, u"\uFF21\uFF22", u"\uFF41\uFF42"},
        {"Deseret, a surrogate pair", C::Lower, u"\U00010400", u"\U00010428"},
        {"kana have no case", C::Lower, u"\u30AC", u"\u30AC"},
        {"Latin letters", C::Upper, u"img.jpg", u"IMG.JPG"},
        {"sharp s", C::Upper, u"stra\u00DFe", u"STRASSE", u"STRA\u00DFE"},
        {"square and circled forms", C::Nfkc, u"\u337F\u2460", u"\u682A\u5F0F\u4F1A\u793E1"},
        {"half-width kana and full-width letters", C::Nfkc, u"\uFF76\uFF9E\uFF21", u"\u30ACA"},
        {"NFD input is composed", C::Nfkc, u"\u304B\u3099", u"\u304C"},
        {"emoji stay", C::Nfkc, u"\U0001F600.txt", u"\U0001F600.txt"},
        {"an unpaired surrogate stays where it is", C::HalfWidthAscii, u"\xDC81\uFF21\xDCFF",
         u"\xDC81"
         u"A\xDCFF"},
        {"no voiced mark joins across an unpaired surrogate", C::FullWidthKana,
         u"\uFF76\xDC80\uFF9E", u"\u30AB\xDC80\u3099"},
    };
    // The platform is told by a capability: where ShiftJisRepair is not available, the Windows
    // expectations apply. If that conversion became available there, this line and its twin in
    // RunCases would pick the wrong column.
    const bool windows = !platform::ConversionAvailable(C::ShiftJisRepair);
    for (const auto& c : cases) {
        // For U+304B U+3099 under HiraganaToKatakana this picks U+30AB U+3099 on Windows and the
        // composed U+30AC elsewhere. For a row without a third string both platforms get the same
        // expectation.
        const std::u16string& expected = windows && !c.windows.empty() ? c.windows : c.expected;
        // Declared inside the loop, so that text from an earlier row can't pass for the result of
        // this one.
        std::u16string out;
        const platform::ConversionResult result =
            platform::ConvertCharForms(c.conversion, c.text, out);
        // Both sides go through the same encoder because some rows hold unpaired surrogates, which
        // have no plain UTF-8 form but must still compare and print.
        EXPECT_EQ(EncodeUtf8Escaped(out), EncodeUtf8Escaped(expected)) << c.what;
        // The result code is derived from the strings and not listed per row. Small ka, U+3095,
        // shows why it uses the platform's own expectation: it stays as it is under ICU, giving
        // Unchanged, but becomes U+30F5 on Windows, giving Changed.
        EXPECT_EQ(result, expected == c.text ? platform::ConversionResult::Unchanged
                                             : platform::ConversionResult::Changed)
            << c.what;
    }
}

// Adds nothing to RenameTest but a suite name; host, dir and Options in the tests below come from
// there.
class CharFormsRunTest : public RenameTest {};

// What one old name should lead to. For a name that was taken, newName is the name the file asked
// for, not the one it has on disk: the full-width "A1.txt" expects "A1.txt" with TakenByRenamed
// and stays where it was.
struct Expected {
    std::string newName;
    O outcome;
};

// One folder and one command, with everything the report must say about them. The same
// expectations serve the preview and the run.
struct RunCase {
    const char* what;
    CharForm conversion;
    // Each file is created with its own name as its contents, which lets the test follow a file
    // through a rename.
    std::vector<std::string> files;
    // Must list every file, the unchanged ones too, since ExpectTargets compares the number of
    // entries.
    std::map<std::string, Expected> targets;  // by old name
    // Renamed files first, then those whose name was taken. Unchanged files add to neither: three
    // files of which one stays as it is give {2, 0}.
    RenameCounts counts;
};

// One table of names per command; every case through the preview, the run and the undo.
std::vector<RunCase> RunCases() {
    // Needed by a single row, the hiragana one with NFD input, whose new name differs by platform.
    const bool windows = !platform::ConversionAvailable(C::ShiftJisRepair);
    // Two kinds of collision are covered. TakenByRenamed means another file got the name in this
    // run, as when both "A1" spellings become A1.txt. TakenByWaiting means the name belongs to a
    // file of the run that keeps it, as when circled 1 becomes 1.txt beside an unchanged 1.txt.
    return {
        {"half-width ASCII",
         CharForm::HalfWidthAscii,
         {"\uFF29\uFF2D\uFF27\uFF3F\uFF10\uFF10\uFF11.jpg", "\U0001F600\uFF41.txt",
          "\u30AC\u30A4\u30C9.txt"},
         {{"\uFF29\uFF2D\uFF27\uFF3F\uFF10\uFF10\uFF11.jpg", {"IMG_001.jpg", O::Renamed}},
          {"\U0001F600\uFF41.txt", {"\U0001F600a.txt", O::Renamed}},
          {"\u30AC\u30A4\u30C9.txt", {"\u30AC\u30A4\u30C9.txt", O::Unchanged}}},
         {2, 0}},
        {"half-width ASCII: two names become one",
         CharForm::HalfWidthAscii,
         {"A\uFF11.txt", "\uFF21\uFF11.txt"},
         {{"A\uFF11.txt", {"A1.txt", O::Renamed}},
          {"\uFF21\uFF11.txt", {"A1.txt", O::TakenByRenamed}}},
         {1, 1}},
        {"half-width ASCII: a leading ideographic space stays a space",
         CharForm::HalfWidthAscii,
         {"\u3000a.txt"},
         {{"\u3000a.txt", {" a.txt", O::Renamed}}},
         {1, 0}},
        {"full-width kana",
         CharForm::FullWidthKana,
         {"\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt", "\uFF8A\uFF9F\uFF9D.txt", "ABC.txt"},
         {{"\uFF76\uFF9E\uFF72\uFF84\uFF9E.txt", {"\u30AC\u30A4\u30C9.txt", O::Renamed}},
          {"\uFF8A\uFF9F\uFF9D.txt", {"\u30D1\u30F3.txt", O::Renamed}},
          {"ABC.txt", {"ABC.txt", O::Unchanged}}},
         {2, 0}},
        {"full-width kana: the name is there already",
         CharForm::FullWidthKana,
         {"\u30AC.txt", "\uFF76\uFF9E.txt"},
         {{"\u30AC.txt", {"\u30AC.txt", O::Unchanged}},
          {"\uFF76\uFF9E.txt", {"\u30AC.txt", O::TakenByWaiting}}},
         {0, 1}},
        {"hiragana to katakana, NFD input",
         CharForm::HiraganaToKatakana,
         {"\u3072\u3089\u304C\u306A.txt", "\u304B\u3099.txt", "\u30AB.txt"},
         {{"\u3072\u3089\u304C\u306A.txt", {"\u30D2\u30E9\u30AC\u30CA.txt", O::Renamed}},
          // ICU composes the kana with its mark, LCMapStringEx keeps them apart.
          {"\u304B\u3099.txt", {windows ? "\u30AB\u3099.txt" : "\u30AC.txt", O::Renamed}},
          {"\u30AB.txt", {"\u30AB.txt", O::Unchanged}}},
         {2, 0}},
        {"katakana to hiragana",
         CharForm::KatakanaToHiragana,
         {"\u30AB\u30BF\u30AB\u30CA.txt", "\U0001F431\u30CD\u30B3.png"},
         {{"\u30AB\u30BF\u30AB\u30CA.txt", {"\u304B\u305F\u304B\u306A.txt", O::Renamed}},
          {"\U0001F431\u30CD\u30B3.png", {"\U0001F431\u306D\u3053.png", O::Renamed}}},
         {2, 0}},
        {"lower case",
         CharForm::Lower,
         {"IMG_0001.JPG", "done.txt", "\U00010400.txt"},
         {{"IMG_0001.JPG", {"img_0001.jpg", O::Renamed}},
          {"done.txt", {"done.txt", O::Unchanged}},
          {"\U00010400.txt", {"\U00010428.txt", O::Renamed}}},
         {2, 0}},
        {"upper case",
         CharForm::Upper,
         {"img.jpg", "README"},
         {{"img.jpg", {"IMG.JPG", O::Renamed}}, {"README", {"README", O::Unchanged}}},
         {1, 0}},
        {"lower-case extension",
         CharForm::LowerExtension,
         {"IMG_0001.JPG", "A.B.TXT", "MIXED.Txt", "NOEXT"},
         {{"IMG_0001.JPG", {"IMG_0001.jpg", O::Renamed}},
          {"A.B.TXT", {"A.B.txt", O::Renamed}},
          {"MIXED.Txt", {"MIXED.txt", O::Renamed}},
          {"NOEXT", {"NOEXT", O::Unchanged}}},
         {3, 0}},
        {"NFKC",
         CharForm::Nfkc,
         {"\u337F\u2460.txt", "\u304B\u3099.txt", "\U0001F600.txt"},
         {{"\u337F\u2460.txt", {"\u682A\u5F0F\u4F1A\u793E1.txt", O::Renamed}},
          {"\u304B\u3099.txt", {"\u304C.txt", O::Renamed}},
          {"\U0001F600.txt", {"\U0001F600.txt", O::Unchanged}}},
         {2, 0}},
        {"NFKC: two names become one",
         CharForm::Nfkc,
         {"1.txt", "\u2460.txt"},
         {{"1.txt", {"1.txt", O::Unchanged}}, {"\u2460.txt", {"1.txt", O::TakenByWaiting}}},
         {0, 1}},
    };
}

// Compares by old name and not by position, so a case need not know the order in which the report
// lists its targets.
void ExpectTargets(const RenameReport& report, const RunCase& c) {
    std::map<std::string, Expected> got;
    for (const auto& t : report.Targets) {
        // A second target with the same old name would overwrite the first here, and the size
        // check below would then come up short.
        got[EncodeUtf8Escaped(t.OldName)] = {EncodeUtf8Escaped(t.NewName), t.Outcome};
    }
    // A failed ASSERT leaves this helper only, not the test that called it. The size check also
    // catches targets the case doesn't list, which the loop below would not notice.
    ASSERT_EQ(got.size(), c.targets.size()) << c.what;
    for (const auto& [old, want] : c.targets) {
        // Has to come before the lookups, because operator[] would insert an empty entry for an
        // absent name and the failure would then show an empty string instead of the real cause.
        ASSERT_TRUE(got.count(old)) << c.what << ": " << old;
        EXPECT_EQ(got[old].newName, want.newName) << c.what << ": " << old;
        EXPECT_EQ(got[old].outcome, want.outcome) << c.what << ": " << old;
    }
    EXPECT_EQ(report.Counts, c.counts) << c.what;
}

// The preview must predict exactly what the run then does, and the undo must bring back both names
// and contents. The table is checked against the preview alone; the run is tied to it by comparing
// the two reports whole.
TEST_F(CharFormsRunTest, PreviewRunAndUndoAgreeForEveryCommand) {
    for (const RunCase& c : RunCases()) {
        // A folder of its own for each case, separate from the fixture's dir, keeps files of one
        // command from taking names that another wants.
        TempFolder folder;
        folder.Create(c.files);
        // Names alone would not show two files that came back with their names swapped. The
        // snapshot pairs each name with its contents, so it does.
        const auto before = folder.Snapshot();
        const std::vector<std::string> namesBefore = folder.Names();

        RenameOptions options = Options(0);
        options.Rule = RenameRule::Convert;
        options.Conversion = c.conversion;
        // Options is set up for the fixture's dir; the run has to be pointed at this case's
        // folder.
        options.Folder = folder.Folder();
        RenameReport predicted;
        // Drops the messages that the run and undo of the previous case left, which would
        // otherwise fail the check that the preview is silent.
        host = {};
        ASSERT_EQ(PreviewRename(options, host, predicted), RunStatus::Done) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;
        ExpectTargets(predicted, c);

        RenameReport real;
        ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done) << c.what;
        // Covers names, outcomes and counts at once, so ExpectTargets need not be called again for
        // the run.
        EXPECT_EQ(real, predicted) << c.what;
        for (const auto& [old, want] : c.targets) {
            // A taken name does exist, but as another file: after "two names become one", A1.txt
            // holds the contents of the file that was renamed first. The checks below would fail
            // on it.
            if (want.outcome != O::Renamed) continue;
            EXPECT_TRUE(folder.Exists(want.newName)) << c.what << ": " << want.newName;
            EXPECT_EQ(folder.ReadFile(want.newName), old) << c.what;  // the same file
        }
        // Where nothing was renamed there is nothing to undo. The two {0, 1} cases end here.
        if (c.counts.ConvertedCount == 0) continue;
        ASSERT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
    }
}

// The same command first on chosen entries, then on the whole folder narrowed by extension. The
// second run starts from what the first left behind.
TEST_F(CharFormsRunTest, WorksOnTheSelectionOrTheFilteredFolder) {
    dir.Create({"\uFF21.jpg", "\uFF22.jpg", "\uFF23.png"});
    RenameOptions options = Options(0);
    options.Rule = RenameRule::Convert;
    options.Conversion = CharForm::HalfWidthAscii;
    // The flag marks the selected entry. All three names would convert, so a run that ignored it
    // would rename more than B.jpg.
    options.FileEntries = {{u"\uFF21.jpg", false}, {u"\uFF22.jpg", true}, {u"\uFF23.png", false}};
    ASSERT_EQ(RunRename(options, host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"B.jpg", "\uFF21.jpg", "\uFF23.png"}));

    // With no entries given, the run takes its files from the folder, and the filter decides. The
    // full-width A.jpg would still convert but stays, being no png.
    options.FileEntries.clear();
    options.ExtensionFilter = u"png";
    ASSERT_EQ(RunRename(options, host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"B.jpg", "C.png", "\uFF21.jpg"}));
}

// Where the volume takes names differing only in case for one entry (every folder on
// Windows, exFAT elsewhere), a change of case alone is the rename of the file itself.
TEST(CharFormsFoldingFolder, ACaseOnlyResultIsTheFilesOwnRename) {
    // Nothing here touches a disk: the prediction works on a model built from the names, so the
    // folding behaviour can be checked on volumes that tell case apart.
    RenameOptions options;
    options.Folder = u"folder/";
    options.Rule = RenameRule::Convert;
    options.Conversion = CharForm::LowerExtension;
    const std::vector<std::u16string> names = {u"A.JPG", u"b.jpg"};
    const std::vector<std::u16string> targets = {u"A.JPG", u"b.jpg"};
    const RenameReport report =
        PredictRenames(options, targets, ModelForRun(names, true, targets, u"", u"", true), u"");
    ASSERT_EQ(report.Targets.size(), 2u);
    // With case ignored, A.jpg is the same entry as A.JPG. Taking that entry for another file
    // would report the name as taken, where the file is only in its own way.
    EXPECT_EQ(report.Targets[0].NewName, u"A.jpg");
    EXPECT_EQ(report.Targets[0].Outcome, O::Renamed);
    // b.jpg already has a lower-case extension. Folding must not turn an identical name into a
    // rename.
    EXPECT_EQ(report.Targets[1].Outcome, O::Unchanged);
    options.Conversion = CharForm::Upper;
    // The model is built afresh from the same names, so the first prediction has no bearing on
    // this one. Now b.jpg is the file that changes by case alone.
    const RenameReport upper =
        PredictRenames(options, targets, ModelForRun(names, true, targets, u"", u"", true), u"");
    EXPECT_EQ(upper.Targets[1].NewName, u"B.JPG");
    EXPECT_EQ(upper.Targets[1].Outcome, O::Renamed);
}

// After NFKC the old name can't be worked out: a circled 1 and a plain 1 both end as "1". The note
// says so, and adds that the undo can still restore it.
TEST_F(CharFormsRunTest, OnlyNfkcIsMarkedAsNotDerivableFromTheNewName) {
    RenameOptions options = Options(0);
    options.Rule = RenameRule::Convert;
    options.Conversion = CharForm::Nfkc;
    EXPECT_EQ(ConversionNote(options),
              u"※互換文字の変換は、新しい名前だけからは元の名前が分かりません（「元に戻す」では戻せ"
              u"ます）。");
    // One file that really converts, so the preview has a result to carry the note with.
    dir.Create({"\u2460.txt"});
    RenamePreview preview;
    ASSERT_EQ(PreviewRename(options, host, preview), RunStatus::Done);
    EXPECT_EQ(preview.Note, ConversionNote(options));
    options.Conversion = CharForm::Lower;
    EXPECT_EQ(ConversionNote(options), u"");
    options.Rule = RenameRule::Normalize;
    EXPECT_EQ(ConversionNote(options), u"");
}

}  // namespace
}  // namespace rivenor::testing
