// A settings path that names no regular file: a FIFO, a link to a device that never ends,
// a folder. Start-up must neither block nor read without end; it gets the defaults, and
// a save leaves the thing alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "settings/settings.h"
#include "settings_test_fixture.h"

namespace rivenor {
namespace {

// Runs `body` in a child process that is stopped after `seconds`, so a call that blocks
// or never ends fails the test instead of hanging the whole run.
void ExpectFinishesWithin(int seconds, const std::function<void()>& body, const char* what) {
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result.total_part_count();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        body();
        // Only the child's own findings count, not those it inherited.
        for (int i = partsBefore; i < result.total_part_count(); ++i) {
            if (result.GetTestPartResult(i).failed()) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << what << ": stopped by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": failed in the child";
}

TEST_F(SettingsTest, APathThatIsNoRegularFileGivesTheDefaultsAndIsLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path file = dir_.path() / "Rivenor.ini";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [&] { fs::create_directory(file); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(file);
        c.make();
        const fs::file_status before = fs::symlink_status(file);
        ExpectFinishesWithin(
            10,
            [&] {
                const Settings atLoad = LoadSettings(Path());
                EXPECT_EQ(atLoad, Settings{}) << c.what;
                Settings current = atLoad;
                current.Switch = 1;
                EXPECT_FALSE(SaveSettings(Path(), atLoad, current).ok()) << c.what;
            },
            c.what);
        EXPECT_EQ(fs::symlink_status(file).type(), before.type()) << c.what;
        EXPECT_EQ(dir_.Names(), std::vector<std::string>{"Rivenor.ini"}) << c.what;
    }
}

}  // namespace
}  // namespace rivenor
