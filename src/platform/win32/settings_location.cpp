#include "platform/settings_location.h"

#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

// Beside the program file, named after it: a copy of the program under another name
// keeps settings of its own.
std::u16string NativeSettingsFilePath() { return ProgramFolder() + ProgramBaseName() + u".ini"; }

// The program's own folder is there already; a path a test points elsewhere may need its
// folders made, as on POSIX.
FsResult PrepareSettingsFolder(const std::u16string& settingsPath) {
    const std::size_t last = settingsPath.find_last_of(u"\\/");
    if (last == std::u16string::npos) return FsResult::Success();
    return win32::CreateFolderChain(std::u16string_view(settingsPath).substr(0, last));
}

}  // namespace rivenor::platform
