#pragma once
// How a call of an engine ended. Whatever the user had to know has been shown by then,
// so a caller only decides what to do next (refresh a list, close a window).

#include <cstdint>

namespace rivenor {

enum class RunStatus : std::uint8_t {
    Done,          // ran to its end and showed its summary
    Stopped,       // did not run to its end: refused, declined, unable to start, or
                   // stopped by the user (who was told what was done)
    NothingFound,  // nothing matched, and the user was told
    Declined,      // the user answered No
    Failed,        // the work could not be completed, and the user was told
    Outdated,      // what the user agreed to is no longer what is there: nothing was done,
                   // and the user was told
};

}  // namespace rivenor
