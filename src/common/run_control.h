#pragma once
// What a long job (a rename, an undo, a timestamp batch, a list-up) is given to report its
// progress, show a caption and learn that the user wants it stopped. The window's adapter
// (gui/widgets/window_run.h) implements it across threads; tests implement it to record
// what a job shows and to stop it at a chosen point. The job asks StopRequested at the
// points where it may stop and shows its progress through Progress, which throttles.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rivenor {

class RunControl {
public:
    // The progress caption of a counted phase, from what is done and the total (0 when
    // the total is not known yet).
    using ProgressCaption = std::function<std::u16string(std::int64_t done, std::int64_t total)>;

    virtual ~RunControl() = default;

    // Whether the user asked the job to stop; asked where the job may stop.
    virtual bool StopRequested() { return false; }
    // The caption shown now: the window's own before a job changes it.
    virtual std::u16string Caption() const { return {}; }
    virtual void SetCaption(std::u16string_view caption) { (void)caption; }

    // A counted phase: its first report shows at once, later ones at most once per
    // interval, and FinishProgress shows the last unless it is shown already. A job calls
    // these from one thread; StopRequested and the caption may be asked from any.
    void StartProgress(ProgressCaption caption, std::int64_t total);
    void Progress(std::int64_t done);
    void FinishProgress(std::int64_t done);

protected:
    // What the user sees of the progress: by default the phase's caption.
    virtual void ShowProgress(std::int64_t done, std::int64_t total);
    // The throttle's clock and interval; tests move the clock themselves.
    virtual std::chrono::steady_clock::time_point Now() const {
        return std::chrono::steady_clock::now();
    }
    virtual std::chrono::milliseconds ProgressInterval() const {
        return std::chrono::milliseconds(100);
    }

private:
    void Show(std::int64_t done);

    ProgressCaption caption_;
    std::int64_t total_ = 0;
    std::int64_t shown_ = -1;
    bool anyShown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// For a job run where no one watches: never stops, shows nothing.
RunControl& Unwatched();

}  // namespace rivenor
