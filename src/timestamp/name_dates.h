#pragma once
// Dates and times in file names, in the forms cameras, phones and messengers write:
// "IMG_20240715_103000", "PXL_20240715_103000123", "2024-07-15 10.30.00",
// "Screenshot_2024-07-15-10-30-00", "VID-20240715-WA0001" (a date only), "2024年7月15日".

#include <optional>
#include <string_view>

#include "platform/process.h"

namespace rivenor {

struct NameDate {
    platform::LocalDateTime value;  // with a date only, the clock fields are 0
    bool hasTime = false;
};

// The first pattern of the table that the name holds, digits not run into others;
// empty when none does or its fields are no valid date and time.
std::optional<NameDate> DateInName(std::u16string_view name);

}  // namespace rivenor
