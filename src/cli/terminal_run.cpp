/*
 * Shows a job's progress caption on stderr and turns a pending termination request into a stop
 * that stays set. The caption and the drawn line share one mutex; the stop flag is atomic and
 * needs none.
 */
#include "cli/terminal_run.h"

#include <unistd.h>

#include <cstdio>

#include "cli/cli_host.h"
#include "platform/process.h"

namespace rivenor::cli {

TerminalRun::TerminalRun()
    : requests_(platform::TerminationRequests()), onTerminal_(isatty(STDERR_FILENO) == 1) {}

TerminalRun::~TerminalRun() { ClearLine(); }

bool TerminalRun::StopRequested() {
    // The read below uses the request up, so later calls answer from this flag.
    if (stopped_.load(std::memory_order_relaxed)) return true;
    char bytes[16];
    // The descriptor does not block: nothing pending reads as -1.
    if (requests_ >= 0 && read(requests_, bytes, sizeof bytes) > 0) stopped_ = true;
    return stopped_;
}

std::u16string TerminalRun::Caption() const {
    std::lock_guard lock(mutex_);
    return caption_;
}

void TerminalRun::SetCaption(std::u16string_view caption) {
    std::lock_guard lock(mutex_);
    caption_ = caption;
    if (!onTerminal_) return;
    const std::string line = ForTerminal(caption);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    // An empty caption just wipes the line, so nothing is left to clear.
    lineShown_ = !line.empty();
}

void TerminalRun::ClearLine() {
    std::lock_guard lock(mutex_);
    if (!lineShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    lineShown_ = false;
}

}  // namespace rivenor::cli
