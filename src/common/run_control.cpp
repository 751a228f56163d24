/*
 * Throttles progress reports: Progress drops calls that come too soon after the last one shown,
 * while FinishProgress ignores the interval. Both display through Show, which records time and
 * count first.
 */
#include "common/run_control.h"

namespace rivenor {

void RunControl::StartProgress(ProgressCaption caption, std::int64_t total) {
    caption_ = std::move(caption);
    total_ = total;
    shown_ = -1;
    anyShown_ = false;
}

void RunControl::Progress(std::int64_t done) {
    // Until a phase has shown something, last_ may date from the previous phase, so anyShown_ is
    // tested first.
    if (anyShown_ && Now() - last_ < ProgressInterval()) return;
    Show(done);
}

void RunControl::FinishProgress(std::int64_t done) {
    if (!anyShown_ || shown_ != done) Show(done);
}

void RunControl::Show(std::int64_t done) {
    last_ = Now();
    anyShown_ = true;
    shown_ = done;
    ShowProgress(done, total_);
}

void RunControl::ShowProgress(std::int64_t done, std::int64_t total) {
    if (caption_) SetCaption(caption_(done, total));
}

RunControl& Unwatched() {
    // Stateless but for the throttle, which no one reads.
    thread_local RunControl unwatched;
    return unwatched;
}

}  // namespace rivenor
