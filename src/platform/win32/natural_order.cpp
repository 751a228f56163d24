#include "platform/natural_order.h"

#include <shlwapi.h>

#include "platform/win32/win32_api.h"

namespace rivenor::platform {

int CompareNaturally(std::u16string_view a, std::u16string_view b) {
    // The system compares NUL-terminated strings.
    return StrCmpLogicalW(win32::Wide(a).c_str(), win32::Wide(b).c_str());
}

}  // namespace rivenor::platform
