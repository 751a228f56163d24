// The dry run of a rename: it refuses what the run refuses, touches nothing, and predicts
// each target's outcome exactly as the real run then turns out on the same folder.

#include "rename/rename_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "platform/characters.h"
#include "platform/file_identity.h"
#include "platform/regex.h"
#include "rename/rename_plan.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor {
// These printers sit in the namespace of the types they print because GoogleTest finds them by
// argument-dependent lookup; in the testing namespace below they would be passed over and failures
// would show raw bytes.
inline void PrintTo(RenameOutcome o, std::ostream* os) { *os << "outcome " << static_cast<int>(o); }
inline void PrintTo(const TargetOutcome& t, std::ostream* os) {
    *os << EncodeUtf8Escaped(t.OldName) << " -> " << EncodeUtf8Escaped(t.NewName) << " ("
        << static_cast<int>(t.Outcome) << ')';
}
inline void PrintTo(const RenameReport& r, std::ostream* os) {
    *os << r.Counts.ConvertedCount << " converted, " << r.Counts.FailedCount << " failed:";
    for (const auto& t : r.Targets) {
        *os << "\n  ";
        // The overload for one target does the work, so a report prints as its counts and then one
        // line per target.
        PrintTo(t, os);
    }
}
}  // namespace rivenor

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;
using O = RenameOutcome;

// One row of the big table: a folder, the inputs, and what both preview and run must make of them.
// A name ending in a slash is made as a folder. When refusal is set, expected stays empty, because
// no outcomes are compared then.
struct PreviewCase {
    const char* what;
    std::vector<std::string> files;  // each file holds its own name
    // The numbers run as the cases below use them: 0 replaces, 1 adds, 2 renumbers, 3 reverses the
    // order and 4 deletes a part.
    std::int16_t rule;
    // May be null when the rule needs no further input. It is applied last and so may override
    // what OptionsFor filled in.
    std::function<void(RenameOptions&)> set;
    std::vector<std::u16string> selected;  // empty: the whole folder
    std::vector<O> expected;               // per target, in run order
    // A call on the log that fails while both run, and the refusal that both then give
    // (after the folder's path) instead of renaming.
    std::optional<platform::FsCall> logFault = std::nullopt;
    // Empty means that the run is expected to go ahead.
    std::u16string refusal = u"";
};

// What the folder must look like after the run: the file of each renamed target under its
// new name, everything else where it was.
Files AfterRenames(Files files, const RenameReport& report) {
    // The new names are gathered apart because one target's new name can be another's old one.
    // Reversing a and c in a single map would write a's content over the entry of c before c had
    // been moved.
    Files moved;
    for (const auto& t : report.Targets) {
        if (t.Outcome != O::Renamed) continue;
        const std::string from = EncodeUtf8Escaped(t.OldName);
        // at() throws if the report claims to have renamed a file that was not in the folder, so a
        // false claim cannot slip through as an empty entry.
        moved[EncodeUtf8Escaped(t.NewName)] = files.at(from);
        files.erase(from);
    }
    // merge leaves a key alone that files still holds. Had a run overwritten a file that stayed,
    // the folder would then differ from this map, as each file holds its own name.
    files.merge(moved);
    return files;
}

class PreviewTest : public RenameTest {
protected:
    // Builds new options on each call. Preview and run may write normalised texts back into
    // theirs, so the table test gives each of them its own set.
    RenameOptions OptionsFor(const PreviewCase& c, const TempFolder& folder) const {
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        if (c.set) c.set(options);
        return options;
    }
};

// For each case the preview runs first and must leave the folder as it was; the real run then
// works on that same folder. The outcomes are checked against the table, the run's report against
// the preview's, and the folder against the report.
TEST_F(PreviewTest, PredictsWhatTheRunThenDoesOutcomeByOutcome) {
    const std::u16string logName = u"Rivenor.log";
    // Outcomes stand in run order. In the first renumbering case a.jpg takes img001.jpg, b.png
    // finds img002.png held by a file outside the selection, and c.jpg gets number 2 again as
    // img002.jpg, which is free because the extension differs.
    std::vector<PreviewCase> cases = {
        {"replace onto a file that is not a target",
         {"a.txt", "b.txt"},
         0,
         [](auto& o) { o.TargetText = u"a", o.ReplacementText = u"b"; },
         {u"a.txt"},
         {O::TakenByOther}},
        {"replace onto a target that keeps its name",
         {"a.txt", "b.txt"},
         0,
         [](auto& o) { o.TargetText = u"a", o.ReplacementText = u"b"; },
         {},
         {O::TakenByWaiting, O::Unchanged}},
        {"add onto a target not renamed yet",
         {"a.txt", "old_a.txt"},
         1,
         [](auto& o) { o.TargetText = u"old_"; },
         {u"a.txt", u"old_a.txt"},
         {O::TakenByWaiting, O::Renamed}},
        {"renumber: a failed target leaves its number to the next",
         {"a.jpg", "b.png", "c.jpg", "img002.png"},
         2,
         [](auto& o) { o.TargetText = u"img", o.DigitsText = u"3"; },
         {u"a.jpg", u"b.png", u"c.jpg"},
         {O::Renamed, O::TakenByOther, O::Renamed}},
        {"renumber into names freed on the way",
         {"2.txt", "x.txt", "1.txt.bak"},
         2,
         nullptr,
         {u"2.txt", u"x.txt"},
         {O::Renamed, O::Renamed}},
        {"two targets want one name",
         {"ab.txt", "ac.txt"},
         4,
         [](auto& o) {
             // One character cut from the end, before the extension, turns ab.txt and ac.txt both
             // into a.txt. The first gets it; the second meets a name that a renamed target
             // already bears.
             o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"1", o.DeleteSide = PartSide::After;
         },
         {},
         {O::Renamed, O::TakenByRenamed}},
        {"a folder and a hidden file hold names too",
         {"a.txt", "new_a.txt/", "xh", ".h"},
         0,
         [](auto& o) { o.TargetText = u"x", o.ReplacementText = u"."; },
         {u"xh"},
         {O::TakenByOther}},
        {"a folder holds the new name",
         {"a.txt", "new_a.txt/"},
         1,
         [](auto& o) { o.TargetText = u"new_"; },
         {},
         {O::TakenByOther}},
        {"leading spaces dropped",
         {"xa.txt", "x b.txt", "q.txt"},
         0,
         [](auto& o) { o.TargetText = u"x", o.ReplacementText = u" "; },
         {},
         {O::Unchanged, O::Renamed, O::Renamed}},
        {"a name that would leave the folder",
         {"abc", "x"},
         0,
         [](auto& o) { o.TargetText = u"abc", o.ReplacementText = u".."; },
         {},
         {O::InvalidName, O::Unchanged}},
        {"an empty name",
         {"_abc", "abc"},
         4,
         [](auto& o) {
             // From the delimiter on everything goes, so _abc would be left with no name at all.
             // The name abc has no underscore and is left alone.
             o.DeleteText = u"_", o.DeleteSide = PartSide::After, o.IncludeDelimiter = true;
         },
         {},
         {O::InvalidName, O::Unchanged}},
        {"a selected file that is gone",
         {"a.txt"},
         1,
         [](auto& o) { o.TargetText = u"n"; },
         {u"gone.txt", u"a.txt"},
         {O::NoFile, O::Renamed}},
        {"reverse order",
         {"a.txt", "b.txt", "c.txt"},
         3,
         nullptr,
         {},
         {O::Renamed, O::Renamed, O::Renamed}},
        {"reverse order with tildes",
         {"a.txt", "b.txt", "~x.txt", "~1"},
         3,
         nullptr,
         {u"a.txt", u"b.txt", u"~x.txt"},
         {O::Renamed, O::Renamed, O::Renamed}},
        {"reverse order: temporary names step round a file that bears one",
         {"a", "b", "~1", "~~1"},
         3,
         nullptr,
         {u"a", u"b"},
         {O::Renamed, O::Renamed}},
        {"reverse order of one extension beside an unrelated temporary-looking file",
         {"a.txt", "b.txt", "c.txt", "~1", "~2"},
         3,
         [](auto& o) { o.ExtensionFilter = u"txt"; },
         {},
         {O::Renamed, O::Renamed, O::Renamed}},
        {"renumbering a folder numbered before",
         {"img001.jpg", "img002.jpg", "img003.jpg", "photo.jpg"},
         2,
         [](auto& o) { o.TargetText = u"img", o.DigitsText = u"3", o.ExtensionFilter = u"jpg"; },
         {},
         {O::Renamed, O::Renamed, O::Renamed, O::Renamed}},
        {"renumbering a selection whose numbers are out of order",
         {"img001.jpg", "img002.jpg"},
         2,
         [](auto& o) { o.TargetText = u"img", o.DigitsText = u"3"; },
         {u"img002.jpg", u"img001.jpg"},
         {O::TakenByWaiting, O::Renamed}},
        {"the file's own name, reached by dropping leading spaces",
         {"q.txt"},
         0,
         [](auto& o) { o.TargetText = u"q", o.ReplacementText = u" q"; },
         {},
         {O::Renamed}},
        {"characters beyond 16 bits cut by count from the front",
         {"😀abc.txt", "𠮷abc.txt", "𠮷野家.txt"},
         4,
         [](auto& o) {
             // The first character of each name is two UTF-16 units long. Cut whole, it leaves
             // abc.txt twice, hence the clash; cutting a single unit would leave two different
             // halves in front and no clash.
             o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"1",
             o.DeleteSide = PartSide::Before;
         },
         {},
         {O::Renamed, O::TakenByRenamed, O::Renamed}},
        {"characters beyond 16 bits cut by count from the end",
         {"写真😀.jpg", "写真.jpg"},
         4,
         [](auto& o) {
             // Without the emoji the name is that of the second file, which is not selected and so
             // keeps it.
             o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"1", o.DeleteSide = PartSide::After;
         },
         {u"写真😀.jpg"},
         {O::TakenByOther}},
        {"reverse order: a selected file is gone",
         {"a", "c"},
         3,
         nullptr,
         {u"a", u"gone", u"c"},
         {O::TakenByWaiting, O::NoFile, O::NotParked}},
        {"old log: not a target of the whole folder",
         {"a.txt", "Rivenor.log"},
         1,
         [](auto& o) { o.TargetText = u"n", o.WriteLog = true; },
         {},
         {O::Renamed}},
        {"selected log while the new one is written",
         {"a.txt", "Rivenor.log"},
         1,
         [](auto& o) { o.TargetText = u"n", o.WriteLog = true; },
         {u"Rivenor.log", u"a.txt"},
         {O::LogInUse, O::Renamed}},
        {"selected log deleted before its turn",
         {"a.txt", "Rivenor.log"},
         1,
         [](auto& o) { o.TargetText = u"n"; },
         {u"Rivenor.log", u"a.txt"},
         {O::NoFile, O::Renamed}},
        {"reverse order stopped by the open log",
         {"a.txt", "Rivenor.log"},
         3,
         [](auto& o) { o.WriteLog = true; },
         {u"a.txt", u"Rivenor.log"},
         {O::TakenByOther, O::LogInUse}},
        {"new name is the open log",
         {"Rivenor.txt"},
         0,
         [](auto& o) {
             // Only the extension is searched, so Rivenor.txt becomes Rivenor.log. The run has
             // that file open as its log by then, and the name counts as taken.
             o.TargetText = u"txt", o.ReplacementText = u"log",
             o.ExtensionScope = NamePart::Extension, o.WriteLog = true;
         },
         {},
         {O::TakenByOther}},
        {"new name is the old log, deleted first",
         {"Rivenor.txt", "Rivenor.log"},
         0,
         [](auto& o) {
             // The same rename without a log succeeds: the old log is deleted before the first
             // rename and its name is free when the target's turn comes.
             o.TargetText = u"txt", o.ReplacementText = u"log",
             o.ExtensionScope = NamePart::Extension;
         },
         {u"Rivenor.txt"},
         {O::Renamed}},
    };
    // The old log is deleted whether or not a new one is to be written, so a failing deletion must
    // refuse the run both ways.
    for (const bool writeLog : {true, false}) {
        cases.push_back({"an old log that cannot be deleted",
                         {"a.txt", "Rivenor.log"},
                         1,
                         [writeLog](auto& o) { o.TargetText = u"n", o.WriteLog = writeLog; },
                         {},
                         {},
                         platform::FsCall::Unlink,
                         u"Rivenor.log が削除出来ないため、処理は行いません。"});
    }
    // The filter matches nothing, yet the refusal over the log must come instead of the message
    // that no file was found. There is no target to show here, which leads to the Stopped branch
    // in the loop below.
    cases.push_back({"an old log that cannot be deleted, nothing to rename",
                     {"a.txt", "Rivenor.log"},
                     1,
                     [](auto& o) { o.TargetText = u"n", o.ExtensionFilter = u"png"; },
                     {},
                     {},
                     platform::FsCall::Unlink,
                     u"Rivenor.log が削除出来ないため、処理は行いません。"});
    // There is no old log in this folder, so the deletion cannot be what fails; the refusal comes
    // from creating the new one and has its own wording.
    cases.push_back({"a log that cannot be created",
                     {"a.txt"},
                     1,
                     [](auto& o) { o.TargetText = u"n", o.WriteLog = true; },
                     {u"a.txt"},
                     {},
                     platform::FsCall::CreateFile,
                     u"Rivenor.log が開けないため、処理は行いません。"});
    // A folder is never deleted as an old log, and the log cannot be opened over it.
    cases.push_back({"a folder bearing the log's name",
                     {"a.txt", "Rivenor.log/"},
                     1,
                     [](auto& o) { o.TargetText = u"n", o.WriteLog = true; },
                     {u"a.txt"},
                     {},
                     {},
                     u"Rivenor.log が開けないため、処理は行いません。"});
    // What the user sees as one character goes whole: the cut name is then another file's.
    // Where the system has no grapheme rules (Wine) code points are cut, and renamed.
    const O cutWhole = platform::KnowsWholeCharacters() ? O::TakenByOther : O::Renamed;
    cases.push_back({"a family emoji cut by count from the front",
                     {"👨‍👩‍👧 family.jpg", "family.jpg"},
                     4,
                     [](auto& o) {
                         // Cutting the joined family as one character leaves a leading space and
                         // family.jpg; the space is dropped and the name is that of the unselected
                         // file. Cutting by code point removes only the first person, and the rest
                         // is a free name.
                         o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"1",
                         o.DeleteSide = PartSide::Before;
                     },
                     {u"👨‍👩‍👧 family.jpg"},
                     {cutWhole}});
    cases.push_back({"a kana with a separate voiced mark cut by count from the end",
                     {"\xE3\x83\xA9\xE3\x82\xAB\xE3\x82\x99.txt", "\xE3\x83\xA9.txt"},
                     4,
                     [](auto& o) {
                         // The kana and its voiced mark go together and leave the other file's
                         // name. By code point only the mark would go, and the longer name is
                         // free. The names are written as escapes to keep the mark separate;
                         // composed, it would be a single code point and test nothing.
                         o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"1",
                         o.DeleteSide = PartSide::After;
                     },
                     {u"\u30E9\u30AB\u3099.txt"},
                     {cutWhole}});
    // A name one unit over the limit, which every volume refuses.
    cases.push_back({"a name longer than the volume allows",
                     {std::string(251, 'a') + ".txt", "b.txt"},
                     1,
                     [](auto& o) { o.TargetText = u"い"; },
                     {},
                     {O::NameTooLong, O::Renamed}});
    if (NamesAreBytes()) {
        // 253 bytes of UTF-8 in 87 UTF-16 units: POSIX volumes count bytes. (Windows counts
        // units, but Wine stores names as UTF-8 bytes beneath, so this stays off there.)
        std::string longName;
        // 83 kana of three bytes are 249, and the extension makes 253. The added kana brings 256,
        // one byte over the usual 255, while the count in UTF-16 units only goes from 87 to 88.
        for (int i = 0; i < 83; ++i) longName += "あ";
        cases.push_back({"a name whose bytes exceed the limit",
                         {longName + ".txt"},
                         1,
                         [](auto& o) { o.TargetText = u"い"; },
                         {},
                         {O::NameTooLong}});
    }
    // The orders, start and step, and names freed first, planned as they are carried out.
    cases.push_back({"natural order, from 0 in steps of 10",
                     {"img1.jpg", "img10.jpg", "img2.jpg", "p10.jpg"},
                     2,
                     [](auto& o) {
                         // Natural order makes img1, img2, img10 of a selection given as img10,
                         // img1, img2. Plain name order would put img10 before img2.
                         o.TargetText = u"p", o.SortOrder = TargetOrder::Natural;
                         // img1.jpg gets p0.jpg. The next number is 10, and p10.jpg belongs to a
                         // file outside the selection; the failed img2.jpg leaves the number to
                         // img10.jpg, which fails on it too.
                         o.StartNumber = 0, o.NumberStep = 10, o.ExtensionFilter = u"jpg";
                     },
                     {u"img10.jpg", u"img1.jpg", u"img2.jpg"},
                     {O::Renamed, O::TakenByOther, O::TakenByOther}});
    // The targets want img001 to img004 in turn. Working from the free end, img002 moves to
    // img003, img001 to img002 and a.jpg to img001. Only z.jpg fails, as img004.jpg is not a
    // target and will not move away.
    cases.push_back(
        {"names freed first: a shift by one and a non-target holder",
         {"a.jpg", "img001.jpg", "img002.jpg", "img004.jpg", "z.jpg"},
         2,
         [](auto& o) { o.TargetText = u"img", o.DigitsText = u"3", o.FreeNamesFirst = true; },
         {u"a.jpg", u"img001.jpg", u"img002.jpg", u"z.jpg"},
         {O::Renamed, O::Renamed, O::Renamed, O::TakenByOther}});
    cases.push_back({"names freed first: a swap through a temporary name",
                     {"p1.txt", "p2.txt", "q.txt"},
                     2,
                     [](auto& o) {
                         // Neither of the two names can be freed first, since each target wants
                         // the other's, so one file has to step aside for a while.
                         o.TargetText = u"p", o.FreeNamesFirst = true;
                         // The manual order, not the order of the selection, decides the numbers:
                         // p2.txt comes first and wants p1.txt, and p1.txt wants p2.txt.
                         o.SortOrder = TargetOrder::Manual, o.ManualOrder = {u"p2.txt", u"p1.txt"};
                     },
                     {u"p1.txt", u"p2.txt"},
                     {O::Renamed, O::Renamed}});
    // Finding across forms, and by pattern where the system has regular expressions.
    cases.push_back(
        {"across forms onto a file that is not a target",
         {"ＡＢＣ.txt", "x.txt", "abc.txt"},
         0,
         [](auto& o) { o.IgnoreCharForms = true, o.TargetText = u"abc", o.ReplacementText = u"x"; },
         {u"ＡＢＣ.txt"},
         {O::TakenByOther}});
    // Without regular expressions in the system these cases could not give the outcomes listed, so
    // they are left out there.
    if (platform::RegexAvailable()) {
        cases.push_back({"groups swapped: two names that would trade places both fail",
                         {"a-b.txt", "b-a.txt", "c-d.txt"},
                         0,
                         [](auto& o) {
                             // a-b.txt wants b-a.txt and the other way round. Unlike the swap
                             // above, FreeNamesFirst is not set, so nothing steps aside: the first
                             // fails on a waiting target and, keeping its name, blocks the second.
                             // c-d.txt has no such partner.
                             o.UseRegex = true, o.TargetText = u"^(\\w)-(\\w)$",
                             o.ReplacementText = u"$2-$1";
                         },
                         {},
                         {O::TakenByWaiting, O::TakenByWaiting, O::Renamed}});
        cases.push_back({"a delimiter pattern cutting two names to one",
                         {"a1x.txt", "a22y.txt"},
                         4,
                         [](auto& o) {
                             // The pattern finds 1 in a1x and 22 in a22y. With the digits and all
                             // behind them gone both are left as a, and the second comes too late.
                             o.UseRegex = true, o.DeleteText = u"\\d+",
                             o.DeleteSide = PartSide::After, o.IncludeDelimiter = true;
                         },
                         {},
                         {O::Renamed, O::TakenByRenamed}});
    }
    if (NamesAreBytes()) {
        // A byte that is not UTF-8 appears in a name as a lone surrogate: 0xFF as DCFF, 0xE9 as
        // DCE9. The first target wants 1.txt, which is held; the second then gets the same number
        // but has no extension, so the name 1 is free.
        cases.push_back({"names that are not UTF-8",
                         {"\xff.txt", "caf\xe9", "1.txt"},
                         2,
                         nullptr,
                         {u"\xDCFF.txt", u"caf\xDCE9"},
                         {O::TakenByOther, O::Renamed}});
    }

    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        const Files before = folder.Snapshot();
        const std::vector<std::string> namesBefore = folder.Names();

        std::optional<platform::ScopedFaultHook> fault;
        // The optional is declared outside the condition so that the hook outlives it and stays in
        // force for both the preview and the run, until this case ends.
        if (c.logFault) fault.emplace(FailCalls(*c.logFault, "Rivenor.log", 1000, EACCES));
        RenameOptions previewOptions = OptionsFor(c, folder);
        RenamePreview preview;
        // The host is emptied for each case; messages left from an earlier one would spoil the
        // checks for silence.
        host = {};
        const RunStatus previewed = PreviewRename(previewOptions, host, preview);
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
        EXPECT_EQ(folder.Names(), namesBefore) << c.what;
        // The preview must not leave a record to undo either, or the user would be offered to take
        // back a rename that did not happen.
        EXPECT_FALSE(HasUndo(folder.Folder())) << c.what;
        if (!c.refusal.empty()) {
            const std::u16string refusal = folder.Folder() + c.refusal;
            // With no target to show, the refusal is said as the run says it.
            if (previewed == RunStatus::Stopped) {
                // A stopped preview has nothing to display, so the refusal has to reach the user
                // as a message.
                EXPECT_EQ(host.messages, std::vector{Error(refusal)}) << c.what;
            } else {
                // With targets to show, the refusal travels inside the preview and no message is
                // raised, so the user is not told twice.
                EXPECT_EQ(preview.Refusal, refusal) << c.what;
                EXPECT_TRUE(host.messages.empty()) << c.what;
            }
            RenameOptions runOptions = OptionsFor(c, folder);
            host = {};
            EXPECT_EQ(RunRename(runOptions, host), RunStatus::Stopped) << c.what;
            // Only the last message is compared, which allows the run to have asked its questions
            // before it refused.
            EXPECT_EQ(host.LastMessage(), Error(refusal)) << c.what;
            EXPECT_EQ(folder.Snapshot(), before) << c.what;
            continue;
        }
        ASSERT_EQ(previewed, RunStatus::Done) << c.what;
        EXPECT_TRUE(preview.Refusal.empty()) << c.what;
        const RenameReport& predicted = preview.Report;
        EXPECT_TRUE(host.messages.empty()) << c.what;  // no question, no summary
        EXPECT_TRUE(host.focusMoves.empty()) << c.what;
        std::vector<O> outcomes;
        for (const auto& t : predicted.Targets) outcomes.push_back(t.Outcome);
        // Checked against the table as well as against the run below: were preview and run wrong
        // in the same way, comparing just the two would not notice.
        EXPECT_EQ(outcomes, c.expected) << c.what;

        RenameOptions runOptions = OptionsFor(c, folder);
        RenameReport real;
        ASSERT_EQ(RunRename(runOptions, host, &real), RunStatus::Done) << c.what;
        // The whole report is compared, old and new names and the counts included, not just the
        // outcomes.
        EXPECT_EQ(real, predicted) << c.what;

        // An old log never survives a run; a new one is no target's file.
        Files start = before;
        // The old log must go before the renames are applied. In the case where Rivenor.txt
        // becomes Rivenor.log, erasing it afterwards would remove the renamed file instead.
        start.erase(EncodeUtf8Escaped(logName));
        Files after = folder.Snapshot();
        // Taken out only if a log was asked for. Otherwise a log found in the folder is either a
        // renamed target or an unwanted file, and must count.
        if (runOptions.WriteLog) after.erase(EncodeUtf8Escaped(logName));
        EXPECT_EQ(after, AfterRenames(start, real)) << c.what;
    }
}

// The preview is the user's consent to its plan: a run started from it renames the shown
// targets, each still borne by the file that bore it, or nothing at all.
TEST_F(PreviewTest, ARunFromThePreviewRenamesTheShownTargetsOrNothing) {
    namespace fs = std::filesystem;
    // What matters is which file bears each shown name, not what it contains: writing to b.txt
    // keeps the plan valid, while putting another file in its place does not. Files outside the
    // filter or beside a selection do not matter.
    const struct {
        const char* what;
        std::vector<std::u16string> selected;  // empty: the whole folder
        std::function<void(const TempFolder&)> change;
        bool asShown;
    } cases[] = {
        {"nothing changed", {}, nullptr, true},
        {"a shown file written to", {}, [](auto& f) { f.WriteFile("b.txt", "more"); }, true},
        {"a file of another extension added", {}, [](auto& f) { f.WriteFile("n.jpg", ""); }, true},
        {"a file added", {}, [](auto& f) { f.WriteFile("new.txt", ""); }, false},
        {"a shown file deleted", {}, [](auto& f) { fs::remove(f.path() / "b.txt"); }, false},
        {"a file added and a shown one deleted",
         {},
         [](auto& f) {
             // One target comes and one goes, so there are still two; comparing the number of
             // targets would miss this change.
             f.WriteFile("new.txt", "");
             fs::remove(f.path() / "a.txt");
         },
         false},
        {"a shown file replaced by another of its name",
         {},
         [](auto& f) {
             // The name a.txt is there before and after, but a different file bears it, so
             // comparing names would not be enough.
             f.WriteFile("other", "other");
             fs::rename(f.path() / "other", f.path() / "a.txt");
         },
         false},
        {"two shown names swapped",
         {},
         [](auto& f) {
             // The detour through a third name is needed because fs::rename replaces an existing
             // target; renaming a.txt straight to b.txt would destroy b.txt. Afterwards the list
             // of names is the same, only the files behind them differ.
             fs::rename(f.path() / "a.txt", f.path() / "t");
             fs::rename(f.path() / "b.txt", f.path() / "a.txt");
             fs::rename(f.path() / "t", f.path() / "b.txt");
         },
         false},
        {"a selection: a file added beside it",
         {u"b.txt"},
         [](auto& f) { f.WriteFile("new.txt", ""); },
         true},
        {"a selection: its file deleted",
         {u"b.txt"},
         [](auto& f) { fs::remove(f.path() / "b.txt"); },
         false},
        {"a selection: a name that had no file now has one",
         {u"gone.txt", u"a.txt"},
         [](auto& f) { f.WriteFile("gone.txt", ""); },
         false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // c.jpg lies outside the txt filter and is no target, which is why another jpg may be
        // added without outdating the plan.
        folder.Create({"a.txt", "b.txt", "c.jpg"});
        PreviewCase inputs{
            c.what,     {}, 1, [](auto& o) {
                               o.TargetText = u"Z_", o.ExtensionFilter = u"txt"; },
            c.selected, {}};
        RenameOptions options = OptionsFor(inputs, folder);
        RenamePreview preview;
        host = {};
        ASSERT_EQ(PreviewRename(options, host, preview), RunStatus::Done) << c.what;
        if (c.change) c.change(folder);
        const Files before = folder.Snapshot();

        RenameReport real;
        // The run gets the same options that went through the preview, together with the preview's
        // targets as the plan to hold it to. The start question is skipped.
        const RunStatus status =
            RunRename(options, host, &real, StartQuestion::Skip, &preview.Targets);
        if (c.asShown) {
            EXPECT_EQ(status, RunStatus::Done) << c.what;
            EXPECT_EQ(real.Targets, preview.Report.Targets) << c.what;
            continue;
        }
        EXPECT_EQ(status, RunStatus::Outdated) << c.what;
        // The warning must be the only message: a plan that is gone leads to no question and no
        // summary.
        EXPECT_EQ(host.messages,
                  (std::vector{Warning(u"プレビューの後でフォルダの内容が変わりました。"
                                       u"プレビューを更新しました。")}))
            << c.what;
        // Nothing may have been renamed, not even those targets that are still as shown; the plan
        // holds as a whole or not at all.
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
        EXPECT_FALSE(HasUndo(folder.Folder())) << c.what;
    }
}

// The run deletes an old log before it renames: a selected old log was shown as a name
// without a file. When the plan shown is gone, the old log is kept and nothing is asked.
TEST_F(PreviewTest, ARunFromThePreviewAndTheOldLog) {
    const struct {
        const char* what;
        bool selected;
        const char* added;  // a file made after the preview, or null
        bool asShown;
    } cases[] = {
        {"whole folder", false, nullptr, true},
        {"the old log selected", true, nullptr, true},
        {"whole folder, a file added", false, "new.txt", false},
        {"a selection, a file made under a selected name", true, "gone.txt", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt"});
        // The content tells the old log from a new one. Had the run deleted it and written its
        // own, the snapshot comparison at the end would fail even though the name is there.
        folder.WriteFile("Rivenor.log", "old log");
        RenameOptions options = Options(0);
        options.Folder = folder.Folder();
        options.TargetText = u"a";
        options.ReplacementText = u"na";
        options.WriteLog = true;
        // gone.txt has no file at the time of the preview. While that stays so the plan is valid;
        // a file made under the name outdates it.
        if (c.selected) options.FileEntries = Selected({u"Rivenor.log", u"a.txt", u"gone.txt"});
        RenamePreview preview;
        host = {};
        ASSERT_EQ(PreviewRename(options, host, preview), RunStatus::Done) << c.what;
        if (c.added != nullptr) folder.WriteFile(c.added, "");
        // Taken after the change and before the run, so it holds the added file and the old log,
        // and both must still be there after a refusal.
        const Files before = folder.Snapshot();
        RenameReport real;
        const RunStatus status =
            RunRename(options, host, &real, StartQuestion::Skip, &preview.Targets);
        if (c.asShown) {
            EXPECT_EQ(status, RunStatus::Done) << c.what;
            EXPECT_EQ(real, preview.Report) << c.what;
            EXPECT_TRUE(folder.Exists("na.txt")) << c.what;
            continue;
        }
        EXPECT_EQ(status, RunStatus::Outdated) << c.what;
        EXPECT_EQ(host.messages,
                  (std::vector{Warning(u"プレビューの後でフォルダの内容が変わりました。"
                                       u"プレビューを更新しました。")}))
            << c.what;
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
    }
}

// The warning concerns files that become hidden, so .a renamed to .c does not count. In the
// reversed pair only a, which gets the name .b, is reported; the file that was .b becomes visible
// and shows as a plain conversion.
TEST_F(PreviewTest, ANameThatComesToBeginWithADotIsSaidToHideTheFile) {
    // The path separator stands in for the kind of system: where it is a slash, a leading dot
    // hides a file. Elsewhere the same renames must happen without a word about hiding.
    const bool hides = platform::PathSeparator() == u'/';
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::int16_t rule;
        std::function<void(RenameOptions&)> set;
        std::vector<std::u16string> selected;
        std::vector<std::string> after;
        std::vector<std::u16string> rows;  // each target's outcome as the preview shows it
        int hidden;
    } cases[] = {
        {"the find text is the whole name before the extension",
         {"abc.txt", "xabc.txt"},
         0,
         [](auto& o) { o.TargetText = u"abc", o.ReplacementText = u""; },
         {},
         {".txt", "x.txt"},
         {u"隠しファイルになる", u"変換"},
         1},
        {"a dot added in front",
         {"a.txt", "b.txt"},
         1,
         [](auto& o) { o.TargetText = u"."; },
         {},
         {".a.txt", ".b.txt"},
         {u"隠しファイルになる", u"隠しファイルになる"},
         2},
        {"a hidden file renamed stays hidden without a word",
         {".a", "b"},
         0,
         [](auto& o) { o.TargetText = u"a", o.ReplacementText = u"c"; },
         {u".a"},
         {".c", "b"},
         {u"変換"},
         0},
        {"reverse order: a name handed over from a hidden file",
         {"a", ".b"},
         3,
         nullptr,
         {u"a", u".b"},
         {".b", "a"},
         {u"隠しファイルになる", u"変換"},
         1},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        PreviewCase inputs{c.what, {}, c.rule, c.set, c.selected, {}};
        RenameOptions options = OptionsFor(inputs, folder);
        // The log is on so that the end of the loop can check that its text says nothing about
        // hidden files.
        options.WriteLog = true;
        RenamePreview preview;
        host = {};
        ASSERT_EQ(PreviewRename(options, host, preview), RunStatus::Done) << c.what;
        std::vector<std::u16string> rows;
        for (const auto& t : preview.Report.Targets) rows.emplace_back(PreviewOutcomeText(t));
        // All targets in these cases are renamed, so on a system where a dot hides nothing every
        // row must read as a plain conversion.
        EXPECT_EQ(rows, hides ? c.rows : std::vector<std::u16string>(c.rows.size(), u"変換"))
            << c.what;
        const int hidden = hides ? c.hidden : 0;
        const std::vector<std::u16string> summary =
            PreviewSummaryLines(CountOutcomes(preview.Report));
        const std::u16string willHide =
            FormatDecimal(hidden) +
            u"件のファイルは名前が「.」で始まるため、隠しファイルになります。";
        // Compares two truth values: the line about hiding closes the summary exactly when some
        // file becomes hidden, and is absent for a count of zero.
        EXPECT_EQ(summary.back() == willHide, hidden > 0) << c.what;

        ASSERT_EQ(RunRename(options, host, nullptr, StartQuestion::Skip), RunStatus::Done)
            << c.what;
        std::vector<std::string> after = c.after;
        after.push_back("Rivenor.log");
        // The log's name has to be sorted in among the others to match the folder's listing: after
        // .b but before a, since capitals come before small letters.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(folder.Names(), after) << c.what;
        const std::u16string done =
            FormatDecimal(hidden) +
            u"件のファイルは名前が「.」で始まるため、隠しファイルになりました。";
        const std::u16string& message = host.LastMessage().text;
        EXPECT_EQ(message.find(done) != std::u16string::npos, hidden > 0) << c.what;
        // Only the part before the first blank line is compared: the number converted and, if
        // there are any, the hidden ones on the next line. Hidden files are also part of the
        // converted number, which is why the row count fits all cases.
        EXPECT_EQ(message.substr(0, message.find(u"\r\n\r\n")),
                  FormatDecimal(static_cast<std::int64_t>(c.rows.size())) +
                      u"件のファイルを変換しました。" + (hidden > 0 ? u"\r\n" + done : u""))
            << c.what;
        EXPECT_EQ(folder.ReadFile("Rivenor.log").find("隠し"), std::string::npos) << c.what;
    }
}

TEST_F(PreviewTest, ARealFailureTheModelCouldNotForeseeStillCounts) {
    // The second rename fails on the file system alone; renumbering then gives its number
    // to the next target, as the run always does.
    dir.Create({"a.jpg", "b.jpg", "c.jpg"});
    RenameOptions options = Options(2);
    options.TargetText = u"n";
    RenameReport predicted, real;
    ASSERT_EQ(PreviewRename(options, host, predicted), RunStatus::Done);
    {
        // The fault lasts only for this block and hits a real rename, which the preview does not
        // perform; that is why the prediction above could not know of it.
        platform::ScopedFaultHook fault(FailCalls(platform::FsCall::Rename, "b.jpg", 1, EACCES));
        ASSERT_EQ(RunRename(options, host, &real), RunStatus::Done);
    }
    EXPECT_EQ(predicted, (RenameReport{{{u"a.jpg", u"n1.jpg", O::Renamed},
                                        {u"b.jpg", u"n2.jpg", O::Renamed},
                                        {u"c.jpg", u"n3.jpg", O::Renamed}},
                                       {3, 0}}));
    // b.jpg fails and gives up number 2, so c.jpg becomes n2.jpg instead of the predicted n3.jpg,
    // and the counts change from 3 and 0 to 2 and 1.
    EXPECT_EQ(real, (RenameReport{{{u"a.jpg", u"n1.jpg", O::Renamed},
                                   {u"b.jpg", u"n2.jpg", O::Failed},
                                   {u"c.jpg", u"n2.jpg", O::Renamed}},
                                  {2, 1}}));
    // Each file holds its first name as content, so this shows that n2.jpg really is the former
    // c.jpg and that b.jpg was left untouched.
    EXPECT_EQ(dir.Snapshot(),
              (Files{{"n1.jpg", "a.jpg"}, {"b.jpg", "b.jpg"}, {"n2.jpg", "c.jpg"}}));
}

// The first part goes through inputs that stop the preview, each with its message and the box that
// gets the focus; the second takes valid inputs through and looks at the texts handed back.
TEST_F(PreviewTest, RefusesWithTheRunsMessagesAndAsksNothing) {
    dir.Create({"a.txt", "b.jpg"});
    struct Case {
        const char* what;
        std::function<void(RenameOptions&)> set;
        std::vector<MessageBoxRequest> messages;
        std::vector<std::u16string> focus;
    } cases[] = {
        {"empty text",
         [](auto& o) { o.Rule = RenameRule::Replace, o.TargetText = u""; },
         {Error(u"対象文字列を入力してください。")},
         {u"Text1"}},
        {"forbidden character in the filter",
         [](auto& o) { o.ExtensionFilter = u" t?t "; },
         {Error(u"ファイル名には次の文字は使えません。\r\n　　　　　　　 \\ / : , ; * ? \" < > |")},
         {u"Text5"}},
        {"selection without a matching file",
         [](auto& o) {
             o.ExtensionFilter = u"png", o.FileEntries = {{u"a.txt", true}};
         },
         {Warning(u"該当するファイルがありませんでした。")},
         {}},
        {"whole folder without a matching file",
         [](auto& o) { o.ExtensionFilter = u"png"; },
         {Warning(u"該当するファイルがありませんでした。")},
         {}},
        {"an extension typed with a dot",
         [](auto& o) { o.ExtensionFilter = u".txt"; },
         {Warning(u"該当するファイルがありませんでした。\r\n"
                  u"拡張子は「.」を付けずに指定してください（例: JPG）。")},
         {}},
    };
    for (const auto& c : cases) {
        RenameOptions options = Options(1);
        options.TargetText = u"x";
        // Applied after the defaults above, so a case can replace the rule or empty the text it
        // starts with.
        c.set(options);
        RenameReport report;
        host = {};
        EXPECT_EQ(PreviewRename(options, host, report), RunStatus::Stopped) << c.what;
        EXPECT_EQ(host.messages, c.messages) << c.what;
        // Compared even where the list is empty: when no file matches, no input is at fault and
        // the focus must stay where it is.
        EXPECT_EQ(host.focusMoves, c.focus) << c.what;
    }
    // Normalised texts go back to the window, as after a run.
    RenameOptions options = Options(4);
    options.DeleteBy = DeleteMeasure::Count;
    options.DeleteText = u"02";
    options.ExtensionFilter = u" txt ";
    RenameReport report;
    host = {};
    EXPECT_EQ(PreviewRename(options, host, report), RunStatus::Done);
    // The leading zero and the spaces around the filter are gone from the caller's own options, so
    // whoever passes them in must expect them to change.
    EXPECT_EQ(options.DeleteText, u"2");
    EXPECT_EQ(options.ExtensionFilter, u"txt");
    EXPECT_TRUE(host.messages.empty());  // the run would ask about the extension; this does not
    // b.jpg is filtered out. a.txt has a single character before its extension, and cutting two
    // leaves the name unchanged instead of empty.
    EXPECT_EQ(report.Targets, (std::vector<TargetOutcome>{{u"a.txt", u"a.txt", O::Unchanged}}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.jpg"}));
}

// Guards the cost on large folders: looking into the directory once per target would give
// thousands of listings here instead of one.
TEST_F(PreviewTest, AWholeFolderIsPlannedFromOneListing) {
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i) dir.WriteFile("f" + std::to_string(i) + ".txt", "");
    RenameOptions options = Options(3);
    RenameReport report;
    int listings = 0;
    {
        // The hook sees each file system call and returns the error it should fail with, where 0
        // lets it through. It counts directory openings and makes any rename fail.
        platform::ScopedFaultHook count([&](platform::FsCall call, std::string_view) {
            listings += call == platform::FsCall::OpenDir;
            return call == platform::FsCall::Rename ? EPERM : 0;  // nothing may be renamed
        });
        ASSERT_EQ(PreviewRename(options, host, report), RunStatus::Done);
    }
    EXPECT_EQ(listings, 1);
    ASSERT_EQ(report.Targets.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(report.Counts, (RenameCounts{kFiles, 0}));
    // Reversing hands the last target's name to the first, which shows that the plan spans the
    // whole folder.
    EXPECT_EQ(report.Targets.front().NewName, report.Targets.back().OldName);
}

// The counts stand for converted, unchanged, failing and, when given, hidden files. A kind with
// none gets no line, except that all zeros give a line of their own. Files to be hidden are also
// among the converted: 3 converted with 2 hidden are three files, not five.
TEST(PreviewSummary, SaysWhatTheRunWillDoKindByKind) {
    struct Case {
        PreviewCounts counts;
        std::vector<std::u16string> lines;
    } cases[] = {
        {{3, 0, 0}, {u"3件のファイルを変換します。"}},
        {{0, 2, 0}, {u"2件のファイルは名前が変わりません。"}},
        {{0, 0, 1}, {u"1件のファイルは変換出来ません。"}},
        {{4, 1, 2},
         {u"4件のファイルを変換します。", u"1件のファイルは名前が変わりません。",
          u"2件のファイルは変換出来ません。"}},
        {{0, 0, 0}, {u"該当するファイルがありません。"}},
        {{3, 1, 0, 2},
         {u"3件のファイルを変換します。", u"1件のファイルは名前が変わりません。",
          u"2件のファイルは名前が「.」で始まるため、隠しファイルになります。"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewSummaryLines(c.counts), c.lines);
}

// The user is told only that a file cannot be converted, not why, so different failures must add
// up. Of the six rows two are renamed, one is unchanged and the other three fail for three
// different reasons, which gives 2, 1, 3.
TEST(PreviewSummary, CountsEveryFailingOutcomeAsOneRow) {
    RenameReport report;
    for (const RenameOutcome outcome :
         {RenameOutcome::Renamed, RenameOutcome::Unchanged, RenameOutcome::TakenByOther,
          RenameOutcome::NameTooLong, RenameOutcome::Renamed, RenameOutcome::NotParked}) {
        report.Targets.push_back({u"a", u"b", outcome});
    }
    EXPECT_EQ(CountOutcomes(report), (PreviewCounts{2, 1, 3}));
}

}  // namespace
}  // namespace rivenor::testing
