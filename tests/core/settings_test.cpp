/*
 * Checks how settings are read from an INI file, how changes are written back and where a save
 * goes when the file cannot be written. Most tests store exact bytes, load them, apply a change
 * through the fixture's Run and compare the whole file afterwards, so a line touched by mistake
 * shows up. The saving code compares the settings as loaded with the current ones, which is why
 * both travel together through the tests. Disk errors are injected with a ScopedFaultHook that
 * lasts until the end of its block. The last tests cover the default path, with the program's
 * location overridden.
 */
#include "settings/settings.h"
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/process.h"
#include "platform/settings_location.h"
#include "settings_test_fixture.h"
#include "support/platform_fixtures.h"

namespace rivenor {
namespace {

using namespace std::string_literals;
using platform::FsCall;

// Spells out the main defaults so that the tests do not depend on the initialisers in Settings;
// the first test compares the two. Of the values set here, only Log_Output is not zero or empty.
// Fields not named here keep what Settings gives them.
Settings Defaults() {
    Settings s;
    s.CreationHistory = {};
    s.WriteHistory = {};
    s.Switch = 0;
    s.SubFolder = 0;
    s.Folder_Change = 0;
    s.Log_Output = 1;
    return s;
}

// A save compares values, not assignments, so a run that ends with the values it loaded creates no
// file at all.
TEST_F(SettingsTest, NoFileGivesDefaultsAndAnUnchangedRunLeavesNoFile) {
    EXPECT_EQ(LoadSettings(Path()), Defaults());
    EXPECT_EQ(Settings{}, Defaults());
    Run([](Settings&) {});
    // Switching the mode and back is no change either.
    Run([](Settings& s) {
        s.Switch = 1;
        s.Switch = 0;
    });
    // Nor is a window size with one side only.
    Run([](Settings& s) { s.WindowSize.Width = 6000; });
    EXPECT_FALSE(Exists());
}

// Turning the log on again writes Log_Output=1 although 1 is the default: the comparison is with
// the value loaded from the file, which was 0, and the key is not removed.
TEST_F(SettingsTest, UncheckingTheLogWritesOnlyThatKey) {
    Run([](Settings& s) { s.Log_Output = 0; });
    EXPECT_EQ(Stored(), "[MainForm]\r\nLog_Output=0\r\n");
    Run([](Settings& s) { s.Log_Output = 1; });
    EXPECT_EQ(Stored(), "[MainForm]\r\nLog_Output=1\r\n");
}

// The unit of writing differs by setting. A history goes out with all four of its keys and a
// window size with both sides, while the check boxes and the preview's widths are written one key
// at a time.
TEST_F(SettingsTest, OnlyChangedKeysAreWritten) {
    // W_RecentFile2 to W_RecentFile4 are left out on purpose of comparison: if an unrelated change
    // rewrote the write history, the missing keys would appear in the result.
    const std::string full =
        "[MainForm]\r\nC_RecentFile1=c1\r\nC_RecentFile2=\r\nC_RecentFile3=\r\nC_RecentFile4=\r\n"
        "W_RecentFile1=w1\r\nSwitch=0\r\nSubFolder=0\r\nFolder_Change=1\r\nLog_Output=1\r\n";
    const struct {
        const char* name;
        // No value means that there is no file at all, which is a different start from a file
        // without content.
        std::optional<std::string> before;
        std::function<void(Settings&)> change;
        std::string after;
    } cases[] = {
        {"mode", std::nullopt, [](Settings& s) { s.Switch = 1; }, "[MainForm]\r\nSwitch=1\r\n"},
        {"subfolders", std::nullopt, [](Settings& s) { s.SubFolder = 1; },
         "[MainForm]\r\nSubFolder=1\r\n"},
        {"folder times", std::nullopt, [](Settings& s) { s.Folder_Change = 1; },
         "[MainForm]\r\nFolder_Change=1\r\n"},
        {"creation history, all four keys", std::nullopt,
         [](Settings& s) { s.CreationHistory[0] = u"2024/01/02 (Tue) 3:04:05"; },
         "[MainForm]\r\nC_RecentFile1=2024/01/02 (Tue) 3:04:05\r\nC_RecentFile2=\r\n"
         "C_RecentFile3=\r\nC_RecentFile4=\r\n"},
        {"write history", std::nullopt,
         [](Settings& s) {
             s.WriteHistory = {u"a", u"b", u"c", u"d"};
         },
         "[MainForm]\r\nW_RecentFile1=a\r\nW_RecentFile2=b\r\nW_RecentFile3=c\r\nW_RecentFile4="
         "d\r\n"},
        {"everything, in key order", std::nullopt,
         [](Settings& s) {
             // The fields are set in the reverse of the file's order, so the expected text shows
             // that the order comes from the writer and not from the assignments.
             s.Log_Output = 0;
             s.Folder_Change = 1;
             s.SubFolder = 1;
             s.Switch = 1;
             s.WriteHistory[0] = u"w";
             s.CreationHistory[0] = u"c";
         },
         "[MainForm]\r\nC_RecentFile1=c\r\nC_RecentFile2=\r\nC_RecentFile3=\r\nC_RecentFile4=\r\n"
         "W_RecentFile1=w\r\nW_RecentFile2=\r\nW_RecentFile3=\r\nW_RecentFile4=\r\nSwitch=1\r\n"
         "SubFolder=1\r\nFolder_Change=1\r\nLog_Output=0\r\n"},
        {"one key of a full file", full, [](Settings& s) { s.Folder_Change = 0; },
         "[MainForm]\r\nC_RecentFile1=c1\r\nC_RecentFile2=\r\nC_RecentFile3=\r\nC_RecentFile4=\r\n"
         "W_RecentFile1=w1\r\nSwitch=0\r\nSubFolder=0\r\nFolder_Change=0\r\nLog_Output=1\r\n"},
        {"history differing only in case", full, [](Settings& s) { s.CreationHistory[0] = u"C1"; },
         "[MainForm]\r\nC_RecentFile1=C1\r\nC_RecentFile2=\r\nC_RecentFile3=\r\nC_RecentFile4=\r\n"
         "W_RecentFile1=w1\r\nSwitch=0\r\nSubFolder=0\r\nFolder_Change=1\r\nLog_Output=1\r\n"},
        {"a greyed check box value", std::nullopt, [](Settings& s) { s.SubFolder = 2; },
         "[MainForm]\r\nSubFolder=2\r\n"},
        {"window size and preview layout after the main keys", std::nullopt,
         [](Settings& s) {
             // Set before the window size, yet expected after it: the size belongs to [MainForm],
             // while the layout gets a section of its own.
             s.Preview = {600, 400, 150, 170};
             s.WindowSize = {6000, 7000};
             s.Log_Output = 0;
         },
         "[MainForm]\r\nLog_Output=0\r\nWidth=6000\r\nHeight=7000\r\n[Preview]\r\nWidth=600\r\n"
         "Height=400\r\nOldNameWidth=150\r\nNewNameWidth=170\r\n"},
        {"one column of a kept layout", "[Preview]\r\nWidth=600\r\nNewNameWidth=170\r\n",
         [](Settings& s) { s.Preview.NewNameWidth = 90; },
         "[Preview]\r\nWidth=600\r\nNewNameWidth=90\r\n"},
        {"a size in full when one side changes", full + "Width=6000\r\nHeight=7000\r\n",
         [](Settings& s) { s.WindowSize.Height = 8000; }, full + "Width=6000\r\nHeight=8000\r\n"},
    };
    for (const auto& c : cases) {
        // Rows with no earlier content need the previous row's file gone. On the first pass there
        // is nothing to remove, which std::filesystem::remove reports by returning false, not as
        // an error.
        std::filesystem::remove(dir_.path() / "Rivenor.ini");
        if (c.before) Store(*c.before);
        const Settings saved = Run(c.change);
        EXPECT_EQ(Stored(), c.after) << c.name;
        // Reading the file again must give what the run held at its end, so keys left out of the
        // file have to agree with the defaults.
        EXPECT_EQ(LoadSettings(Path()), saved) << c.name;
    }
}

// Loading trims each entry and moves the filled ones to the front. The file itself keeps its gaps
// until that history is changed.
TEST_F(SettingsTest, HistoryGapsAndSpacesAreSkippedAndPackedOnlyWhenWritten) {
    const std::string gappy =
        "[MainForm]\r\nC_RecentFile1=\r\nC_RecentFile2=   \r\nC_RecentFile3=  c3  \r\n"
        "C_RecentFile4=c4\r\nW_RecentFile2=w2\r\nW_RecentFile4= w4\r\n";
    Store(gappy);
    const Settings loaded = LoadSettings(Path());
    // Keys 1 and 2 are empty or blank, so key 3, trimmed from "  c3  ", becomes the first entry
    // and key 4 the second; the rest is filled with empty strings.
    EXPECT_EQ(loaded.CreationHistory, (HistoryList{u"c3", u"c4", u"", u""}));
    EXPECT_EQ(loaded.WriteHistory, (HistoryList{u"w2", u"w4", u"", u""}));

    // The packed list no longer matches the lines in the file, but a save compares it with the
    // list as loaded, which was packed in the same way, so nothing is written.
    Run([](Settings&) {});
    EXPECT_EQ(Stored(), gappy);

    // Only the creation history changes. Its four keys are written packed, while the write history
    // keeps its missing keys and even the space before w4.
    Run([](Settings& s) { s.CreationHistory = {u"new", u"c3", u"c4", u""}; });
    EXPECT_EQ(Stored(),
              "[MainForm]\r\nC_RecentFile1=new\r\nC_RecentFile2=c3\r\nC_RecentFile3=c4\r\n"
              "C_RecentFile4=\r\nW_RecentFile2=w2\r\nW_RecentFile4= w4\r\n");
}

// The range is checked on the full number, before it is narrowed: -65535 for Folder_Change would
// also become 1 if cut to 16 bits. The ranges differ by key, as 2 is taken for SubFolder but not
// for Switch.
TEST_F(SettingsTest, ValuesNoControlCouldTakeGiveTheDefault) {
    const struct {
        std::string line;
        // A pointer to member lets each row name the field that its line should reach; the other
        // fields are not compared.
        std::int16_t Settings::*field;
        std::int16_t expected;
    } cases[] = {
        {"Switch=1", &Settings::Switch, 1},
        {"Switch= 1 ", &Settings::Switch, 1},
        {"Switch=1x", &Settings::Switch, 1},  // read as Windows reads a number
        {"Switch=2", &Settings::Switch, 0},
        {"Switch=-1", &Settings::Switch, 0},
        {"Switch=65537", &Settings::Switch, 0},  // 1 if cut to 16 bits
        {"Switch=abc", &Settings::Switch, 0},
        {"SubFolder=2", &Settings::SubFolder, 2},
        {"SubFolder=3", &Settings::SubFolder, 0},
        {"SubFolder=65537", &Settings::SubFolder, 0},
        {"Folder_Change=-65535", &Settings::Folder_Change, 0},
        {"Folder_Change=1", &Settings::Folder_Change, 1},
        {"Log_Output=0", &Settings::Log_Output, 0},
        {"Log_Output=", &Settings::Log_Output, 1},
        {"Log_Output=abc", &Settings::Log_Output, 1},
        {"Log_Output=7", &Settings::Log_Output, 1},
        {"Log_Output=65536", &Settings::Log_Output, 1},  // 0 if cut to 16 bits
        {"Log_Output=99999999999", &Settings::Log_Output, 1},
    };
    for (const auto& c : cases) {
        const std::string content = "[MainForm]\r\n" + c.line + "\r\n";
        Store(content);
        EXPECT_EQ(LoadSettings(Path()).*c.field, c.expected) << c.line;
        // Untouched, the odd value stays in the file.
        Run([](Settings&) {});
        EXPECT_EQ(Stored(), content) << c.line;
    }
}

// The history's section: the window's size and the store's limits, each key within its
// range or 0 (the default), written only when changed.
TEST_F(SettingsTest, TheHistorySectionKeepsItsSizeAndLimits) {
    const struct {
        std::string line;
        // These fields have 32 bits, so Height=40000 would fit. Its 0 comes from the range check
        // and not from the width of the type.
        std::int32_t HistorySettings::*field;
        std::int32_t expected;
    } cases[] = {
        {"MaxEntries=10", &HistorySettings::MaxEntries, 10},
        {"MaxEntries=0", &HistorySettings::MaxEntries, 0},
        {"MaxEntries=1001", &HistorySettings::MaxEntries, 0},
        {"MaxMegabytes=500", &HistorySettings::MaxMegabytes, 500},
        {"MaxMegabytes=-1", &HistorySettings::MaxMegabytes, 0},
        {"Width=800", &HistorySettings::Width, 800},
        {"Height=40000", &HistorySettings::Height, 0},
    };
    for (const auto& c : cases) {
        Store("[History]\r\n" + c.line + "\r\n");
        EXPECT_EQ(LoadSettings(Path()).History.*c.field, c.expected) << c.line;
    }
    // The file has no [History] yet, so the section is added at the end. The two limits were not
    // changed and stay out of it.
    Store("[MainForm]\r\nLog_Output=0\r\n");
    Run([](Settings& s) {
        s.History.Width = 640;
        s.History.Height = 420;
    });
    EXPECT_EQ(Stored(), "[MainForm]\r\nLog_Output=0\r\n[History]\r\nWidth=640\r\nHeight=420\r\n");
}

// The count is held to the buffer's five bytes: -4 gives nothing and 99 gives everything. Only a
// NUL that ends the kept part becomes a space, as with count 3; with 99 the NUL lies inside and is
// kept.
TEST(AnsiBufferToString, KeepsCountBytesAndTurnsAFinalNulIntoASpace) {
    // The s suffix keeps the length of the literal. Built from a plain char pointer, the string
    // would end at the NUL after "ab".
    const std::string buffer = "ab\0cd"s;
    EXPECT_EQ(AnsiBufferToString(buffer, 2), u"ab");
    EXPECT_EQ(AnsiBufferToString(buffer, 3), u"ab ");
    EXPECT_EQ(AnsiBufferToString(buffer, 0), u"");
    EXPECT_EQ(AnsiBufferToString(buffer, -4), u"");
    EXPECT_EQ(AnsiBufferToString(buffer, 99), std::u16string(u"ab\0cd", 5));
}

// The seed is fixed and the C++ standard defines the sequence of mt19937, so each run and platform
// tests the same bytes.
std::string BinaryGarbage(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Each content is loaded, then saved with one setting changed. The bytes that were there must
// survive, with the new key placed in the first usable [MainForm] or in a section added at the
// end.
TEST_F(SettingsTest, BadInputStartsSoundAndKeepsWhatItCannotUnderstand) {
    const std::string garbage = BinaryGarbage(4096);
    // The added section has to start on a line of its own, so a CR LF is expected after the
    // garbage unless it already ends in a line break.
    const std::string endedGarbage =
        garbage + (garbage.back() == '\r' || garbage.back() == '\n' ? "" : "\r\n");
    const std::string huge = std::string(10 * 1024 * 1024, 'x') + "\r\n[MainForm]\r\nSwitch=1\r\n";
    // A NUL ends the value, so the history entry loads as "ab" and Switch as 1. Inside a key name
    // it makes a different key, so SubFolder keeps its default. The bytes after each NUL still
    // have to stay in the file.
    const std::string nuls =
        "[MainForm]\r\nSwitch=1\0x\r\nSub\0Folder=1\r\nC_RecentFile1=ab\0cd\r\n"s;
    // The new key is expected right after Switch=1, ahead of the blank line, so that the gap
    // before [Later] stays where it was.
    const std::string foreign =
        "loose line\r\n[Other]\r\nk=v\r\n[MainForm]\r\n; comment\r\nUnknown=1\r\nSwitch=1\r\n\r\n"
        "[Later]\r\nx=1\r\n";
    // The expected results build on one another: each later one is a copy with Switch at 1 plus
    // the one field that its content adds.
    Settings switched = Defaults();
    switched.Switch = 1;
    Settings nulsLoaded = switched;
    nulsLoaded.CreationHistory[0] = u"ab";
    Settings crLoaded = switched;
    crLoaded.SubFolder = 1;
    Settings lfLoaded = switched;
    lfLoaded.WriteHistory[0] = u"w";

    const struct {
        const char* name;
        std::string content;
        Settings loaded;
        std::string after;  // once Log_Output has been turned off
    } cases[] = {
        {"empty", "", Defaults(), "[MainForm]\r\nLog_Output=0\r\n"},
        {"binary garbage", garbage, Defaults(), endedGarbage + "[MainForm]\r\nLog_Output=0\r\n"},
        {"NUL bytes", nuls, nulsLoaded, nuls + "Log_Output=0\r\n"},
        {"missing ']'", "[MainForm\r\nSwitch=1\r\n", Defaults(),
         "[MainForm\r\nSwitch=1\r\n[MainForm]\r\nLog_Output=0\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF[MainForm]\r\nSwitch=1\r\n", switched,
         "\xEF\xBB\xBF[MainForm]\r\nSwitch=1\r\nLog_Output=0\r\n"},
        {"CR lines", "[MainForm]\rSwitch=1\rSubFolder=1", crLoaded,
         "[MainForm]\rSwitch=1\rSubFolder=1\r\nLog_Output=0\r\n"},
        {"LF lines", "[MainForm]\nSwitch=1\nW_RecentFile1=w\n", lfLoaded,
         "[MainForm]\nSwitch=1\nW_RecentFile1=w\nLog_Output=0\r\n"},
        {"CR LF lines", "[MainForm]\r\nLog_Output=1\r\nSwitch=1\r\n", switched,
         "[MainForm]\r\nLog_Output=0\r\nSwitch=1\r\n"},
        {"foreign lines", foreign, switched,
         "loose line\r\n[Other]\r\nk=v\r\n[MainForm]\r\n; comment\r\nUnknown=1\r\nSwitch=1\r\n"
         "Log_Output=0\r\n\r\n[Later]\r\nx=1\r\n"},
        {"10 MB", huge, switched, huge + "Log_Output=0\r\n"},
    };
    for (const auto& c : cases) {
        Store(c.content);
        EXPECT_EQ(LoadSettings(Path()), c.loaded) << c.name;
        const Settings saved = Run([](Settings& s) { s.Log_Output = 0; });
        // EXPECT_TRUE keeps a failure short. EXPECT_EQ would print both strings, and one row holds
        // ten megabytes.
        EXPECT_TRUE(Stored() == c.after) << c.name;
        EXPECT_EQ(LoadSettings(Path()), saved) << c.name;
    }
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "[MainForm]\r\nSwitch=1\r\n; mine\r\n";
    // The two calls stand for the two stages of a save: filling the temporary file, and putting it
    // in place of the old one.
    for (const FsCall failing : {FsCall::Write, FsCall::Replace}) {
        Store(old);
        const Settings atLoad = LoadSettings(Path());
        Settings current = atLoad;
        current.Log_Output = 0;
        current.CreationHistory[0] = u"x";
        // The hook returns the error to inject, or 0 to let a call through. It is set after Store
        // and LoadSettings and ends with the loop's body, so the next pass can store its file
        // again.
        platform::ScopedFaultHook hook(
            [failing](FsCall call, std::string_view) { return call == failing ? ENOSPC : 0; });
        EXPECT_EQ(SaveSettings(Path(), atLoad, current).error, ENOSPC);
        EXPECT_EQ(Stored(), old);
        // The folder's whole listing is compared, so a leftover temporary file is noticed whatever
        // its name.
        EXPECT_EQ(dir_.Names(), std::vector<std::string>{"Rivenor.ini"});
    }
}

// The store writes only what changed since the file was last written, keeps a change
// whose save failed for the next save, and nothing before the file was read.
TEST_F(SettingsTest, TheStoreKeepsAChangeUntilASaveReachesTheFile) {
    // Without a Load the store has nothing to compare with, so Save reports success and still
    // creates no file.
    SettingsStore unread(Path(), {});
    unread.Edit().Switch = 1;
    EXPECT_TRUE(unread.Save().ok());
    EXPECT_FALSE(Exists());

    Store("[MainForm]\r\nSwitch=1\r\n");
    SettingsStore store(Path(), {});
    store.Load();
    EXPECT_EQ(store.Loaded().Switch, 1);
    EXPECT_FALSE(store.Changed());
    store.Edit().Preview = {600, 400, 150, 170};
    {
        // The hook lives only in this block, so the save further down reaches the disk.
        platform::ScopedFaultHook hook(
            [](FsCall call, std::string_view) { return call == FsCall::Write ? ENOSPC : 0; });
        EXPECT_EQ(store.Save().error, ENOSPC);
    }
    EXPECT_TRUE(store.Changed());
    EXPECT_EQ(Stored(), "[MainForm]\r\nSwitch=1\r\n");
    // This second edit joins the preview layout still waiting from the failed save; the next save
    // has to write both.
    store.Edit().Log_Output = 0;
    EXPECT_EQ(SettingsSaveMessage(store.SaveOrFallBack()), u"");
    EXPECT_FALSE(store.Changed());
    EXPECT_EQ(Stored(),
              "[MainForm]\r\nSwitch=1\r\nLog_Output=0\r\n[Preview]\r\nWidth=600\r\nHeight=400\r\n"
              "OldNameWidth=150\r\nNewNameWidth=170\r\n");
    // Back to what the file held at start: the file holds something else now, so it is
    // written again.
    store.Edit().Log_Output = 1;
    EXPECT_TRUE(store.Save().ok());
    EXPECT_EQ(LoadSettings(Path()), store.Current());
}

// After a save that went to the fallback, later saves go there too: it holds every setting.
TEST_F(SettingsTest, TheStoreSavesWhereTheFallbackWent) {
    const std::u16string fallback = dir_.Path("config/Rivenor.ini");
    // Only the program's folder is created. The folder of the fallback does not exist yet, and the
    // save has to make it.
    dir_.Create({"program/"});
    SettingsStore store(dir_.Path("program/Rivenor.ini"), fallback);
    store.Load();
    store.Edit().SubFolder = 1;
    const int denied = rivenor::testing::AccessDeniedError();
    {
        platform::ScopedFaultHook hook([denied](FsCall call, std::string_view path) {
            // Refuses new files under the program's folder only. The match is on the whole path,
            // so the fallback's path must not contain "program".
            return call == FsCall::CreateFile && path.find("program") != path.npos ? denied : 0;
        });
        EXPECT_EQ(store.SaveOrFallBack().savedPath, fallback);
        store.Edit().Preview.Width = 500;
        // The program's folder is still denied here, so success shows that Save itself now goes to
        // the fallback, without trying the first path.
        EXPECT_TRUE(store.Save().ok());
    }
    EXPECT_FALSE(dir_.Exists("program/Rivenor.ini"));
    EXPECT_EQ(store.Path(), fallback);
    EXPECT_EQ(LoadSettings(fallback), store.Current());
}

// A save at shut-down that cannot write the settings file: denied in its folder (as in
// Program Files, or a folder made immutable), or failing on a disk that is full.
TEST_F(SettingsTest, ASaveThatCannotWriteGoesToTheFallbackOrIsReported) {
    const std::u16string primary = dir_.Path("program/rivenor.ini");
    const std::u16string fallback = dir_.Path("config/Rivenor/rivenor.ini");
    const std::u16string P = primary, F = fallback;
    const int denied = rivenor::testing::AccessDeniedError();
    struct Case {
        const char* what;
        std::function<int(FsCall, std::string_view)> hook;
        bool withFallback;
        std::u16string expectedMessage;
        // Expected only where the program's folder accepts new files. Where it is denied, the row
        // expects the fallback without the mark.
        bool marked = false;  // the fallback says it stands in for the primary
    };
    // The first half, shared by all rows, says that the settings could not be saved in the primary
    // file. The second half says either that they were saved in the fallback or that the changes
    // will not carry over to the next start.
    const std::u16string failed =
        u"設定ファイル「" + P + u"」に設定を保存出来ませんでした。\r\n\r\n";
    const Case cases[] = {
        {"folder denied, fallback written",
         [&](FsCall call, std::string_view path) {
             return call == FsCall::CreateFile && path.find("program") != path.npos ? denied : 0;
         },
         true, failed + u"設定は「" + F + u"」に保存しました。"},
        {"folder denied, no fallback",
         [&](FsCall call, std::string_view path) {
             return call == FsCall::CreateFile && path.find("program") != path.npos ? denied : 0;
         },
         false, failed + u"今回の変更は次回の起動には引き継がれません。"},
        {"folder and fallback denied",
         [&](FsCall call, std::string_view) { return call == FsCall::CreateFile ? denied : 0; },
         true, failed + u"今回の変更は次回の起動には引き継がれません。"},
        // The folder takes files: the fallback is marked, so that the next start reads it.
        {"disk full beside a writable folder",
         [](FsCall call, std::string_view path) {
             // Creating the file succeeds and only writing to it fails, so the folder counts as
             // writable although the save is lost.
             return call == FsCall::Write && path.find("program") != path.npos ? ENOSPC : 0;
         },
         true, failed + u"設定は「" + F + u"」に保存しました。", true},
        {"disk full everywhere",
         [](FsCall call, std::string_view) { return call == FsCall::Write ? ENOSPC : 0; }, true,
         failed + u"今回の変更は次回の起動には引き継がれません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fallback file left by the previous row would defeat the check below that a failed
        // fallback leaves none behind.
        std::filesystem::remove_all(dir_.path() / "config");
        dir_.Create({"program/"});
        dir_.WriteFile("program/rivenor.ini", "[MainForm]\r\nSwitch=1\r\n");
        const Settings atLoad = LoadSettings(primary);
        Settings current = atLoad;
        current.SubFolder = 1;
        // Declared outside the hook's block, so that the checks on the result read the files with
        // no faults injected.
        SettingsSave save;
        int fallbackReplaced = 0;
        {
            platform::ScopedFaultHook hook([&](FsCall call, std::string_view path) {
                // The row's own hook decides first. Only a replacement that it lets through is
                // counted, so the count is that of attempts that reach the real call.
                const int error = c.hook(call, path);
                if (error == 0 && call == FsCall::Replace && path.find("config") != path.npos)
                    ++fallbackReplaced;
                return error;
            });
            save =
                SaveSettingsOrFallBack(primary, c.withFallback ? fallback : u"", atLoad, current);
        }
        EXPECT_EQ(SettingsSaveMessage(save), c.expectedMessage);
        EXPECT_EQ(dir_.ReadFile("program/rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
        EXPECT_EQ(dir_.Names("program"), std::vector<std::string>{"rivenor.ini"});
        if (!save.savedPath.empty()) {
            // Every key, so the unchanged mode from the old file is kept too, and the mark
            // with them in one replacement.
            EXPECT_EQ(LoadSettings(fallback), current);
            EXPECT_EQ(fallbackReplaced, 1);
            // The path is converted because the file holds text in the system code page, while the
            // tests hold paths in UTF-16.
            const std::string mark = "[Rivenor]\r\nSavedInsteadOf=" + ToSystemCodePage(P) + "\r\n";
            const std::string written = dir_.ReadFile("config/Rivenor/rivenor.ini");
            // Comparing with the flag checks both ways: the mark must end the file in a marked row
            // and must not end it in the others.
            EXPECT_EQ(written.ends_with(mark), c.marked) << written;
        } else {
            EXPECT_FALSE(dir_.Exists("config/Rivenor/rivenor.ini"));
        }
    }
}

// With no file at the start, the first save succeeds at its own path. The message stays empty and
// the fallback offered is never created.
TEST_F(SettingsTest, ASaveThatReachesItsFileSaysNothing) {
    const Settings atLoad = LoadSettings(Path());
    Settings current = atLoad;
    current.Log_Output = 0;
    const SettingsSave save =
        SaveSettingsOrFallBack(Path(), dir_.Path("other.ini"), atLoad, current);
    EXPECT_TRUE(save.result.ok());
    EXPECT_EQ(SettingsSaveMessage(save), u"");
    EXPECT_FALSE(dir_.Exists("other.ini"));
}

// The file takes its name from the program's, so a copy called Copy uses Copy.ini. With no other
// override, DefaultSettingsPath gives the same path as the platform's own function.
TEST_F(SettingsLocationTest, BesideTheProgramWhenItsFolderIsWritable) {
    dir_.Create({"bin/"});
    platform::OverrideProgramLocationForTesting(In("bin/"), u"Copy");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("bin/Copy.ini"));
    EXPECT_EQ(DefaultSettingsPath(), In("bin/Copy.ini"));
}

TEST_F(SettingsLocationTest, TestsCanPointTheSettingsElsewhere) {
    platform::OverrideProgramLocationForTesting(dir_.Folder(), u"Rivenor");
    platform::OverrideSettingsFilePathForTesting(In("elsewhere.ini"));
    EXPECT_EQ(DefaultSettingsPath(), In("elsewhere.ini"));
    // An empty path lifts the override, and the path follows the program's location again, here
    // Rivenor.ini in the test's folder.
    platform::OverrideSettingsFilePathForTesting({});
    EXPECT_EQ(DefaultSettingsPath(), In("Rivenor.ini"));
}

}  // namespace
}  // namespace rivenor
