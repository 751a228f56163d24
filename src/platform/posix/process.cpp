/*
 * Answers questions about the running process from /proc, the environment and the C library,
 * converting names between native bytes and UTF-16. Termination signals take a longer path: the
 * handler writes a byte to a pipe, and whoever holds the descriptor from TerminationRequests sees
 * it become readable.
 */
#include "platform/process_system.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/posix/native_path.h"

namespace rivenor::platform {

using posix::FromNative;
using posix::NativePath;

std::u16string SystemProgramPath() {
    std::string exe(4096, '\0');
    // readlink adds no NUL and returns the count, so the string is cut to that; a failure leaves
    // it empty.
    const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return FromNative(exe);
}

std::u16string_view ProgramPathSeparators() { return u"/"; }

std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name) {
    const char* value = std::getenv(NativePath(name).c_str());
    // An unset variable gives nullopt, one set to nothing an empty string.
    if (value == nullptr) return std::nullopt;
    return FromNative(value);
}

std::u16string CurrentFolder() {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is worth another try, at 8192 bytes and so on; a removed
        // folder, for one, ends up as "/".
        if (errno != ERANGE) return u"/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return FromNative(buffer);
}

LocalDateTime SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and January.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

namespace {

int terminationPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte to the pipe, errno kept.
void OnTerminationSignal(int) {
    // The signal may land between a failed call and the code that reads its errno.
    const int saved = errno;
    const char byte = 1;
    (void)!write(terminationPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int TerminationRequests() {
    static const int descriptor = [] {
        // The pipe must exist before the handlers are installed. Non-blocking keeps the handler
        // from hanging on a full pipe, where a lost byte does no harm because others are waiting.
        if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        struct sigaction action {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
        return terminationPipe[0];
    }();
    // Each call returns the same descriptor, or the same -1 after a failed pipe2, so callers must
    // not close it.
    return descriptor;
}

// Linux can open folders to set their times, which is what the NT family allows.
int GetPlatformId() { return 2; }

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(getpid()); }

}  // namespace rivenor::platform
