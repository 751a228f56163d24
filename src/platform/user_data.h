#pragma once
// The user's own data folder, where the program keeps what must outlive a run but belongs
// in no folder the user works in (the records that let a rename run be taken back).
// POSIX: $XDG_DATA_HOME/rivenor/, else ~/.local/share/rivenor/; Windows:
// %LOCALAPPDATA%\Rivenor\. Always ends with the path separator; empty when the platform
// names no such place.

#include <string>

#include "platform/fs_result.h"

namespace rivenor::platform {

std::u16string UserDataFolder();

// Tests point the folder elsewhere (ending with the separator); empty restores the default.
void OverrideUserDataFolderForTesting(std::u16string folder);

// The platform's own choice, without the test override.
std::u16string NativeUserDataFolder();

// Creates `folder` and every missing folder above it, private to the user where the
// platform has such a notion.
FsResult CreateFolders(const std::u16string& folder);

}  // namespace rivenor::platform
