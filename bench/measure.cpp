/*
 * Runs commands as child processes and measures each one's wall time, peak memory and exit code.
 * Once StartLauncher has forked the launcher, RunMeasured writes a command to one pipe, the
 * launcher starts it, waits for it and sends a Sample back through the other. Before that,
 * RunMeasured forks from the calling process itself. The two pipe ends are shared state without a
 * lock, and each request must get its reply before the next is sent, so runs are made one at a
 * time.
 */
#include "measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace rivenor::bench {

namespace {

// Runs in the forked child and never returns. It leaves with _exit, so that exit handlers and
// stdio buffers copied from the parent are not run or written a second time. As in a shell, 126
// means the command could not be set up and 127 that it could not be started.
[[noreturn]] void ExecChild(const Command& command) {
    if (!command.workingFolder.empty() && chdir(command.workingFolder.c_str()) != 0) {
        std::perror(command.workingFolder.c_str());
        _exit(126);
    }
    const char* out = command.stdoutPath.empty() ? "/dev/null" : command.stdoutPath.c_str();
    // Only this descriptor closes on exec; the copy that dup2 puts on standard output stays open
    // for the program.
    const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
        std::perror(out);
        _exit(126);
    }
    std::vector<char*> argv;
    // The pointers refer to the strings of `command`, which therefore has to outlive the exec
    // call.
    for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
}

// Negative until StartLauncher has run, which is how RunMeasured knows whether there is a
// launcher.
int requestFd = -1;  // bench -> launcher
int replyFd = -1;    // launcher -> bench

// A pipe may deliver a message in pieces, so this reads until `size` bytes are there. False means
// an error or that the other end was closed first.
bool ReadFull(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void WriteFull(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::perror("launcher pipe");
            std::exit(2);
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A command travels as its fields (working folder, stdout, arguments), each a length and
// the bytes, after the number of fields.
void SendCommand(const Command& command) {
    // For "ls -l" with the default folder and output, the count is 4 and the lengths are 0, 0, 2
    // and 2: 4 + 16 + 4 = 24 bytes in all.
    std::vector<const std::string*> fields = {&command.workingFolder, &command.stdoutPath};
    for (const std::string& arg : command.argv) fields.push_back(&arg);
    std::string message;
    const auto count = static_cast<std::uint32_t>(fields.size());
    message.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const std::string* field : fields) {
        const auto size = static_cast<std::uint32_t>(field->size());
        message.append(reinterpret_cast<const char*>(&size), sizeof size);
        message += *field;
    }
    WriteFull(requestFd, message.data(), message.size());
}

bool ReceiveCommand(int fd, Command& command) {
    std::uint32_t count = 0;
    if (!ReadFull(fd, &count, sizeof count)) return false;
    std::vector<std::string> fields(count);
    for (std::string& field : fields) {
        std::uint32_t size = 0;
        if (!ReadFull(fd, &size, sizeof size)) return false;
        field.resize(size);
        if (size > 0 && !ReadFull(fd, field.data(), size)) return false;
    }
    // Folder, output and at least the program's name; ExecChild needs an argv[0].
    if (count < 3) return false;
    command.workingFolder = std::move(fields[0]);
    command.stdoutPath = std::move(fields[1]);
    command.argv.assign(std::make_move_iterator(fields.begin() + 2),
                        std::make_move_iterator(fields.end()));
    return true;
}

Sample RunDirect(const Command& command) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) ExecChild(command);

    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this one child, where getrusage would combine all children waited
    // for so far. A signal during the wait only repeats it.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            std::exit(2);
        }
    }
    const auto end = std::chrono::steady_clock::now();
    Sample sample;
    sample.seconds = std::chrono::duration<double>(end - start).count();
    // Linux reports this in kilobytes.
    sample.peakKb = usage.ru_maxrss;
    // A child killed by SIGKILL (9) gives 137.
    sample.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return sample;
}

}  // namespace

void StartLauncher() {
    int request[2], reply[2];
    if (pipe2(request, O_CLOEXEC) != 0 || pipe2(reply, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        // The launcher must drop its copy of the write end, or its read would never see the end of
        // the pipe and it would outlive the bench.
        close(request[1]);
        close(reply[0]);
        Command command;
        while (ReceiveCommand(request[0], command)) {
            const Sample sample = RunDirect(command);
            // The raw bytes of the struct will do, since both ends are the same program.
            WriteFull(reply[1], &sample, sizeof sample);
        }
        _exit(0);
    }
    close(request[0]);
    close(reply[1]);
    requestFd = request[1];
    replyFd = reply[0];
}

Sample RunMeasured(const Command& command) {
    if (requestFd < 0) return RunDirect(command);
    SendCommand(command);
    Sample sample;
    if (!ReadFull(replyFd, &sample, sizeof sample)) {
        std::fprintf(stderr, "the launcher has gone\n");
        std::exit(2);
    }
    return sample;
}

// Empty entries of PATH are skipped, so the current folder is not searched on their account.
bool ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Takes a copy, so the caller's order is kept. 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5; no values give
// 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace rivenor::bench
