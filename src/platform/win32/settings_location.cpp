#include "platform/settings_location.h"

#include "platform/process.h"

namespace rivenor::platform {

// Beside the program file, named after it: a copy of the program under another name
// keeps settings of its own.
std::u16string NativeSettingsFilePath() { return ProgramFolder() + ProgramBaseName() + u".ini"; }

// The program's own folder is always there.
FsResult PrepareSettingsFolder(const std::u16string&) { return FsResult::Success(); }

}  // namespace rivenor::platform
