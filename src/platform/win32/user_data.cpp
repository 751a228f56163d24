#include "platform/user_data.h"

#include <optional>

#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

// Only a full path ("C:\..." or "\\server\..."): a relative one would follow the working
// folder around.
std::optional<std::u16string> AbsoluteVariable(const std::u16string& name) {
    std::optional<std::u16string> value = GetEnvironmentVariable(name);
    if (!value || value->size() < 3) return std::nullopt;
    const bool drive = (*value)[1] == u':' && ((*value)[2] == u'\\' || (*value)[2] == u'/');
    const bool share = value->starts_with(u"\\\\");
    if (!drive && !share) return std::nullopt;
    return value;
}

std::u16string WithSeparator(std::u16string folder) {
    if (folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
    return folder;
}

}  // namespace

std::u16string NativeUserDataFolder() {
    if (std::optional<std::u16string> local = AbsoluteVariable(u"LOCALAPPDATA")) {
        return WithSeparator(*local) + u"Rivenor\\";
    }
    if (std::optional<std::u16string> profile = AbsoluteVariable(u"USERPROFILE")) {
        return WithSeparator(*profile) + u"AppData\\Local\\Rivenor\\";
    }
    return {};
}

// The folders inherit the user's profile permissions, which are private already.
FsResult CreateFolders(const std::u16string& folder) {
    if (folder.empty()) return FsResult::Failure(ERROR_PATH_NOT_FOUND);
    return win32::CreateFolderChain(folder);
}

}  // namespace rivenor::platform
