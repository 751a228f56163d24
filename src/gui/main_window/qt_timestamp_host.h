#pragma once
// The timestamp engine's host on the main window: messages and focus moves go to the
// window's own host (QtHost, or the one a test gives), and the picked values are read
// again from the pickers when asked.

#include <functional>

#include "common/host.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

class QtTimestampHost : public TimestampHost {
public:
    using PickedTimesReader = std::function<void(TimestampRequest&)>;

    QtTimestampHost(MessageHost& messages, PickedTimesReader readPickedTimes)
        : messages_(messages), readPickedTimes_(std::move(readPickedTimes)) {}

    int ShowMessage(const MessageBoxRequest& request) override {
        return messages_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages_.SetFocus(request); }
    void ReadPickedTimes(TimestampRequest& request) override;

private:
    MessageHost& messages_;
    PickedTimesReader readPickedTimes_;
};

}  // namespace rivenor
