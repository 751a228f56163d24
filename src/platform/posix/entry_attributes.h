#pragma once
// The attribute bits (file_system.h) of a listed entry, from its name and the type the
// listing gave; shared by the folder listing and the walk's folder reader.

#include <cstdint>

namespace rivenor::platform::posix {

// `type` is the listing's d_type. Regular files and folders need no further call; links
// and unknown types are looked at once, relative to `dirFd`.
std::uint32_t EntryAttributes(int dirFd, const char* name, unsigned char type);

}  // namespace rivenor::platform::posix
