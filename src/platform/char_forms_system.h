#pragma once
// The seam to the system's character conversions, per platform.

#include <string>
#include <string_view>

#include "platform/char_forms.h"

namespace rivenor::platform {

// Whether `c` is one of the characters the width or kana conversion `conversion` names (the
// filter of its transform); true for every character of the other conversions.
bool NamedBy(CharConversion conversion, char16_t c);

// Appends `run`, which holds no unpaired surrogate, converted (any conversion but the
// Shift_JIS repair); `run` itself when the system refuses it.
void AppendConverted(CharConversion conversion, std::u16string_view run, std::u16string& out);

// The Shift_JIS repair of a whole name that holds undecodable units; false when its bytes
// are not code page 932 either.
bool RepairShiftJis(std::u16string_view name, std::u16string& out);

}  // namespace rivenor::platform
