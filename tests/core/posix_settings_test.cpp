// Settings where the system code page is UTF-8 and the file may live in the user's
// configuration folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/process.h"
#include "platform/settings_location.h"
#include "settings/settings.h"
#include "settings_test_fixture.h"

namespace rivenor {
namespace {

TEST_F(SettingsTest, LongHistoryValuesAreCutTo255Bytes) {
    const std::string a254(254, 'a');
    Store("[MainForm]\r\nC_RecentFile1=" + a254 + "火tail\r\nC_RecentFile2=" +
          std::string(300, 'b') + "\r\nC_RecentFile3=" + std::string(253, 'c') + " 火\r\n");
    const Settings loaded = LoadSettings(Path());
    EXPECT_EQ(loaded.CreationHistory[0], FromAscii(a254));
    EXPECT_EQ(loaded.CreationHistory[1], FromAscii(std::string(255, 'b')));
    EXPECT_EQ(loaded.CreationHistory[2], FromAscii(std::string(253, 'c')));
}

TEST_F(SettingsTest, JapaneseHistoryTextIsKeptAsUtf8) {
    const Settings saved = Run([](Settings& s) { s.WriteHistory[0] = u"2024/01/02 (火) 3:04:05"; });
    EXPECT_EQ(Stored(),
              "[MainForm]\r\nW_RecentFile1=2024/01/02 (火) 3:04:05\r\nW_RecentFile2=\r\n"
              "W_RecentFile3=\r\nW_RecentFile4=\r\n");
    EXPECT_EQ(LoadSettings(Path()), saved);
    EXPECT_EQ(AnsiBufferToString("\xE7\x81\xAB", 3), u"火");
}

TEST_F(SettingsTest, ConfigurationFolderIsMadeOnlyWhenSomethingIsWritten) {
    const std::u16string path = dir_.Path("config/rivenor/Rivenor.ini");
    const Settings atLoad = LoadSettings(path);
    ASSERT_TRUE(SaveSettings(path, atLoad, atLoad).ok());
    EXPECT_FALSE(dir_.Exists("config"));

    Settings current = atLoad;
    current.Switch = 1;
    ASSERT_TRUE(SaveSettings(path, atLoad, current).ok());
    EXPECT_EQ(dir_.ReadFile("config/rivenor/Rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    struct stat folder {};
    ASSERT_EQ(stat((dir_.path() / "config/rivenor").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SettingsLocationTest, InTheConfigurationFolderWhenTheProgramFolderIsNotWritable) {
    const std::string xdg = (dir_.path() / "xdg").string();
    const std::string home = (dir_.path() / "home").string();
    const struct {
        const char* xdg;
        std::u16string expected;
    } cases[] = {
        {xdg.c_str(), In("xdg/rivenor/Rivenor.ini")},
        {nullptr, In("home/.config/rivenor/Rivenor.ini")},
        {"", In("home/.config/rivenor/Rivenor.ini")},
        {"relative/xdg", In("home/.config/rivenor/Rivenor.ini")},
    };
    ScopedVariable homeVariable("HOME", home.c_str());
    platform::OverrideProgramLocationForTesting(In("missing/"), u"Rivenor");
    for (const auto& c : cases) {
        ScopedVariable xdgVariable("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(platform::NativeSettingsFilePath(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
}

TEST_F(SettingsLocationTest, AnInstalledProgramNeverWritesBesideItself) {
    const std::string xdg = (dir_.path() / "xdg").string();
    ScopedVariable xdgVariable("XDG_CONFIG_HOME", xdg.c_str());
    // /usr/bin is writable when the tests run as root; the rule must not care.
    platform::OverrideProgramLocationForTesting(u"/usr/bin/", u"RivenorNotInstalled");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("xdg/rivenor/RivenorNotInstalled.ini"));
    platform::OverrideProgramLocationForTesting(In(""), u"Rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("Rivenor.ini"));
}

// Makes folders immutable, which stops writes even for root, until the scope ends.
class ImmutableFolders {
public:
    explicit ImmutableFolders(std::string quotedPaths) : paths_(std::move(quotedPaths)) {
        made_ = std::system(("chattr +i " + paths_ + " 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFolders() {
        if (made_) std::system(("chattr -i " + paths_).c_str());
    }
    ImmutableFolders(const ImmutableFolders&) = delete;
    ImmutableFolders& operator=(const ImmutableFolders&) = delete;
    bool made() const { return made_; }

private:
    std::string paths_;
    bool made_ = false;
};

TEST_F(SettingsLocationTest, AnExistingFileBesideAReadOnlyProgramIsKept) {
    dir_.Create({"bin/", "other/"});
    dir_.WriteFile("bin/Rivenor.ini", "[MainForm]\r\n");
    const std::string xdg = (dir_.path() / "xdg").string();
    ScopedVariable xdgVariable("XDG_CONFIG_HOME", xdg.c_str());
    const ImmutableFolders readOnly("'" + (dir_.path() / "bin").string() + "' '" +
                                    (dir_.path() / "other").string() + "'");
    if (!readOnly.made()) GTEST_SKIP() << "chattr is not available here";

    platform::OverrideProgramLocationForTesting(In("bin/"), u"Rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("bin/Rivenor.ini"));
    platform::OverrideProgramLocationForTesting(In("other/"), u"Rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("xdg/rivenor/Rivenor.ini"));
}

// The settings file and its folder made immutable: the save goes to the configuration
// folder, and the next start reads it from there.
TEST_F(SettingsLocationTest, ASaveAnImmutableFileRefusesIsReadFromTheConfigurationFolder) {
    dir_.Create({"bin/"});
    dir_.WriteFile("bin/Rivenor.ini", "[MainForm]\r\nSwitch=1\r\n");
    const std::string xdg = (dir_.path() / "xdg").string();
    ScopedVariable xdgVariable("XDG_CONFIG_HOME", xdg.c_str());
    platform::OverrideProgramLocationForTesting(In("bin/"), u"Rivenor");
    const ImmutableFolders readOnly("'" + (dir_.path() / "bin/Rivenor.ini").string() + "' '" +
                                    (dir_.path() / "bin").string() + "'");
    if (!readOnly.made()) GTEST_SKIP() << "chattr is not available here";

    const std::u16string path = DefaultSettingsPath();
    ASSERT_EQ(path, In("bin/Rivenor.ini"));
    const Settings atLoad = LoadSettings(path);
    Settings current = atLoad;
    current.Log_Output = 0;
    const SettingsSave save =
        SaveSettingsOrFallBack(path, DefaultFallbackSettingsPath(), atLoad, current);
    EXPECT_EQ(save.failedPath, In("bin/Rivenor.ini"));
    EXPECT_EQ(save.savedPath, In("xdg/rivenor/Rivenor.ini"));
    EXPECT_EQ(dir_.ReadFile("bin/Rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    EXPECT_EQ(DefaultSettingsPath(), In("xdg/rivenor/Rivenor.ini"));
    EXPECT_EQ(LoadSettings(DefaultSettingsPath()), current);
}

// A full disk beside the program, where the folder and the file could still be written:
// the save goes to the configuration folder, and the next start reads it from there,
// though the file beside the program is writable.
TEST_F(SettingsLocationTest, ASaveOnAFullDiskIsReadFromTheConfigurationFolder) {
    dir_.Create({"bin/"});
    dir_.WriteFile("bin/Rivenor.ini", "[MainForm]\r\nSwitch=1\r\n");
    const std::string xdg = (dir_.path() / "xdg").string();
    ScopedVariable xdgVariable("XDG_CONFIG_HOME", xdg.c_str());
    platform::OverrideProgramLocationForTesting(In("bin/"), u"Rivenor");
    const std::u16string path = DefaultSettingsPath();
    ASSERT_EQ(path, In("bin/Rivenor.ini"));
    const Settings atLoad = LoadSettings(path);
    Settings current = atLoad;
    current.Log_Output = 0;
    SettingsSave save;
    {
        platform::ScopedFaultHook full([](platform::FsCall call, std::string_view file) {
            return call == platform::FsCall::Write && file.find("/bin/") != file.npos ? ENOSPC : 0;
        });
        save = SaveSettingsOrFallBack(path, DefaultFallbackSettingsPath(), atLoad, current);
    }
    EXPECT_EQ(save.savedPath, In("xdg/rivenor/Rivenor.ini"));
    EXPECT_EQ(dir_.ReadFile("bin/Rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    EXPECT_EQ(dir_.Names("bin"), std::vector<std::string>{"Rivenor.ini"});
    EXPECT_EQ(DefaultSettingsPath(), In("xdg/rivenor/Rivenor.ini"));
    EXPECT_EQ(LoadSettings(DefaultSettingsPath()), current);

    // Another program's file in that folder that names some other file is not followed.
    dir_.WriteFile("xdg/rivenor/Rivenor.ini", "[MainForm]\r\n[Rivenor]\r\nSavedInsteadOf=" +
                                                  (dir_.path() / "other.ini").string() + "\r\n");
    EXPECT_EQ(DefaultSettingsPath(), In("bin/Rivenor.ini"));
}

}  // namespace
}  // namespace rivenor
