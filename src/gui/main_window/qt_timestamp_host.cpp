#include "gui/main_window/qt_timestamp_host.h"

#include <QCoreApplication>

namespace rivenor {

void QtTimestampHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtTimestampHost::ReadPickedTimes(TimestampRequest& request) {
    if (readPickedTimes_) readPickedTimes_(request);
}

}  // namespace rivenor
