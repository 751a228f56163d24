/*
 * Makes a folder together with its missing parents, working from the root down because the system
 * call makes one level at a time. The root's length is measured first, then each longer prefix is
 * made in turn. The first failure ends the work and is returned; folders made before it stay.
 */
#include "platform/win32/win32_api.h"

namespace rivenor::platform::win32 {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Where the folders that can be made begin: after "C:\" or after "\\server\share\".
std::size_t RootLength(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':')
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const std::size_t server = path.find_first_of(u"\\/", 2);
        if (server == std::u16string_view::npos) return path.size();
        // For \\srv\share\x the separators stand at 5 and 11, so the root is 12 long.
        const std::size_t share = path.find_first_of(u"\\/", server + 1);
        return share == std::u16string_view::npos ? path.size() : share + 1;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

FsResult MakeFolder(std::u16string_view path) {
    const std::wstring api = ApiPath(path);
    const DWORD attributes = GetFileAttributesW(api.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FsResult::Success()
                                                       : FsResult::Failure(ERROR_DIRECTORY);
    }
    // Another process may have made the folder since the check above, which counts as success.
    if (CreateDirectoryW(api.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return FsResult::Success();
    }
    return LastError();
}

}  // namespace

FsResult CreateFolderChain(std::u16string_view folder) {
    while (folder.size() > RootLength(folder) && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    const std::size_t root = RootLength(folder);
    // C:\a\b has root 3, so the prefixes end at 4 and 6; a bare root makes no pass and succeeds.
    for (std::size_t end = root + 1; end <= folder.size(); ++end) {
        if (end < folder.size() && !IsSeparator(folder[end])) continue;
        if (const FsResult made = MakeFolder(folder.substr(0, end)); !made) return made;
    }
    return FsResult::Success();
}

}  // namespace rivenor::platform::win32
