#pragma once
// The timestamp engine's host on the main window: messages and focus moves go to the
// window's own host (QtHost, or the one a test gives), pending events run through Qt's
// event loop, the picked values are read again from the pickers when asked, and a stop
// is asked of the run's stop control, when there is one.

#include <functional>

#include "common/host.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

class StoppableRun;

class QtTimestampHost : public TimestampHost {
public:
    using PickedTimesReader = std::function<void(TimestampRequest&)>;

    QtTimestampHost(MessageHost& messages, PickedTimesReader readPickedTimes,
                    StoppableRun* run = nullptr)
        : messages_(messages), readPickedTimes_(std::move(readPickedTimes)), run_(run) {}

    int ShowMessage(const MessageBoxRequest& request) override {
        return messages_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages_.SetFocus(request); }
    void ProcessPendingEvents() override;
    void ReadPickedTimes(TimestampRequest& request) override;
    bool StopRequested() override;

private:
    MessageHost& messages_;
    PickedTimesReader readPickedTimes_;
    StoppableRun* run_;
};

}  // namespace rivenor
