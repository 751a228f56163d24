#pragma once
// Pins the process to a zone with daylight saving, so that conversions made with the
// offset of the wrong date show. ctest sets TZ already; this makes a test binary run
// from a shell behave the same. On Windows the system's zone applies and TZ is left alone.

#include <cstdlib>
#include <ctime>

namespace rivenor::testing {

inline void PinBerlinTimeZone() {
#ifndef _WIN32
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
#endif
}

}  // namespace rivenor::testing
