#pragma once
// POSIX file names are bytes; the engines hold them as UTF-16 with undecodable bytes
// escaped as lone surrogates. These convert at the system-call boundary.

#include <string>
#include <string_view>

#include "common/strings.h"

namespace rivenor::platform::posix {

inline std::string NativePath(std::u16string_view path) { return EncodeUtf8Escaped(path); }
inline std::u16string FromNative(std::string_view bytes) { return DecodeUtf8Escaped(bytes); }

// Fails the call with an injected error number when a test asks for it.
#define RIVENOR_INJECT(call, path)                                \
    do {                                                          \
        if (const int injected = InjectedFault((call), (path))) { \
            errno = injected;                                     \
            return -1;                                            \
        }                                                         \
    } while (0)

}  // namespace rivenor::platform::posix
