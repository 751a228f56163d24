// SIGTERM and SIGHUP sent to a real window process (this test program started again as
// a child, with the window the program shows): idle, it saves the settings and exits 0;
// at the batch's question, that is answered いいえ and printed; during a timestamp batch,
// the batch stops after the files in hand, its summary goes to stderr, the settings are
// saved, and the process exits 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/main_window/form1.h"
#include "gui/widgets/termination.h"
#include "platform/fault_injection.h"
#include "support/temp_folder.h"
#include "termination_child.h"

// Spawns this same executable as a child, waits for a cue word on its stdout, signals it, and
// judges how it ended. The orders travel in environment variables: SignalChild appends them to a
// copy of environ, and RunTerminationChild reads them, brings the window to the wanted state and
// prints the cue through Say. The child's stderr goes to a file that is read once the process has
// ended. The test then compares exit code, settings, stderr and the write times on disk with one
// another.
extern "C" char** environ;

namespace rivenor::testing {

namespace {

// With the 3 ms pause that the child's hook adds, 3000 calls add up to 9 s of sleep, shared among
// the threads that make them, which leaves time for the signal to arrive midway.
constexpr int kFiles = 3000;
// Computed once per process, so the parent can compare for equality: a file whose time differs
// from this value counts as changed.
const std::filesystem::file_time_type kOld =
    std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20);

void Say(const char* line) {
    std::printf("%s\n", line);
    // Stdout is a pipe in the child and therefore fully buffered; without the flush the parent
    // would wait for a cue still held in the buffer.
    std::fflush(stdout);
}

// Answers the batch's question with はい, once; or only says that it is asked.
void AnswerYesOnce(bool answer) {
    // The flag and the timer are on the heap because the ticks come from the event loop after this
    // function has returned.
    auto* answered = new bool(false);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, answered, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No message box yet: the next tick, 10 ms later, looks again. Ticks also arrive while a
        // box is open, since a modal box runs an event loop of its own.
        if (box == nullptr || *answered) return;
        // Here the box stays open, so that the signal finds the question unanswered.
        if (!answer) {
            *answered = true;
            timer->stop();
            Say("asking");
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::YesRole) {
                *answered = true;
                // Stopped before the click, because the click can run the whole batch before it
                // returns, and later boxes must not be answered from here.
                timer->stop();
                button->click();
                return;
            }
        }
    });
    timer->start(10);
}

}  // namespace

int RunTerminationChild() {
    // Comes before any cue can be printed, so the handling is in place when the parent sends its
    // signal.
    CloseWindowsOnTermination();
    Form1Options options;
    options.settingsPath = qEnvironmentVariable("RIVENOR_CHILD_SETTINGS").toStdU16String();
    options.startFolder = qEnvironmentVariable("RIVENOR_CHILD_FOLDER").toStdU16String();
    Form1 form(std::move(options));
    form.Start();
    form.findChild<QRadioButton*>(QStringLiteral("Option1(1)"))->click();
    const QString action = qEnvironmentVariable("RIVENOR_CHILD_ACTION");
    if (action == QStringLiteral("idle")) {
        // Queued rather than said at once, so that the cue comes from inside the running event
        // loop.
        QTimer::singleShot(0, [] { Say("ready"); });
        return QApplication::exec();
    }
    // Slow enough that the signal comes in the middle of the batch.
    std::atomic<int> setTimes{0};
    // The hook only delays: it returns 0 for each call, so none is made to fail. The counter is
    // atomic because the calls may come from several threads.
    platform::SetFaultHook([&setTimes](platform::FsCall call, std::string_view) {
        if (call != platform::FsCall::SetTimes) return 0;
        // Each increment yields a different value, so exactly one call sees 20 and the cue is
        // printed once.
        if (++setTimes == 20) Say("running");
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        return 0;
    });
    AnswerYesOnce(action == QStringLiteral("batch"));
    // The click waits for exec to start. Made directly, it would open the question before the main
    // event loop runs.
    QTimer::singleShot(
        0, &form, [&form] { form.findChild<QPushButton*>(QStringLiteral("Command2"))->click(); });
    return QApplication::exec();
}

namespace {

// The defaults describe a failure, so an early return from SignalChild fails the caller's checks
// on exited and code.
struct Ended {
    bool exited = false;
    int code = -1;
    std::string errors;  // what it printed on stderr
};

// Starts the child, sends `signal` once it says `cue`, and waits for its end.
Ended SignalChild(const TempFolder& temp, const char* action, const char* cue, int signal) {
    Ended ended;
    int out[2];
    if (pipe(out) != 0) return ended;
    const std::string errors = (temp.path() / "stderr.txt").string();
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    environment.push_back("RIVENOR_TERMINATION_CHILD=1");
    environment.push_back(std::string("RIVENOR_CHILD_ACTION=") + action);
    environment.push_back("RIVENOR_CHILD_FOLDER=" + (temp.path() / "work").string());
    environment.push_back("RIVENOR_CHILD_SETTINGS=" +
                          (temp.path() / "settings/rivenor.ini").string());
    // The pointers are taken only after the last push_back; a later one could move the strings and
    // leave them dangling. The list must end in a null pointer.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // A file takes any amount of output, whereas a pipe that nobody reads could fill up and block
    // the child.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char program[] = "rivenor_gui_tests";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    // The error number is the return value itself; posix_spawn does not report through errno.
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start the child: " << spawned;
        close(out[0]);
        close(out[1]);
        return ended;
    }
    // While the parent held this end open, read would not report end of file if the child died
    // early.
    close(out[1]);
    std::string said;
    pollfd watch{out[0], POLLIN, 0};
    // The cue may arrive in pieces, so the output is gathered and searched as a whole. The 30 s
    // limit applies to each wait, not to the loop; end of file leaves through the break below.
    while (said.find(std::string(cue) + "\n") == std::string::npos && poll(&watch, 1, 30000) > 0) {
        char buffer[256];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(said.find(cue), std::string::npos) << "the child never said " << cue;
    // Sent even if the cue never came, so that the child is still ended and reaped below.
    kill(child, signal);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms instead of blocking, so that a child that ignores the signal is killed
    // after 30 s. It then counts as not exited, with code -1.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Kept open until the child has ended, since a write to a pipe without a reader would raise
    // SIGPIPE in it.
    close(out[0]);
    ended.exited = WIFEXITED(status);
    ended.code = ended.exited ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    ended.errors = text.str();
    return ended;
}

TEST(TerminationSignals, EndTheWindowAsAClose) {
    enum class When { Idle, AtTheQuestion, DuringTheBatch };
    struct Case {
        const char* what;
        int signal;
        When when;
    };
    const Case cases[] = {
        {"SIGTERM when idle", SIGTERM, When::Idle},
        {"SIGHUP when idle", SIGHUP, When::Idle},
        {"SIGTERM at the batch's question", SIGTERM, When::AtTheQuestion},
        {"SIGTERM during a batch", SIGTERM, When::DuringTheBatch},
        {"SIGHUP during a batch", SIGHUP, When::DuringTheBatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        temp.Create({"work/", "settings/"});
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "work/f" + std::to_string(i) + ".txt";
            temp.Create({name});
            std::filesystem::last_write_time(temp.path() / name, kOld);
        }
        const bool question = c.when == When::AtTheQuestion;
        const Ended ended = c.when == When::Idle
                                ? SignalChild(temp, "idle", "ready", c.signal)
                                : SignalChild(temp, question ? "question" : "batch",
                                              question ? "asking" : "running", c.signal);
        EXPECT_TRUE(ended.exited) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        const std::string settings = temp.ReadFile("settings/rivenor.ini");
        // Expected in every case, because the child clicks its way to the timestamp page before it
        // gives the cue.
        EXPECT_NE(settings.find("Switch=1\r\n"), std::string::npos) << settings;
        const auto changedFiles = [&] {
            int changed = 0;
            for (const auto& entry : std::filesystem::directory_iterator(temp.path() / "work")) {
                // The comparison adds 1 for a changed file and 0 for an untouched one.
                changed += entry.last_write_time() != kOld;
            }
            return changed;
        };
        if (c.when != When::DuringTheBatch) {
            EXPECT_EQ(ended.errors.find("中止"), std::string::npos) << ended.errors;
            // The question, answered いいえ: nothing changes.
            EXPECT_EQ(
                ended.errors.find("対象とした変更を開始してよろしいですか?") != std::string::npos,
                question)
                << ended.errors;
            EXPECT_EQ(changedFiles(), 0);
            continue;
        }
        // The picked time went into the history, as a close saves it.
        EXPECT_NE(settings.find("W_RecentFile1=2"), std::string::npos) << settings;
        std::smatch summary;
        // The first group is the number of changed files, the second the number left alone; both
        // are checked against the disk and the total below.
        ASSERT_TRUE(std::regex_search(
            ended.errors, summary,
            std::regex("([0-9]+)件のファイルを変更した所で中止しました。\n([0-9]+)件のファイル"
                       "は変更していません。\n")))
            << ended.errors;
        const int changed = std::stoi(summary[1]);
        EXPECT_EQ(changedFiles(), changed);
        // No file may be missing from the summary: with 25 changed, it has to report 2975
        // unchanged.
        EXPECT_EQ(changed + std::stoi(summary[2]), kFiles);
        // The cue came at the 20th call, so 19 earlier ones had already begun and their files must
        // be finished. The upper bound shows that the batch stopped before its end.
        EXPECT_GE(changed, 19);
        EXPECT_LT(changed, kFiles);
    }
}

}  // namespace
}  // namespace rivenor::testing
