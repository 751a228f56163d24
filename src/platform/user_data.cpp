/*
 * Answers with the test's folder while one is set and otherwise asks the platform anew on each
 * call, keeping no result.
 */
#include "platform/user_data.h"

namespace rivenor::platform {

namespace {
std::u16string& OverrideFolder() {
    static std::u16string folder;
    return folder;
}
}  // namespace

std::u16string UserDataFolder() {
    return OverrideFolder().empty() ? NativeUserDataFolder() : OverrideFolder();
}

void OverrideUserDataFolderForTesting(std::u16string folder) {
    OverrideFolder() = std::move(folder);
}

}  // namespace rivenor::platform
