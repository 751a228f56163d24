// Another process at work in the folder while a rename run goes on: it takes a new name
// first, deletes a target, or holds one locked. Whatever it does, no file is lost or
// overwritten, the counts say what happened, and the log lists only renames that happened.

#include <gtest/gtest.h>

#include "rename_race_cases.h"

namespace rivenor::testing {
namespace {

using platform::FsCall;

TEST_P(RenameRaceTest, NothingIsLostAndTheCountsAndLogTellTheTruth) {
    Check(GetParam(), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Table, RenameRaceTest, ::testing::ValuesIn(kRaceCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The old log has just been deleted when the new one is created, so a file found under
// the log's name then belongs to someone else: it is left alone and the run stops.
TEST_F(RenameTest, LogNameTakenMeanwhileIsNotOverwritten) {
    dir.Create({"a.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"new_";
    options.WriteLog = true;
    {
        platform::ScopedFaultHook race(Race(dir, {FsCall::CreateFile, "Rivenor.log",
                                                  Intrusion::PlantFile, "Rivenor.log", "theirs"}));
        EXPECT_EQ(Run(options), RunStatus::Stopped);
    }
    EXPECT_EQ(dir.Snapshot(), (Files{{"Rivenor.log", "theirs"}, {"a.txt", "a.txt"}}));
    EXPECT_EQ(host.LastMessage(), Error(LogPath() + u" が開けないため、処理は行いません。"));
}

}  // namespace
}  // namespace rivenor::testing
