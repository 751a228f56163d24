#include "platform/settings_location.h"

#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

// Beside the program file, named after it: a copy of the program under another name
// keeps settings of its own.
std::u16string NativeSettingsFilePath() { return ProgramFolder() + ProgramBaseName() + u".ini"; }

namespace {

// Where the folders that can be made begin: after "C:\\" or after "\\\\server\\share\\".
std::size_t RootLength(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':') return path.size() >= 3 ? 3 : 2;
    if (path.starts_with(u"\\\\")) {
        const std::size_t server = path.find(u'\\', 2);
        const std::size_t share = server == std::u16string_view::npos ? server : path.find(u'\\', server + 1);
        return share == std::u16string_view::npos ? path.size() : share + 1;
    }
    return path.starts_with(u"\\") ? 1 : 0;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

FsResult MakeFolder(const std::u16string& path) {
    const std::wstring api = win32::ApiPath(path);
    const DWORD attributes = GetFileAttributesW(api.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FsResult::Success()
                                                       : FsResult::Failure(ERROR_DIRECTORY);
    }
    if (CreateDirectoryW(api.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return FsResult::Success();
    }
    return win32::LastError();
}

}  // namespace

// The program's own folder is there already; a path a test points elsewhere may need its
// folders made, from the top down, as on POSIX.
FsResult PrepareSettingsFolder(const std::u16string& settingsPath) {
    const std::size_t last = settingsPath.find_last_of(u"\\/");
    if (last == std::u16string::npos) return FsResult::Success();
    const std::u16string folder = settingsPath.substr(0, last);
    const std::size_t root = RootLength(folder);
    for (std::size_t end = root + 1; end <= folder.size(); ++end) {
        if (end < folder.size() && !IsSeparator(folder[end])) continue;
        if (const FsResult made = MakeFolder(folder.substr(0, end)); !made) return made;
    }
    return FsResult::Success();
}

}  // namespace rivenor::platform
