// File systems that refuse RENAME_NOREPLACE (NFS, FUSE, 9p) get renames through a hard
// link and an unlink, and those that make no links either (exFAT and FAT through FUSE)
// over a reservation of the new name. Whole runs of every rule, collisions included, must
// come out the same there as with the direct call: never a file replaced, never one lost,
// and the refused calls paid once per run, not once per file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "rename_race_cases.h"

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

// What the volume refuses.
enum class Volume { Direct, NoFlag, NoFlagNoLinks };

class NoReplaceRefusedTest : public RenameTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    struct Outcome {
        Files files;
        std::vector<std::string> hidden;
        MessageBoxRequest summary;
        int flagCalls = 0;
        int links = 0;
        int reservations = 0;
    };

    // The runs use one folder, so that their logs and messages can be compared whole.
    Outcome RunIn(const RuleCase& c, Volume volume) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            std::filesystem::remove_all(entry.path());
        folder.Create(c.files);
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = static_cast<RenameRule>(c.rule);
        options.TargetText = c.text;
        options.ReplacementText = u"b";
        options.DeleteText = c.rule == 4 ? c.text : u"";
        options.DeleteBy = c.deleteBy == 1 ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
        options.AddPosition = c.addPosition == 1 ? AddAt::End : AddAt::Front;
        options.WriteLog = true;
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        host = {};
        Outcome outcome;
        {
            platform::ScopedFaultHook seam([&](FsCall call, std::string_view) {
                outcome.flagCalls += call == FsCall::Rename;
                outcome.links += call == FsCall::Link;
                outcome.reservations += call == FsCall::Reserve;
                if (volume != Volume::Direct && call == FsCall::Rename) return EINVAL;
                return volume == Volume::NoFlagNoLinks && call == FsCall::Link ? EPERM : 0;
            });
            EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        }
        outcome.files = folder.Snapshot();
        outcome.hidden = HiddenEntries(folder);
        outcome.summary = host.LastMessage();
        return outcome;
    }

    TempFolder folder;
};

TEST_P(NoReplaceRefusedTest, FallbacksComeOutLikeTheDirectRename) {
    const RuleCase& c = GetParam();
    std::vector<std::string> before;
    for (const auto& name : c.files) before.push_back(name);
    std::sort(before.begin(), before.end());

    const Outcome direct = RunIn(c, Volume::Direct);
    EXPECT_TRUE(direct.summary.text.starts_with(c.summary + u"\r\n\r\n"))
        << EncodeUtf8Strict(direct.summary.text);
    for (const Volume volume : {Volume::NoFlag, Volume::NoFlagNoLinks}) {
        const Outcome fallback = RunIn(c, volume);
        const char* what = volume == Volume::NoFlag ? "links" : "reservations";
        EXPECT_EQ(fallback.flagCalls, 1) << what << ": the refusal is learned at once";
        if (volume == Volume::NoFlag) {
            EXPECT_GT(fallback.links, 0) << "the link fallback was not used";
            EXPECT_EQ(fallback.reservations, 0);
        } else {
            EXPECT_EQ(fallback.links, 1) << "refused links are learned at once";
            EXPECT_GT(fallback.reservations, 0) << "the reservation fallback was not used";
        }
        EXPECT_EQ(fallback.files, direct.files) << what;
        EXPECT_EQ(Contents(fallback.files, {"Rivenor.log"}), before) << what;
        EXPECT_TRUE(fallback.hidden.empty()) << what;
        EXPECT_EQ(fallback.summary, direct.summary) << what;
    }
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
        EXPECT_EQ(Run(options), RunStatus::Done);
    }
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "one file"}, {"b.txt", "one file"}}));
    EXPECT_EQ(host.LastMessage(),
              Info(u"1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"));
}

// Another process at work while a fallback links and unlinks or renames over its
// reservation: the new name taken first, the target gone, its old name refusing to go, the
// rename refused midway; and a reservation the volume will not let go, which stays behind
// empty and is named to the user. Whatever a fallback made and could remove is gone again.
TEST_F(RenameTest, FallbacksHoldWhileAnotherProcessActs) {
    const struct {
        const char* what;
        Volume volume;
        RaceStep step;
        Files after;
        std::u16string summary;
        std::string unremovable = {};  // a name the volume refuses to remove
        std::vector<std::string> files = {"a.txt", "b.txt"};
    } cases[] = {
        {"links: new name taken before the link",
         Volume::NoFlag,
         {FsCall::Link, "a.txt", Intrusion::PlantFile, "n1.txt", "theirs"},
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"n1.txt", "theirs"}},
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"links: target deleted before the link",
         Volume::NoFlag,
         {FsCall::Link, "a.txt", Intrusion::Remove, "", ""},
         {{"n1.txt", "b.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"links: old name cannot be removed",
         Volume::NoFlag,
         {FsCall::Unlink, "a.txt", Intrusion::Refuse, "", ""},
         {{"a.txt", "a.txt"}, {"n1.txt", "b.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"reservations: new name taken before the reservation",
         Volume::NoFlagNoLinks,
         {FsCall::Reserve, "a.txt", Intrusion::PlantFile, "n1.txt", "theirs"},
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"n1.txt", "theirs"}},
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"reservations: someone writes into the reservation before the rename",
         Volume::NoFlagNoLinks,
         {FsCall::RenameOver, "a.txt", Intrusion::PlantFile, "n1.txt", "theirs"},
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"n1.txt", "theirs"}},
         u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"reservations: target deleted once its new name is reserved",
         Volume::NoFlagNoLinks,
         {FsCall::RenameOver, "a.txt", Intrusion::Remove, "", ""},
         {{"n1.txt", "b.txt"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"reservations: the rename refused midway",
         Volume::NoFlagNoLinks,
         {FsCall::RenameOver, "b.txt", Intrusion::Refuse, "", ""},
         {{"n1.txt", "a.txt"}, {"b.txt", "b.txt"}, {"n2.txt", "c.txt"}},
         u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。",
         "",
         {"a.txt", "b.txt", "c.txt"}},
        {"reservations: the rename refused and the reservation cannot be removed",
         Volume::NoFlagNoLinks,
         {FsCall::RenameOver, "b.txt", Intrusion::Refuse, "", ""},
         // The empty file left under n2.txt takes that name from c.txt as well.
         {{"n1.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}, {"n2.txt", ""}},
         u"1件のファイルを変換しましたが、\r\n2件のファイルを変換出来ませんでした。",
         "n2.txt",
         {"a.txt", "b.txt", "c.txt"}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(2);
        options.Folder = folder.Folder();
        options.TargetText = u"n";
        options.ExtensionFilter = u"txt";
        host = {};
        const Volume volume = c.volume;
        const std::string unremovable = c.unremovable;
        const platform::FaultHook refusals = [volume, unremovable](FsCall call,
                                                                   std::string_view path) {
            if (call == FsCall::Rename) return EINVAL;
            if (volume == Volume::NoFlagNoLinks && call == FsCall::Link) return EPERM;
            if (!unremovable.empty() && call == FsCall::Unlink && SeamPathNames(path, unremovable))
                return EBUSY;
            return 0;
        };
        {
            platform::ScopedFaultHook race(Race(folder, c.step, refusals));
            EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        }
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
        EXPECT_TRUE(HiddenEntries(folder).empty()) << c.what;
        std::u16string expected = c.summary;
        if (!c.unremovable.empty()) {
            expected +=
                u"\r\n\r\n次の名前は変換の途中で作られ、消すことが出来ずに残っています。\r\n" +
                folder.Folder() + DecodeUtf8Escaped(c.unremovable) +
                u"\r\n元のファイルはそのままなので、これらは消してかまいません。";
        }
        EXPECT_EQ(host.LastMessage().text, expected) << c.what;
    }
}

// The racing other process of the ordinary volume, on one that takes renames over
// reservations only: it acts just before the new name is reserved, or between the
// reservation and the rename. The outcome must be the very one of the ordinary volume.
class RaceOverReservationTest : public RenameRaceTest {};

TEST_P(RaceOverReservationTest, NothingIsLostAndTheCountsAndLogTellTheTruth) {
    const RaceCase& c = GetParam();
    const platform::FaultHook refusals = [](FsCall call, std::string_view) {
        return call == FsCall::Rename ? EINVAL : call == FsCall::Link ? EPERM : 0;
    };
    for (const FsCall moment : {FsCall::Reserve, FsCall::RenameOver}) {
        // Once the new name is reserved, no folder can appear under it: nothing to race.
        if (moment == FsCall::RenameOver && c.step.intrusion == Intrusion::PlantFolder) continue;
        SCOPED_TRACE(moment == FsCall::Reserve ? "before the reservation" : "before the rename");
        RaceStep step = c.step;
        step.call = moment;
        Check(c, step, refusals);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RaceOverReservationTest, ::testing::ValuesIn(kRaceCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace rivenor::testing
