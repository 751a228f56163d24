#include "gui/main_window/qt_timestamp_host.h"

#include <QCoreApplication>

#include "gui/widgets/stoppable_run.h"

namespace rivenor {

void QtTimestampHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtTimestampHost::ReadPickedTimes(TimestampRequest& request) {
    if (readPickedTimes_) readPickedTimes_(request);
}

bool QtTimestampHost::StopRequested() { return run_ != nullptr && run_->StopRequested(); }

}  // namespace rivenor
