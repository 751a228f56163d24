// Settings where the system code page is UTF-8 and the file may live in the user's
// configuration folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/process.h"
#include "platform/settings_location.h"
#include "settings/settings.h"
#include "settings_test_fixture.h"
#include "support/temp_folder.h"

namespace rivenor {
namespace {

TEST_F(SettingsTest, LongHistoryValuesAreCutTo255Bytes) {
    const std::string a254(254, 'a');
    // 火 takes three bytes in UTF-8. In the first value the limit falls after its first byte, and
    // the broken character is dropped, leaving 254 letters. The second is plain ASCII and is cut
    // at exactly 255. In the third, 253 letters and a space leave room for one byte of 火; that
    // byte goes, and the space before it does not survive either.
    Store("[MainForm]\r\nC_RecentFile1=" + a254 + "火tail\r\nC_RecentFile2=" +
          std::string(300, 'b') + "\r\nC_RecentFile3=" + std::string(253, 'c') + " 火\r\n");
    const Settings loaded = LoadSettings(Path());
    EXPECT_EQ(loaded.CreationHistory[0], FromAscii(a254));
    EXPECT_EQ(loaded.CreationHistory[1], FromAscii(std::string(255, 'b')));
    EXPECT_EQ(loaded.CreationHistory[2], FromAscii(std::string(253, 'c')));
}

TEST_F(SettingsTest, JapaneseHistoryTextIsKeptAsUtf8) {
    // Only the first entry is set, yet all four keys of the list are written, the others empty.
    const Settings saved = Run([](Settings& s) { s.WriteHistory[0] = u"2024/01/02 (火) 3:04:05"; });
    EXPECT_EQ(Stored(),
              "[MainForm]\r\nW_RecentFile1=2024/01/02 (火) 3:04:05\r\nW_RecentFile2=\r\n"
              "W_RecentFile3=\r\nW_RecentFile4=\r\n");
    EXPECT_EQ(LoadSettings(Path()), saved);
    // Three bytes in, one character out: the length given is in bytes.
    EXPECT_EQ(AnsiBufferToString("\xE7\x81\xAB", 3), u"火");
}

TEST_F(SettingsTest, ConfigurationFolderIsMadeOnlyWhenSomethingIsWritten) {
    const std::u16string path = dir_.Path("config/rivenor/Rivenor.ini");
    const Settings atLoad = LoadSettings(path);
    // Saving compares the settings at load with the current ones. Here they are equal, so nothing
    // is written and no folder is made.
    ASSERT_TRUE(SaveSettings(path, atLoad, atLoad).ok());
    EXPECT_FALSE(dir_.Exists("config"));

    Settings current = atLoad;
    current.Switch = 1;
    ASSERT_TRUE(SaveSettings(path, atLoad, current).ok());
    // Only the value that differs from the one at load reaches the file.
    EXPECT_EQ(dir_.ReadFile("config/rivenor/Rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    struct stat folder {};
    ASSERT_EQ(stat((dir_.path() / "config/rivenor").c_str(), &folder), 0);
    // The mask removes the file type bits that st_mode also carries. The folder must be open to
    // its owner alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv. A null value clears the variable, while "" sets it to empty. The name
    // is kept as a pointer, so it must outlive the object; the callers pass literals.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // An empty old_ means that the variable was not set before, which differs from being set to
    // "", so it is removed again.
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Unset, empty and relative values of XDG_CONFIG_HOME all lead to .config under HOME; only an
// absolute path is used as it stands.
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
    // This folder is not created, so the settings can't be placed beside the program.
    platform::OverrideProgramLocationForTesting(In("missing/"), u"Rivenor");
    for (const auto& c : cases) {
        // Made anew in each round, so the variable is restored before the next case sets its own
        // value.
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
    // The counterpart: a program in the test's own writable folder does keep its settings beside
    // itself.
    platform::OverrideProgramLocationForTesting(In(""), u"Rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("Rivenor.ini"));
}

// Makes folders immutable, which stops writes even for root, until the scope ends.
class ImmutableFolders {
public:
    // Takes one or more paths already quoted for the shell and separated by spaces, since the
    // string goes into the command unchanged.
    explicit ImmutableFolders(std::string quotedPaths) : paths_(std::move(quotedPaths)) {
        made_ = std::system(("chattr +i " + paths_ + " 2>/dev/null").c_str()) == 0;
    }
    ~ImmutableFolders() {
        if (made_) std::system(("chattr -i " + paths_).c_str());
    }
    ImmutableFolders(const ImmutableFolders&) = delete;
    ImmutableFolders& operator=(const ImmutableFolders&) = delete;
    // False where chattr is missing, the file system lacks the flag or the user may not set it;
    // the tests then skip themselves.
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
    // The flag is on the folders only: no entry can be added or removed in them, but the contents
    // of the existing bin/Rivenor.ini can still be written.
    const ImmutableFolders readOnly("'" + (dir_.path() / "bin").string() + "' '" +
                                    (dir_.path() / "other").string() + "'");
    if (!readOnly.made()) GTEST_SKIP() << "chattr is not available here";

    platform::OverrideProgramLocationForTesting(In("bin/"), u"Rivenor");
    EXPECT_EQ(platform::NativeSettingsFilePath(), In("bin/Rivenor.ini"));
    platform::OverrideProgramLocationForTesting(In("other/"), u"Rivenor");
    // With no settings file there and no way to make one, the configuration folder is chosen.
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
    // Both need the flag: on the file it stops writing in place, on the folder it stops putting a
    // new file in its stead.
    const ImmutableFolders readOnly("'" + (dir_.path() / "bin/Rivenor.ini").string() + "' '" +
                                    (dir_.path() / "bin").string() + "'");
    if (!readOnly.made()) GTEST_SKIP() << "chattr is not available here";

    const std::u16string path = DefaultSettingsPath();
    // Being immutable does not change the choice at start; the existing file is still the one to
    // load.
    ASSERT_EQ(path, In("bin/Rivenor.ini"));
    const Settings atLoad = LoadSettings(path);
    Settings current = atLoad;
    current.Log_Output = 0;
    const SettingsSave save =
        SaveSettingsOrFallBack(path, DefaultFallbackSettingsPath(), atLoad, current);
    // The result names both the file that refused the save and the one that took it.
    EXPECT_EQ(save.failedPath, In("bin/Rivenor.ini"));
    EXPECT_EQ(save.savedPath, In("xdg/rivenor/Rivenor.ini"));
    EXPECT_EQ(dir_.ReadFile("bin/Rivenor.ini"), "[MainForm]\r\nSwitch=1\r\n");
    EXPECT_EQ(DefaultSettingsPath(), In("xdg/rivenor/Rivenor.ini"));
    // `current` also carries the Switch=1 loaded from bin, so the fallback file must bring back
    // the unchanged settings as well as the changed one.
    EXPECT_EQ(LoadSettings(DefaultSettingsPath()), current);
}

// Fills the volume of `folder` to the last byte with a file of its own.
void FillVolume(const std::filesystem::path& folder) {
    const int fd =
        open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    // Writes blocks of one size until one fails or comes up short, then halves the size: 4096,
    // 2048, and so on down to 1. The single-byte writes use up what the larger ones left over, and
    // 1 / 2 = 0 ends the loop.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    close(fd);
}

// A full disk beside the program, where the folder and the file could still be written:
// the save goes to the configuration folder, and the next start reads it from there,
// though the file beside the program is writable. Once with a fault that says the disk is
// full, once on a real full volume (a tmpfs, as root).
TEST_F(SettingsLocationTest, ASaveOnAFullDiskIsReadFromTheConfigurationFolder) {
    const std::string old = "[MainForm]\r\nSwitch=1\r\n";
    for (const bool realVolume : {false, true}) {
        SCOPED_TRACE(realVolume ? "a full tmpfs" : "a fault");
        // Each round has its own folder, so the fallback file of the first can't influence the
        // second.
        testing::TempFolder dir;
        dir.Create({"bin/"});
        const std::filesystem::path bin = dir.path() / "bin";
        // Unmounted before the folder is removed, whatever the test found.
        struct Unmount {
            // Stays empty until a mount has succeeded, so the round with the fault runs no umount.
            std::string command;
            ~Unmount() {
                if (!command.empty()) (void)!std::system(command.c_str());
            }
        } unmount;
        if (realVolume) {
            const std::string mount =
                "mount -t tmpfs -o size=64k rivenor-test '" + bin.string() + "' 2>/dev/null";
            if (std::system(mount.c_str()) != 0) {
                std::printf("no tmpfs can be mounted here: the real volume is left out\n");
                // The real volume is the last round, so the test ends here with the result of the
                // fault round.
                continue;
            }
            unmount.command = "umount '" + bin.string() + "'";
        }
        // Written after the mount, which would otherwise hide the file, and before the volume is
        // filled, while there is still room for it.
        dir.WriteFile("bin/Rivenor.ini", old);
        if (realVolume) FillVolume(bin);
        const std::string xdg = (dir.path() / "xdg").string();
        ScopedVariable xdgVariable("XDG_CONFIG_HOME", xdg.c_str());
        platform::OverrideProgramLocationForTesting(dir.Path("bin/"), u"Rivenor");
        const std::u16string path = DefaultSettingsPath();
        ASSERT_EQ(path, dir.Path("bin/Rivenor.ini"));
        const Settings atLoad = LoadSettings(path);
        Settings current = atLoad;
        current.Log_Output = 0;
        current.CreationHistory[0] = u"2024/01/02 (火) 3:04:05";
        SettingsSave save;
        {
            // Lives only for the save, so the loads and checks after it run without faults.
            platform::ScopedFaultHook full(
                [realVolume](platform::FsCall call, std::string_view file) {
                    // Only writes to paths under bin fail. Opening files there still works, and so
                    // do writes to the configuration folder. On the real volume the hook returns 0
                    // throughout and leaves the error to the file system.
                    return !realVolume && call == platform::FsCall::Write &&
                                   file.find("/bin/") != file.npos
                               ? ENOSPC
                               : 0;
                });
            save = SaveSettingsOrFallBack(path, DefaultFallbackSettingsPath(), atLoad, current);
        }
        // The result is that of the save as a whole: the fallback succeeded, so no error remains.
        EXPECT_EQ(save.result.error, 0);
        EXPECT_EQ(save.savedPath, dir.Path("xdg/rivenor/Rivenor.ini"));
        // The failed attempt must not have truncated or partly overwritten the old file.
        EXPECT_EQ(dir.ReadFile("bin/Rivenor.ini"), old);
        std::vector<std::string> expected = {"Rivenor.ini"};
        if (realVolume) expected.push_back("filler");
        // Nothing half-written may stay behind in bin. The filler comes second because the capital
        // R sorts before the small f.
        EXPECT_EQ(dir.Names("bin"), expected);
        EXPECT_EQ(DefaultSettingsPath(), dir.Path("xdg/rivenor/Rivenor.ini"));
        EXPECT_EQ(LoadSettings(DefaultSettingsPath()), current);

        // A file there that names some other file stands in for nothing here.
        dir.WriteFile("xdg/rivenor/Rivenor.ini", "[MainForm]\r\n[Rivenor]\r\nSavedInsteadOf=" +
                                                     (dir.path() / "other.ini").string() + "\r\n");
        // The fallback file is preferred only while its SavedInsteadOf entry names the settings
        // file beside this program. It now names other.ini, so the choice returns to bin.
        EXPECT_EQ(DefaultSettingsPath(), dir.Path("bin/Rivenor.ini"));
    }
}

}  // namespace
}  // namespace rivenor
