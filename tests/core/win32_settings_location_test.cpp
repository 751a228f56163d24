// Where the settings file lives on Windows: beside the program when a save could write
// there or the file already stands there, else in the local application data.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/process.h"
#include "platform/settings_location.h"
#include "platform/win32/win32_api.h"
#include "settings/settings.h"
#include "support/platform_fixtures.h"
#include "support/temp_folder.h"

namespace rivenor::testing {
namespace {

// Points the program's folder and the LOCALAPPDATA variable into a temporary tree, then checks
// which settings path is chosen as file creation is allowed or denied. The chosen path depends on
// what is on disk at that moment, so each step changes the tree or the fault hook first and asks
// again. The second test carries the answer through a load and a save that falls back.
class Win32SettingsLocation : public ::testing::Test {
protected:
    // The override outlives a single test, so it is cleared here; this body runs before `dir` is
    // destroyed.
    ~Win32SettingsLocation() override { platform::OverrideProgramLocationForTesting({}, {}); }
    std::u16string In(const std::string& relative) const { return dir.Path(relative); }
    TempFolder dir;
};

// A save denied in the program's folder, as in Program Files without elevation.
int DenyProgramFolder(platform::FsCall call, std::string_view path) {
    // Only file creation under a folder named bin fails. The match needs backslashes on both
    // sides, so `local\Rivenor\rivenor.ini` is untouched and can still be written.
    return call == platform::FsCall::CreateFile && path.find("\\bin\\") != std::string_view::npos
               ? ERROR_ACCESS_DENIED
               : 0;
}

TEST_F(Win32SettingsLocation, ProgramFolderThatRefusesFilesUsesTheLocalApplicationData) {
    dir.Create({"bin/", "local/"});
    const ScopedEnvironment local("LOCALAPPDATA", EncodeUtf8Escaped(In("local")));
    platform::OverrideProgramLocationForTesting(In("bin\\"), u"rivenor");
    // No settings file exists yet: the program's folder wins merely because a file could be
    // created there.
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("bin\\rivenor.ini"));
    {
        const platform::ScopedFaultHook hook(DenyProgramFolder);
        EXPECT_EQ(platform::NativeSettingsFilePath(), In("local\\Rivenor\\rivenor.ini"));
    }
    // A file beside the program is kept (portable use), also where it cannot be written.
    dir.WriteFile("bin/rivenor.ini", "[MainForm]\r\nSwitch=1\r\n");
    const platform::ScopedFaultHook hook(DenyProgramFolder);
    // The denial is the same as in the block above, yet the answer differs, because the file now
    // stands beside the program.
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("bin\\rivenor.ini"));
}

TEST_F(Win32SettingsLocation, ADeniedSaveGoesToTheLocalApplicationDataWhichIsReadNext) {
    dir.Create({"bin/", "local/"});
    dir.WriteFile("bin/rivenor.ini", "[MainForm]\r\nSwitch=1\r\n");
    const ScopedEnvironment local("LOCALAPPDATA", EncodeUtf8Escaped(In("local")));
    platform::OverrideProgramLocationForTesting(In("bin\\"), u"rivenor");
    const platform::ScopedFaultHook hook(DenyProgramFolder);

    // Taken before the save, while only the file in bin exists, so the load and the first save
    // attempt both use that one.
    const std::u16string path = DefaultSettingsPath();
    const Settings atLoad = LoadSettings(path);
    Settings current = atLoad;
    current.Log_Output = 0;
    const SettingsSave save =
        SaveSettingsOrFallBack(path, DefaultFallbackSettingsPath(), atLoad, current);
    EXPECT_EQ(SettingsSaveMessage(save), u"設定ファイル「" + In("bin\\rivenor.ini") +
                                             u"」に設定を保存出来ませんでした。\r\n\r\n設定は「" +
                                             In("local\\Rivenor\\rivenor.ini") +
                                             u"」に保存しました。");
    // The refused save must leave the old file exactly as it was, byte for byte.
    EXPECT_EQ(dir.ReadFile("bin/rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    // Both files exist now and bin still refuses new ones; the local copy has to win, or the
    // settings just saved would be lost at the next start.
    EXPECT_EQ(DefaultSettingsPath(), In("local\\Rivenor\\rivenor.ini"));
    EXPECT_EQ(LoadSettings(DefaultSettingsPath()), current);
}

// A program started through a short name (C:\PROGRA~1\...) is still under Program Files.
TEST_F(Win32SettingsLocation, ProgramFilesNamedByItsShortNameIsStillProgramFiles) {
    dir.Create({"Program Files Of Test/Rivenor/", "local/"});
    const std::u16string longFolder = In("Program Files Of Test\\Rivenor\\");
    wchar_t shortForm[MAX_PATH];
    const DWORD length =
        GetShortPathNameW(platform::win32::Wide(longFolder).c_str(), shortForm, MAX_PATH);
    const std::u16string shortFolder =
        platform::win32::FromWide(std::wstring_view(shortForm, length));
    // Where the volume keeps no short names the call gives back the long path, and the test would
    // then compare a name with itself.
    if (length == 0 || length >= MAX_PATH || shortFolder == longFolder)
        GTEST_SKIP() << "no short names on this volume";
    // The variable holds the long name while the program's location is given by the short one, so
    // comparing the two as text finds no match. No fault hook is set: the folder accepts files,
    // and the local path can only come from recognizing Program Files.
    const ScopedEnvironment programFiles("ProgramFiles",
                                         EncodeUtf8Escaped(In("Program Files Of Test")));
    const ScopedEnvironment local("LOCALAPPDATA", EncodeUtf8Escaped(In("local")));
    platform::OverrideProgramLocationForTesting(shortFolder, u"rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("local\\Rivenor\\rivenor.ini"));
}

}  // namespace
}  // namespace rivenor::testing
