/*
 * Passes the request to the stored reader; without one it stays unchanged.
 */
#include "gui/main_window/qt_timestamp_host.h"

namespace rivenor {

void QtTimestampHost::ReadPickedTimes(TimestampRequest& request) {
    if (readPickedTimes_) readPickedTimes_(request);
}

}  // namespace rivenor
