// Writes of the name list and of the settings file killed midway, in real child
// processes: the old file stays whole, and the next write of the same file removes the
// temporary file the killed writer left, while a writer still at work keeps its own and
// nobody else's file is touched.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "settings/settings.h"

namespace rivenor::testing {
namespace {

using platform::FsCall;

// A writer in a child process that stops for good at its first write to a temporary
// file, once it has made it, and says so; it ends only when it is killed.
class StuckWriter {
public:
    explicit StuckWriter(const std::function<void()>& write) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            platform::SetFaultHook([out = ready[1]](FsCall call, std::string_view path) {
                if (call == FsCall::Write && path.find("/.") != path.npos) {
                    (void)!::write(out, "w", 1);
                    for (;;) pause();
                }
                return 0;
            });
            write();
            _exit(1);  // the write never got to its temporary file
        }
        close(ready[1]);
        char byte = 0;
        stuck_ = pid_ > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~StuckWriter() { Kill(); }

    bool stuck() const { return stuck_; }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool stuck_ = false;
};

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

struct Writer {
    const char* what;
    std::string file;
    std::string old;
    std::function<void(const std::u16string& path)> write;
    std::string written;
};

std::vector<Writer> Writers() {
    const std::string list(3 << 20, 'x');  // large enough to be written through a mapping
    Settings atLoad;
    Settings current;
    current.Switch = 1;
    return {
        {"the name list", "list.txt", "old list\r\n",
         [list](const std::u16string& path) {
             EXPECT_TRUE(platform::ReplaceFileContents(path, list).ok());
         },
         list},
        {"the settings file", "rivenor.ini", "[MainForm]\r\n",
         [=](const std::u16string& path) { EXPECT_TRUE(SaveSettings(path, atLoad, current).ok()); },
         "[MainForm]\r\nSwitch=1\r\n"},
    };
}

TEST(KilledWrites, TheNextWriteRemovesWhatTheyLeftAndOnlyThat) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.what);
        TempFolder dir;
        dir.WriteFile(writer.file, writer.old);
        const std::u16string path = dir.Path(writer.file);
        {
            StuckWriter killed([&] { writer.write(path); });
            ASSERT_TRUE(killed.stuck());
            killed.Kill();
        }
        const std::vector<std::string> left = HiddenEntries(dir);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with("." + writer.file + ".rivenor-")) << left[0];
        EXPECT_EQ(dir.ReadFile(writer.file), writer.old);

        // A writer still at work keeps its temporary file through another write.
        StuckWriter working([&] { writer.write(path); });
        ASSERT_TRUE(working.stuck());
        writer.write(path);
        EXPECT_EQ(dir.ReadFile(writer.file), writer.written);
        const std::vector<std::string> kept = HiddenEntries(dir);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(kept[0], left[0]);

        working.Kill();
        dir.WriteFile(writer.file, writer.old);  // so that the save has something to write
        writer.write(path);
        EXPECT_EQ(dir.ReadFile(writer.file), writer.written);
        EXPECT_TRUE(HiddenEntries(dir).empty());
        EXPECT_EQ(dir.Names(), std::vector<std::string>{writer.file});
    }
}

TEST(KilledWrites, FilesThatOnlyLookLikeTheirTemporariesStay) {
    TempFolder dir;
    dir.WriteFile("list.txt", "old\r\n");
    dir.WriteFile("elsewhere.txt", "linked\r\n");
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(getpid());
    const std::vector<std::string> files = {
        ".list.txt.a1B2c3",                            // the form of an older version
        ".list.txt.rivenor-" + running + "-a1B2c3",    // its writer runs
        ".list.txt.rivenor-" + ended + "-a1B2c",       // too short
        ".list.txt.rivenor-" + ended + "-a1B2c3d",     // too long
        ".list.txt.rivenor-" + ended + "-a1B.c3",      // not letters and digits
        ".list.txt.rivenor-0" + ended + "-a1B2c3",     // a leading zero
        ".list.txt.rivenor--a1B2c3",                   // no process
        ".list.txt.rivenor-" + ended + "x-a1B2c3",     // not a number
        ".list.txt.bak.rivenor-" + ended + "-a1B2c3",  // another file's
        ".list.tx.rivenor-" + ended + "-a1B2c3",       // another file's
        "list.txt.rivenor-" + ended + "-a1B2c3",       // not hidden
        ".List.txt.rivenor-" + ended + "-a1B2c3",      // another file's, by case
    };
    for (const std::string& name : files) dir.WriteFile(name, name);
    const std::string locked = ".list.txt.rivenor-" + ended + "-Locked";
    dir.WriteFile(locked, locked);
    const std::string folder = ".list.txt.rivenor-" + ended + "-folder";
    const std::string link = ".list.txt.rivenor-" + ended + "-linked";
    dir.Create({folder + "/"});
    std::filesystem::create_symlink(dir.path() / "elsewhere.txt", dir.path() / link);
    // Held by a process of its own, as a writer holds its temporary file.
    const int held = open((dir.path() / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        flock(held, LOCK_EX);
        (void)!write(ready[1], "l", 1);
        for (;;) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(held);

    const std::string left = ".list.txt.rivenor-" + ended + "-a1B2c3";
    dir.WriteFile(left, "left by a killed write");
    EXPECT_TRUE(platform::ReplaceFileContents(dir.Path("list.txt"), std::string("new\r\n")).ok());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    EXPECT_FALSE(dir.Exists(left));
    for (const std::string& name : files) EXPECT_EQ(dir.ReadFile(name), name) << name;
    EXPECT_EQ(dir.ReadFile(locked), locked);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / link));
    EXPECT_EQ(dir.ReadFile("elsewhere.txt"), "linked\r\n");
    EXPECT_EQ(dir.ReadFile("list.txt"), "new\r\n");
}

}  // namespace
}  // namespace rivenor::testing
