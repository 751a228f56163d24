// Two processes on one folder: a run or an undo holds the folder for its whole length, so
// a second job there waits a little, then says so and changes nothing; the first job's
// journal stays whole, and its undo takes everything back. Jobs on other folders go on.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/change_history.h"
#include "reliability_fixture.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

constexpr int kFiles = 300;

const MessageBoxRequest kBusy =
    Warning(u"このフォルダは別の処理で変換中です。終わってからもう一度行ってください。");

// A job in a child process, held at its first rename until told to go on (or, with
// `holdMs`, for that long); the child answers every question Yes.
class HeldJob {
public:
    HeldJob(std::function<RunStatus(ScriptedHost&)> job, int holdMs = -1) : timed_(holdMs >= 0) {
        if (pipe(ready_) != 0 || pipe(go_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) Run(job, holdMs);
        close(ready_[1]);
        close(go_[0]);
    }
    ~HeldJob() { Finish(); }

    // Waits until the job is in its renames (and so holds the folder).
    bool Renaming() const {
        char byte;
        return pid_ > 0 && read(ready_[0], &byte, 1) == 1;
    }
    // Lets the job go on and returns its status (Failed when it did not end well).
    RunStatus Finish() {
        if (pid_ <= 0) return RunStatus::Failed;
        const char byte = 'g';
        if (!timed_) (void)!write(go_[1], &byte, 1);  // a timed job may be gone already
        close(go_[1]);
        close(ready_[0]);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? static_cast<RunStatus>(WEXITSTATUS(status)) : RunStatus::Failed;
    }

private:
    [[noreturn]] void Run(const std::function<RunStatus(ScriptedHost&)>& job, int holdMs) {
        close(ready_[0]);
        close(go_[1]);
        bool held = false;
        platform::SetFaultHook([&](platform::FsCall call, std::string_view) {
            if (call != platform::FsCall::Rename || held) return 0;
            held = true;
            const char byte = 'r';
            (void)!write(ready_[1], &byte, 1);
            pollfd wait{go_[0], POLLIN, 0};
            poll(&wait, 1, holdMs >= 0 ? holdMs : 30000);
            return 0;
        });
        ScriptedHost host;
        const RunStatus status = job(host);
        platform::ClearFaultHook();
        _exit(static_cast<int>(status));
    }

    bool timed_;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};

class FolderLockTest : public RenameTest {
protected:
    void SetUp() override {
        RenameTest::SetUp();
        for (int i = 0; i < kFiles; ++i)
            original.push_back("f" + std::to_string(1000 + i) + ".txt");
        dir.Create(original);
        other.Create({"o.txt"});
    }
    RenameOptions Adding(const TempFolder& folder, const char16_t* text) const {
        RenameOptions options = Options(1);
        options.Folder = folder.Folder();
        options.TargetText = text;
        return options;
    }
    std::function<RunStatus(ScriptedHost&)> Renaming(const char16_t* text) const {
        return [this, text](ScriptedHost& h) {
            RenameOptions options = Adding(dir, text);
            return RunRename(options, h);
        };
    }
    std::function<RunStatus(ScriptedHost&)> Undoing() const {
        return [this](ScriptedHost& h) { return UndoLastRun(dir.Folder(), h); };
    }
    std::vector<std::string> original;
    TempFolder other;
};

TEST_F(FolderLockTest, ASecondJobOnTheFolderSaysItIsBusyAndChangesNothing) {
    struct Case {
        const char* what;
        bool childUndoes;  // the job held in the child: an undo of a run made first
        bool parentUndoes;
    } cases[] = {
        {"rename against rename", false, false},
        {"undo against rename", true, false},
        {"rename against undo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host = {};
        if (c.childUndoes) {
            RenameOptions first = Adding(dir, u"x");
            ASSERT_EQ(RunRename(first, host), RunStatus::Done);
        }
        HeldJob job(c.childUndoes ? Undoing() : Renaming(u"x"));
        ASSERT_TRUE(job.Renaming());
        const Files during = dir.Snapshot();

        host = {};
        RenameOptions second = Adding(dir, u"y");
        EXPECT_EQ(c.parentUndoes ? UndoLastRun(dir.Folder(), host) : RunRename(second, host),
                  RunStatus::Stopped);
        EXPECT_EQ(host.LastMessage(), kBusy);
        EXPECT_EQ(dir.Snapshot(), during);
        EXPECT_EQ(job.Finish(), RunStatus::Done);

        // The held job's journal is whole: an undo of the rename takes every file back.
        if (!c.childUndoes) {
            host = {};
            ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
        }
        std::vector<std::string> names = dir.Names();
        EXPECT_EQ(names, original);
        EXPECT_FALSE(HasUndo(dir.Folder()));
    }
}

TEST_F(FolderLockTest, AJobThatEndsWithinTheWaitIsFollowedAndOtherFoldersNeverWait) {
    {
        HeldJob job(Renaming(u"x"));
        ASSERT_TRUE(job.Renaming());
        // Another folder meanwhile: no wait, no word.
        host = {};
        RenameOptions elsewhere = Adding(other, u"z");
        EXPECT_EQ(RunRename(elsewhere, host), RunStatus::Done);
        EXPECT_EQ(other.Names(), (std::vector<std::string>{"zo.txt"}));
        EXPECT_EQ(job.Finish(), RunStatus::Done);
    }
    // Held for a moment only: the second run waits for it, then renames after it.
    HeldJob job(Renaming(u"x"), 300);
    ASSERT_TRUE(job.Renaming());
    host = {};
    RenameOptions second = Adding(dir, u"y");
    EXPECT_EQ(RunRename(second, host), RunStatus::Done);
    EXPECT_EQ(host.LastMessage(), Info(u"300件のファイルを変換しました。"));
    EXPECT_EQ(job.Finish(), RunStatus::Done);
    EXPECT_EQ(dir.Names().front(), "yxxf1000.txt");  // after both runs of the child
}

// Two processes one after the other on the folder: each change is the history's own entry,
// with the process that made it and its own renames, and each is taken back on its own.
TEST_F(FolderLockTest, TwoProcessesKeepTheirOwnChangesInOneHistory) {
    HeldJob job(Renaming(u"x"), 300);
    ASSERT_TRUE(job.Renaming());
    RenameOptions second = Adding(dir, u"y");
    EXPECT_EQ(RunRename(second, host), RunStatus::Done);
    EXPECT_EQ(job.Finish(), RunStatus::Done);

    const std::vector<platform::Change> changes = platform::ReadChanges(dir.Folder());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NE(changes[0].Process, changes[1].Process);
    EXPECT_EQ(changes[1].Process, static_cast<std::uint64_t>(getpid()));
    for (const platform::Change& change : changes) EXPECT_EQ(change.Objects, kFiles);
    const auto first = RenamesOfChange(dir.Folder(), changes[0].Journal);
    const auto last = RenamesOfChange(dir.Folder(), changes[1].Journal);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kFiles));
    ASSERT_EQ(last.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(first.front(),
              (std::pair<std::u16string, std::u16string>{u"f1000.txt", u"xf1000.txt"}));
    EXPECT_EQ(last.front(),
              (std::pair<std::u16string, std::u16string>{u"xf1000.txt", u"yxf1000.txt"}));

    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_EQ(dir.Names().front(), "xf1000.txt");
    ASSERT_EQ(UndoLastRun(dir.Folder(), host), RunStatus::Done);
    EXPECT_EQ(dir.Names(), original);
}

}  // namespace
}  // namespace rivenor::testing
