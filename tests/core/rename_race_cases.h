#pragma once
// The races of another process against a rename run, as a table shared by the run on an
// ordinary volume and the run over reservations (a volume without the no-replace flag and
// without links): whatever the other process does, no file is lost or overwritten, the
// counts say what happened, and the log lists only renames that happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {

using platform::FsCall;

struct RaceCase {
    const char* what;
    std::vector<std::string> files;  // each holds its own name
    std::int16_t rule;
    std::u16string text;
    RaceStep step;
    Files after;  // without the log
    std::u16string summary;
    std::string removed = {};  // the content the other process deleted
};
inline void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.what; }

inline RenameOptions OptionsFor(const RaceCase& c, const TempFolder& folder) {
    RenameOptions options;
    options.Folder = folder.Folder();
    options.Rule = static_cast<RenameRule>(c.rule);
    options.TargetText = c.text;
    options.ReplacementText = u"b";
    options.ExtensionFilter = u"txt";
    options.WriteLog = true;
    return options;
}

class RaceChecks : public RenameTest {
protected:
    // Runs `c` with the other process acting as `step` says, and `also` failing calls of
    // its own.
    void Check(const RaceCase& c, const RaceStep& step, platform::FaultHook also = nullptr);
};

class RenameRaceTest : public RaceChecks, public ::testing::WithParamInterface<RaceCase> {};

inline void RaceChecks::Check(const RaceCase& c, const RaceStep& step, platform::FaultHook also) {
    TempFolder folder;
    folder.Create(c.files);
    // What the folder must hold in the end, under whatever names.
    std::vector<std::string> expected = Contents(folder.Snapshot());
    if (step.intrusion == Intrusion::PlantFile) expected.push_back(step.content);
    if (!c.removed.empty()) std::erase(expected, c.removed);
    std::sort(expected.begin(), expected.end());

    RenameOptions options = OptionsFor(c, folder);
    {
        platform::ScopedFaultHook race(Race(folder, step, std::move(also)));
        EXPECT_EQ(Run(options), RunStatus::Done);
    }

    Files after = folder.Snapshot();
    ASSERT_EQ(after.erase("Rivenor.log"), 1u);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Contents(after), expected);
    EXPECT_TRUE(HiddenEntries(folder).empty());
    // A file left under a temporary name (one beginning with "~") is named with it.
    std::u16string parked;
    for (const auto& [name, content] : after) {
        if (!name.starts_with("~") ||
            (step.intrusion == Intrusion::PlantFile && content == step.content)) {
            continue;  // the other program's file is none of the run's
        }
        if (parked.empty()) {
            parked =
                u"\r\n\r\n次のファイルは元の名前に戻せなかったため、一時的な名前で残っています。";
        }
        parked += u"\r\n" + folder.Folder() + DecodeUtf8Escaped(content) + u" → " +
                  folder.Folder() + DecodeUtf8Escaped(name);
    }
    if (!parked.empty()) parked += u"\r\n元の名前が空けば、「元に戻す」で戻せます。";
    EXPECT_EQ(host.LastMessage().text, c.summary + u"\r\n\r\n変換結果は「" + folder.Folder() +
                                           u"Rivenor.log」に出力されました。" + parked);
    ExpectLogMatchesTheFolder(folder, c.what);
}

inline const RaceCase kRaceCases[] = {
    {"renumbering: the next new name is taken first",
     {"a.txt", "b.txt", "c.txt"},
     2,
     u"n",
     {FsCall::Rename, "b.txt", Intrusion::PlantFile, "n2.txt", "theirs"},
     // c.txt would take the number b.txt could not use, and finds it taken as well.
     {{"n1.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}, {"n2.txt", "theirs"}},
     u"1件のファイルを変換しましたが、\r\n2件のファイルを変換出来ませんでした。"},
    {"renumbering: the last new name is taken first",
     {"a.txt", "b.txt", "c.txt"},
     2,
     u"n",
     {FsCall::Rename, "c.txt", Intrusion::PlantFile, "n3.txt", "theirs"},
     {{"n1.txt", "a.txt"}, {"n2.txt", "b.txt"}, {"c.txt", "c.txt"}, {"n3.txt", "theirs"}},
     u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"renumbering: a folder appears under a new name",
     {"a.txt", "b.txt"},
     2,
     u"n",
     {FsCall::Rename, "a.txt", Intrusion::PlantFolder, "n1.txt", ""},
     {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}},
     u"2件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
    {"reverse order: a final name is taken while the names are handed back",
     {"a.txt", "b.txt", "c.txt"},
     3,
     u"",
     {FsCall::Rename, "~1", Intrusion::PlantFile, "c.txt", "theirs"},
     // a.txt can go neither to c.txt nor back to its own name (now c.txt's): it keeps
     // its temporary name rather than replace anything.
     {{"~1", "a.txt"}, {"b.txt", "b.txt"}, {"a.txt", "c.txt"}, {"c.txt", "theirs"}},
     u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"reverse order: a temporary name is taken while parking",
     {"a.txt", "b.txt", "c.txt"},
     3,
     u"",
     {FsCall::Rename, "b.txt", Intrusion::PlantFile, "~2", "theirs"},
     {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}, {"~2", "theirs"}},
     u"3件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
    {"reverse order: a target's own name is taken once it is parked",
     {"a.txt", "b.txt"},
     3,
     u"",
     {FsCall::Rename, "~1", Intrusion::PlantFile, "a.txt", "theirs"},
     {{"a.txt", "theirs"}, {"b.txt", "a.txt"}, {"~2", "b.txt"}},
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"adding: a target is deleted just before its rename",
     {"a.txt", "b.txt", "c.txt"},
     1,
     u"new_",
     {FsCall::Rename, "b.txt", Intrusion::Remove, "", ""},
     {{"new_a.txt", "a.txt"}, {"new_c.txt", "c.txt"}},
     u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。",
     "b.txt"},
    {"reverse order: a target is deleted while parking",
     {"a.txt", "b.txt", "c.txt"},
     3,
     u"",
     {FsCall::Rename, "b.txt", Intrusion::Remove, "", ""},
     {{"a.txt", "a.txt"}, {"c.txt", "c.txt"}},
     u"3件のファイルが該当しましたが、\r\n変換することが出来ませんでした。",
     "b.txt"},
    {"reverse order: a parked target is deleted",
     {"a.txt", "b.txt", "c.txt"},
     3,
     u"",
     {FsCall::Rename, "~3", Intrusion::Remove, "", ""},
     // c.txt is gone, so its final name a.txt stays free; ~1 took c.txt.
     {{"c.txt", "a.txt"}, {"b.txt", "b.txt"}},
     u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。",
     "c.txt"},
    {"replacing: a target is locked",
     {"xa.txt", "ya.txt"},
     0,
     u"a",
     {FsCall::Rename, "xa.txt", Intrusion::Refuse, "", ""},
     {{"xa.txt", "xa.txt"}, {"yb.txt", "ya.txt"}},
     u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    {"reverse order: a target is locked while the names are handed back",
     {"a.txt", "b.txt", "c.txt"},
     3,
     u"",
     {FsCall::Rename, "~3", Intrusion::Refuse, "", ""},
     // ~3 cannot move at all; the others swap as planned.
     {{"c.txt", "a.txt"}, {"b.txt", "b.txt"}, {"~3", "c.txt"}},
     u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
};

}  // namespace rivenor::testing
