#pragma once
// Names and paths in the form the system calls take: bytes on POSIX, UTF-16 units on
// Windows. A walk keeps them so from the folder listing to its output, and turns them
// into UTF-16 (common/strings.h escapes undecodable bytes) only where a caller asks.

#include <string>
#include <string_view>
#include <type_traits>

#include "common/strings.h"

namespace rivenor::platform {

#ifdef _WIN32
using NativeChar = char16_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

inline NativeString ToNative(std::u16string_view path) {
#ifdef _WIN32
    return NativeString(path);
#else
    return EncodeUtf8Escaped(path);
#endif
}

inline void AppendUtf16(std::u16string& out, NativeView path) {
#ifdef _WIN32
    out.append(path);
#else
    out += DecodeUtf8Escaped(path);
#endif
}

inline std::u16string ToUtf16(NativeView path) {
    std::u16string out;
    AppendUtf16(out, path);
    return out;
}

// Whether every unit is ASCII: such a name is the same in every code page.
inline bool IsAscii(NativeView name) {
    for (const NativeChar c : name) {
        if (static_cast<std::make_unsigned_t<NativeChar>>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace rivenor::platform
