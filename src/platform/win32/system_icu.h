#pragma once
// The ICU that Windows 10 1903 and later ship as icu.dll, loaded at run time: no ICU
// cross-builds here, and older systems and Wine have none.

#include "platform/win32/win32_api.h"

namespace rivenor::platform::win32 {

// icu.dll from the system folder only, loaded once and kept for the life of the process;
// null where the system has none.
HMODULE SystemIcuModule();

// Points `function` at the export `name` of icu.dll; false when there is none.
template <typename Function>
bool FindIcuFunction(const char* name, Function& function) {
    const HMODULE module = SystemIcuModule();
    if (module == nullptr) return false;
    const FARPROC found = GetProcAddress(module, name);
    if (found == nullptr) return false;
    // Through void (*)(), the one function type every other may be cast from.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
    return true;
}

}  // namespace rivenor::platform::win32
