// A folder whose volume takes names differing only in case for one entry (exFAT, FAT,
// SMB; every folder on Windows): the plan treats such names as one, so a change of case
// alone is a rename of the file itself, and a new name that differs from another file's
// only in case is taken, by whom the plan says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/folder_model.h"
#include "rename/rename_plan.h"
#include "rename/renames.h"

namespace rivenor {
namespace {

using O = RenameOutcome;

struct CaseRow {
    const char* what;
    std::vector<std::u16string> names;  // the folder, sorted; every name is a target
    std::int16_t rule;                  // 0: replace `text` by `other`; 4: delete before `text`
    std::u16string text, other;
    std::vector<O> expected;  // per target, in run order
};

const CaseRow kRows[] = {
    {"a change of case alone", {u"readme.txt"}, 0, u"readme", u"README", {O::Renamed}},
    {"onto a target still waiting, in another case",
     {u"a.txt", u"B.txt"},
     0,
     u"a",
     u"b",
     {O::TakenByWaiting, O::Unchanged}},
    {"onto a target renamed before, in another case",
     {u"p_A.txt", u"q_a.txt"},
     4,
     u"_",
     u"",
     {O::Renamed, O::TakenByRenamed}},
    {"onto a target that keeps its name",
     {u"Xa.txt", u"xb.txt"},
     0,
     u"b",
     u"A",
     {O::Unchanged, O::TakenByWaiting}},
};

TEST(FoldingFolder, ABystandersNameInAnotherCaseIsTaken) {
    RenameOptions options;
    options.Folder = u"folder/";
    options.TargetText = u"a";
    options.ReplacementText = u"b";
    const std::vector<std::u16string> names = {u"a.txt", u"B.TXT"};
    const RenameReport report = PredictRenames(
        options, {u"a.txt"}, ModelForRun(names, true, {u"a.txt"}, u"", u"", true), u"");
    ASSERT_EQ(report.Targets.size(), 1u);
    EXPECT_EQ(report.Targets[0].Outcome, O::TakenByOther);
}

TEST(FoldingFolder, ThePlanTakesNamesOfOneSpellingForOneEntry) {
    for (const CaseRow& row : kRows) {
        SCOPED_TRACE(row.what);
        RenameOptions options;
        options.Folder = u"folder/";
        options.Rule = static_cast<RenameRule>(row.rule);
        options.TargetText = row.text;
        options.ReplacementText = row.other;
        options.DeleteText = row.text;
        std::vector<std::uint32_t> entries;
        for (std::uint32_t i = 0; i < row.names.size(); ++i) entries.push_back(i);
        const RenameReport report = PredictRenames(
            options, row.names, ModelForRun(row.names, entries, u"", u"", true), u"");
        std::vector<O> outcomes;
        for (const TargetOutcome& target : report.Targets) outcomes.push_back(target.Outcome);
        EXPECT_EQ(outcomes, row.expected);
    }
}

TEST(FoldingFolder, TheModelAnswersForEverySpelling) {
    FolderModel model({u"ReadMe.txt", u"other"}, {0, FolderModel::kOther}, true);
    EXPECT_EQ(model.HolderOf(u"README.TXT"), 0);
    EXPECT_EQ(model.HolderOf(u"readme.txt"), 0);
    EXPECT_TRUE(model.SameEntry(u"Other", u"OTHER"));
    model.Move(u"readme.TXT", u"Notes.txt");
    EXPECT_EQ(model.HolderOf(u"ReadMe.txt"), std::nullopt);
    EXPECT_EQ(model.HolderOf(u"NOTES.TXT"), 0);
}

}  // namespace
}  // namespace rivenor
