/*
 * Keeps the first load's result, so a failed load is not tried again.
 */
#include "platform/win32/system_icu.h"

namespace rivenor::platform::win32 {

HMODULE SystemIcuModule() {
    static const HMODULE module = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module;
}

}  // namespace rivenor::platform::win32
