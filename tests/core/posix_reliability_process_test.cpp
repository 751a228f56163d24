// A real second process creating files under the names a rename run is about to use,
// from the moment the run has begun. Timing decides which renames meet a taken name; in
// every interleaving each original file and each of the other process's files is still
// there exactly once, and the log names only renames that happened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

constexpr int kFiles = 3000;

std::string Numbered(const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

// The other process: waits until the first target has left its name, then creates the
// given names (last first, to meet the run coming) with O_EXCL, so it never replaces a
// file either, until told to stop; reports the names it created.
class CompetingProcess {
public:
    CompetingProcess(const TempFolder& dir, std::string firstTarget, std::vector<std::string> names)
        : dir_(dir.path().string()) {
        if (pipe(stop_) != 0 || pipe(report_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) Compete(firstTarget, names);
        close(stop_[0]);
        close(report_[1]);
    }

    // Stops the process and returns the names it created.
    std::vector<std::string> Finish() {
        std::vector<std::string> created;
        if (pid_ <= 0) return created;
        close(stop_[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(report_[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(report_[0]);
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            created.push_back(text.substr(start, end - start));
        }
        return created;
    }

    bool started() const { return pid_ > 0; }

private:
    // The forked child: it ends with _exit, so nothing of the test runs twice.
    [[noreturn]] void Compete(const std::string& firstTarget,
                              const std::vector<std::string>& names) {
        close(stop_[1]);
        close(report_[0]);
        fcntl(stop_[0], F_SETFL, O_NONBLOCK);
        const auto stopped = [this] {
            char byte;
            return read(stop_[0], &byte, 1) == 0;
        };
        const std::string first = dir_ + "/" + firstTarget;
        while (access(first.c_str(), F_OK) == 0 && !stopped()) {
        }
        for (auto it = names.rbegin(); it != names.rend() && !stopped(); ++it) {
            const std::string path = dir_ + "/" + *it;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) continue;
            const std::string content = "theirs:" + *it;
            const bool written =
                write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
            close(fd);
            const std::string line = *it + "\n";
            if (!written || write(report_[1], line.data(), line.size()) < 0) _exit(1);
        }
        _exit(0);
    }

    std::string dir_;
    int stop_[2] = {-1, -1};
    int report_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST_F(RenameTest, AnotherProcessTakingNewNamesMidRunCostsNoFile) {
    struct Case {
        const char* what;
        std::int16_t rule;
        const char* takenFormat;  // the names the other process goes for
    } cases[] = {
        {"renumbering", 2, "n%d.txt"},
        {"reverse order, final names", 3, "f%04d.txt"},
        {"reverse order, temporary names", 3, "~%04d"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::vector<std::string> original;
        std::vector<std::string> taken;
        for (int i = 1; i <= kFiles; ++i) {
            original.push_back(Numbered("f%04d.txt", i));
            taken.push_back(Numbered(c.takenFormat, i));
        }
        folder.Create(original);
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = u"n";
        options.ExtensionFilter = u"txt";
        options.WriteLog = true;
        host = {};

        CompetingProcess other(folder, original.front(), taken);
        ASSERT_TRUE(other.started()) << c.what;
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        const std::vector<std::string> created = other.Finish();

        std::vector<std::string> expected = original;
        for (const auto& name : created) expected.push_back("theirs:" + name);
        std::sort(expected.begin(), expected.end());
        Files after = folder.Snapshot();
        after.erase("Rivenor.log");
        EXPECT_EQ(Contents(after), expected) << c.what << ", " << created.size() << " taken";
        for (const auto& name : created) {
            ASSERT_TRUE(after.contains(name)) << c.what << ": " << name;
            EXPECT_EQ(after[name], "theirs:" + name) << c.what;
        }
        EXPECT_TRUE(HiddenEntries(folder).empty()) << c.what;
        ExpectLogMatchesTheFolder(folder, c.what);
    }
}

}  // namespace
}  // namespace rivenor::testing
