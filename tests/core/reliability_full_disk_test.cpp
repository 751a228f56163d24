// The disk fills up while a file is written: the rename log keeps what reached it and
// says it is incomplete; the name list and the settings file keep their old version whole,
// leave no temporary file, and are written in full once there is room again.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "name_list_writer_fixture.h"
#include "reliability_fixture.h"
#include "rename_test_fixture.h"
#include "settings/settings.h"

namespace rivenor::testing {
namespace {

using platform::FsCall;

constexpr int kDiskFull = 28;  // ENOSPC; shown as the number the seam gave on every platform

// Fails every write to a file named `name` (any file when empty) from the `first`-th on,
// counted from 1.
platform::FaultHook FullFromWrite(std::string name, int first) {
    // Shared, so that copies of the hook go on counting together.
    auto writes = std::make_shared<int>(0);
    return [=](FsCall call, std::string_view path) {
        // Other calls and other files return before the counter moves, so `first` counts only the
        // writes that match.
        if (call != FsCall::Write || (!name.empty() && !SeamPathNames(path, name))) return 0;
        // Counts the current write before comparing: with `first` 3, writes 1 and 2 go through and
        // the third and all later ones fail.
        return ++*writes >= first ? kDiskFull : 0;
    };
}

// Each of the six log lines is one write, so a disk that is full from write n leaves n - 1 whole
// lines. Round 7 is never reached by a write and shows the complete log.
TEST_F(RenameTest, LogOnAFullDiskKeepsWhatReachedItAndSaysSo) {
    const std::u16string folder = dir.Folder();
    const std::vector<std::u16string> complete = {
        u"実行日時：2024/03/01 09:05",
        u"",
        folder + u"a.txt → " + folder + u"new_a.txt",
        folder + u"b.txt → " + folder + u"new_b.txt",
        u"",
        u"2件のファイルを変換しました。",
    };
    for (int first = 1; first <= 7; ++first) {
        // Takes away what the round before produced; otherwise the new names would already be
        // taken.
        for (const char* name : {"new_a.txt", "new_b.txt", "Rivenor.log"}) {
            std::filesystem::remove(dir.path() / name);
        }
        dir.Create({"a.txt", "b.txt"});
        RenameOptions options = Options(1);
        options.TargetText = u"new_";
        options.FileEntries = Selected({u"a.txt", u"b.txt"});
        options.WriteLog = true;
        // Drops the messages and opened documents recorded so far, so the checks below see this
        // round only.
        host = {};
        {
            platform::ScopedFaultHook full(FullFromWrite("Rivenor.log", first));
            // The renames themselves succeed, so an incomplete log does not turn the run into a
            // failure.
            EXPECT_EQ(Run(options), RunStatus::Done) << first;
        }
        std::string kept;
        for (int line = 0; line + 1 < first && line < 6; ++line) {
            kept += ToSystemCodePage(complete[static_cast<std::size_t>(line)]) + "\r\n";
        }
        Files after = dir.Snapshot();
        EXPECT_TRUE(after["Rivenor.log"] == kept) << "disk full from write " << first;
        // The log is checked above; without it the rest can be compared as a whole. Each file
        // holds its original name, so the contents show which file went where.
        after.erase("Rivenor.log");
        EXPECT_EQ(after, (Files{{"new_a.txt", "a.txt"}, {"new_b.txt", "b.txt"}})) << first;
        EXPECT_TRUE(HiddenEntries(dir).empty()) << first;
        const std::u16string summary = u"2件のファイルを変換しました。\r\n\r\n";
        EXPECT_EQ(host.LastMessage(), first <= 6 ? Warning(summary + u"変換結果を「" + LogPath() +
                                                           u"」に完全には出力出来ませんでした。")
                                                 : Info(summary + u"変換結果は「" + LogPath() +
                                                        u"」に出力されました。"))
            << first;
        EXPECT_EQ(host.openedDocuments.size(), 1u) << first;
    }
}

TEST_F(NameListWriterTest, ListOnAFullDiskKeepsTheOldOneAndIsWrittenOnceThereIsRoom) {
    dir.Create({"a.txt", "B/c.txt"});
    out.WriteFile("list.txt", "old list\r\n");
    {
        // The empty name matches every file, so the very first write fails, whatever the temporary
        // file is called.
        platform::ScopedFaultHook full(FullFromWrite({}, 1));
        EXPECT_EQ(Run(Request(1, 1, 2)), RunStatus::Failed);
    }
    EXPECT_EQ(out.Snapshot(), (Files{{"list.txt", "old list\r\n"}}));
    EXPECT_TRUE(HiddenEntries(out).empty());
    // The message carries the error number from the hook unchanged.
    EXPECT_EQ(host.script.LastMessage().text, u"ファイルの書き込みを失敗しました Err=28");

    EXPECT_EQ(Run(Request(1, 1, 2)), RunStatus::Done);
    EXPECT_EQ(ListedLines(), Lines({"a.txt", "B/c.txt"}));
    EXPECT_EQ(out.Names(), std::vector<std::string>{"list.txt"});
}

TEST(SettingsOnAFullDisk, TheOldFileStaysWholeAndTheNextSaveWritesEverything) {
    TempFolder dir;
    const std::string old = "[MainForm]\r\nSwitch=1\r\n; mine\r\n[Other]\r\nk=v\r\n";
    dir.WriteFile("Rivenor.ini", old);
    const std::u16string path = dir.Path("Rivenor.ini");
    const Settings atLoad = LoadSettings(path);
    Settings current = atLoad;
    current.Switch = 0;
    current.Log_Output = 0;
    current.CreationHistory = {u"2024/01/02 (Tue) 3:04:05", u"2023/12/31 (Sun) 23:59:59", u"", u""};
    {
        platform::ScopedFaultHook full(FullFromWrite({}, 1));
        // The error must reach the caller, who could not otherwise tell that nothing was saved.
        EXPECT_EQ(SaveSettings(path, atLoad, current).error, kDiskFull);
    }
    EXPECT_EQ(dir.Snapshot(), (Files{{"Rivenor.ini", old}}));
    EXPECT_TRUE(HiddenEntries(dir).empty());
    EXPECT_EQ(LoadSettings(path), atLoad);

    // The same arguments as in the failed save, `atLoad` still being what the file holds.
    ASSERT_TRUE(SaveSettings(path, atLoad, current).ok());
    EXPECT_EQ(LoadSettings(path), current);
    // The foreign section still closes the file, so added keys went into [MainForm] and not to the
    // end.
    EXPECT_TRUE(dir.ReadFile("Rivenor.ini").ends_with("[Other]\r\nk=v\r\n"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rivenor.ini"});
}

}  // namespace
}  // namespace rivenor::testing
