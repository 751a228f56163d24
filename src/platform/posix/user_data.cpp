/*
 * Picks the per-user data folder from the environment or the password database, and creates a
 * folder along with its missing parents. The first source that gives an absolute path wins.
 * Finding the folder does not create it; that takes a separate call to CreateFolders.
 */
#include "platform/user_data.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/file_system.h"
#include "platform/posix/native_path.h"
#include "platform/process.h"

namespace rivenor::platform {

namespace {

std::optional<std::u16string> AbsoluteVariable(const std::u16string& name) {
    std::optional<std::u16string> value = GetEnvironmentVariable(name);
    // A relative value is to be ignored: it would follow the working folder around.
    if (!value || value->empty() || value->front() != u'/') return std::nullopt;
    return value;
}

}  // namespace

std::u16string NativeUserDataFolder() {
    if (std::optional<std::u16string> xdg = AbsoluteVariable(u"XDG_DATA_HOME")) {
        return WithTrailingSeparator(*xdg) + u"rivenor/";
    }
    if (std::optional<std::u16string> home = AbsoluteVariable(u"HOME")) {
        return WithTrailingSeparator(*home) + u".local/share/rivenor/";
    }
    if (const passwd* user = getpwuid(getuid());
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        return WithTrailingSeparator(posix::FromNative(user->pw_dir)) + u".local/share/rivenor/";
    }
    // Empty tells the caller that no source gave an absolute path.
    return {};
}

FsResult CreateFolders(const std::u16string& folder) {
    // Trailing slashes are dropped, but a lone "/" stays, so the root is still checked as a
    // folder.
    std::string native = posix::NativePath(folder);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return FsResult::Failure(ENOENT);
    // Parents come first: "/a/b" yields "/a", then "/a/b" once find returns npos and substr takes
    // the whole string.
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        struct stat status;
        // EEXIST from mkdir is accepted because another process may create the folder after this
        // stat.
        if (stat(part.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) return FsResult::Failure(ENOTDIR);
        } else if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return FsResult::Failure(errno);
        }
        if (slash == std::string::npos) break;
    }
    return FsResult::Success();
}

}  // namespace rivenor::platform
