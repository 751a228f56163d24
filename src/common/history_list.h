#pragma once
// A list of recently used date-times, as the history boxes offer them and the settings
// file keeps them (keys ..RecentFile1 to 4).

#include <array>
#include <cstdint>
#include <string>

namespace rivenor {

inline constexpr std::int16_t kHistorySlots = 4;

// Slot 1 is element 0. An empty string marks an unused slot; used slots are packed from
// the front with no gap, newest first.
using HistoryList = std::array<std::u16string, kHistorySlots>;

}  // namespace rivenor
