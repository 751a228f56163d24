#pragma once
// The run control of a command line job: the progress caption as one line on stderr
// (only on a terminal, redrawn in place), and a stop once the process is asked to end
// (Ctrl+C, SIGTERM, SIGHUP), taken where the window's 中止 is taken.

#include <atomic>
#include <mutex>

#include "common/run_control.h"

namespace rivenor::cli {

class TerminalRun : public RunControl {
public:
    TerminalRun();
    ~TerminalRun() override;

    bool StopRequested() override;
    std::u16string Caption() const override;
    void SetCaption(std::u16string_view caption) override;

    // Whether a stop was asked for at any time so far.
    bool Stopped() { return StopRequested(); }
    // Takes the progress line off the terminal.
    void ClearLine();

private:
    int requests_;
    bool onTerminal_;
    std::atomic<bool> stopped_{false};
    mutable std::mutex mutex_;
    std::u16string caption_;
    bool lineShown_ = false;
};

}  // namespace rivenor::cli
