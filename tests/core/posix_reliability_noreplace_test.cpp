// File systems that refuse RENAME_NOREPLACE (NFS, FUSE, 9p) get renames through a hard
// link and an unlink. Whole runs of every rule, collisions included, must come out the
// same there as with the direct call: never a file replaced, never one lost.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using platform::FsCall;

struct RuleCase {
    const char* what;
    std::vector<std::string> files;        // each holds its own name
    std::vector<std::u16string> selected;  // empty: the whole folder
    std::int16_t rule;
    std::u16string text;
    std::u16string summary;
    std::int16_t deleteBy = 0;
    std::int16_t addPosition = 0;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class NoReplaceRefusedTest : public RenameTest, public ::testing::WithParamInterface<RuleCase> {
  protected:
    struct Outcome {
        Files files;
        std::vector<std::string> hidden;
        MessageBoxRequest summary;
        int links = 0;
    };

    // Both runs use one folder, so that their logs and messages can be compared whole.
    Outcome RunIn(const RuleCase& c, bool refuseFlag) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            std::filesystem::remove_all(entry.path());
        folder.Create(c.files);
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = c.rule;
        options.TargetText = c.text;
        options.ReplacementText = u"b";
        options.DeleteText = c.rule == 4 ? c.text : u"";
        options.DeleteBy = c.deleteBy;
        options.AddPosition = c.addPosition;
        options.WriteLog = 1;
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        host = {};
        Outcome outcome;
        {
            platform::ScopedFaultHook seam([&](FsCall call, std::string_view) {
                outcome.links += call == FsCall::Link;
                return refuseFlag && call == FsCall::Rename ? EINVAL : 0;
            });
            EXPECT_EQ(Run(options), 0) << c.what;
        }
        outcome.files = folder.Snapshot();
        outcome.hidden = HiddenEntries(folder);
        outcome.summary = host.LastMessage();
        return outcome;
    }

    TempFolder folder;
};

TEST_P(NoReplaceRefusedTest, LinkFallbackComesOutLikeTheDirectRename) {
    const RuleCase& c = GetParam();
    std::vector<std::string> before;
    for (const auto& name : c.files) before.push_back(name);
    std::sort(before.begin(), before.end());

    const Outcome direct = RunIn(c, false);
    const Outcome fallback = RunIn(c, true);

    EXPECT_GT(fallback.links, 0) << "the fallback was not used";
    EXPECT_EQ(fallback.files, direct.files);
    EXPECT_EQ(Contents(fallback.files, {"Rivenor.log"}), before);
    EXPECT_TRUE(fallback.hidden.empty());
    EXPECT_TRUE(fallback.summary.text.starts_with(c.summary + u"\r\n\r\n"))
        << EncodeUtf8Strict(fallback.summary.text);
    EXPECT_EQ(fallback.summary, direct.summary);
}

const RuleCase kRuleCases[] = {
    {"replace onto an existing name",
     {"a.txt", "b.txt", "xa.txt"},
     {},
     0,
     u"a",
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"add in front onto a name not yet renamed",
     {"a.txt", "old_a.txt"},
     {},
     1,
     u"old_",
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"add at the end onto a name not yet renamed",
     {"a.txt", "a_x.txt"},
     {},
     1,
     u"_x",
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。",
     0,
     1},
    {"renumber over numbers already there",
     {"a.txt", "b.txt", "n2.txt", "n4.txt"},
     {},
     2,
     u"n",
     // b.txt finds n2.txt taken; n2.txt keeps its name, which counts, so n4.txt gets 3.
     u"3件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"renumber a selection onto each other",
     {"n1.txt", "n2.txt", "x.txt"},
     {u"n2.txt", u"n1.txt", u"x.txt"},
     2,
     u"n",
     u"1件のファイルを変換しましたが、\r\n2件のファイルを変換出来ませんでした。"},
    {"reverse order",
     {"a.txt", "b.txt", "c.txt", "d.jpg"},
     {},
     3,
     u"",
     u"4件のファイルを変換しました。"},
    {"reverse order beside a file that bears a temporary name",
     {"a", "b", "~2"},
     {u"a", u"b"},
     3,
     u"",
     u"2件のファイルを変換しました。"},
    {"delete before a delimiter, two targets meeting",
     {"x_1.txt", "y_1.txt", "z.txt"},
     {},
     4,
     u"_",
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"delete by count, onto a bystander and each other",
     {"ab.txt", "cb.txt", "b.txt"},
     {u"ab.txt", u"cb.txt"},
     4,
     u"1",
     u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。",
     1},
};

INSTANTIATE_TEST_SUITE_P(EveryRule, NoReplaceRefusedTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Two names of one file: the fallback must not take "the new name is that same file" for
// success and then drop the old name, nor replace anything.
TEST_F(RenameTest, LinkFallbackLeavesTwoNamesOfOneFileAlone) {
    dir.WriteFile("a.txt", "one file");
    ASSERT_EQ(link((dir.path() / "a.txt").c_str(), (dir.path() / "b.txt").c_str()), 0);
    RenameOptions options = Options(0);
    options.TargetText = u"a";
    options.ReplacementText = u"b";
    {
        platform::ScopedFaultHook refuse(
            [](FsCall call, std::string_view) { return call == FsCall::Rename ? EINVAL : 0; });
        EXPECT_EQ(Run(options), 0);
    }
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "one file"}, {"b.txt", "one file"}}));
    EXPECT_EQ(host.LastMessage(),
              Info(u"1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"));
}

// Another process at work while the fallback links and unlinks: the new name taken just
// before the link, the target gone, or its old name refusing to go (the link is undone).
TEST_F(RenameTest, LinkFallbackHoldsWhileAnotherProcessActs) {
    const platform::FaultHook refuseFlag = [](FsCall call, std::string_view) {
        return call == FsCall::Rename ? EINVAL : 0;
    };
    const struct {
        const char* what;
        RaceStep step;
        Files after;
        std::u16string summary;
    } cases[] = {
        {"new name taken before the link",
         {FsCall::Link, "a.txt", Intrusion::PlantFile, "n1.txt", "theirs"},
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"n1.txt", "theirs"}},
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"target deleted before the link",
         {FsCall::Link, "a.txt", Intrusion::Remove, "", ""},
         {{"n1.txt", "b.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"old name cannot be removed",
         {FsCall::Unlink, "a.txt", Intrusion::Refuse, "", ""},
         {{"a.txt", "a.txt"}, {"n1.txt", "b.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt", "b.txt"});
        RenameOptions options = Options(2);
        options.Folder = folder.Folder();
        options.TargetText = u"n";
        options.ExtensionFilter = u"txt";
        host = {};
        {
            platform::ScopedFaultHook race(Race(folder, c.step, refuseFlag));
            EXPECT_EQ(Run(options), 0) << c.what;
        }
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
        EXPECT_TRUE(HiddenEntries(folder).empty()) << c.what;
        EXPECT_EQ(host.LastMessage(), Info(c.summary)) << c.what;
    }
}

}  // namespace
}  // namespace rivenor::testing
