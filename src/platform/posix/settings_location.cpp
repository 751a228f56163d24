#include "platform/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/posix/native_path.h"
#include "platform/process.h"
#include "platform/profile_file.h"
#include "platform/user_data.h"

namespace rivenor::platform {

namespace {

std::optional<std::u16string> AbsoluteVariable(const std::u16string& name) {
    std::optional<std::u16string> value = GetEnvironmentVariable(name);
    // Relative values are to be ignored, so a stray working folder never gets the file.
    if (!value || value->empty() || value->front() != u'/') return std::nullopt;
    return value;
}

// The user's configuration folder, without a trailing separator.
std::optional<std::u16string> ConfigurationFolder() {
    if (std::optional<std::u16string> xdg = AbsoluteVariable(u"XDG_CONFIG_HOME")) return xdg;
    if (std::optional<std::u16string> home = AbsoluteVariable(u"HOME")) return *home + u"/.config";
    if (const passwd* user = getpwuid(getuid());
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        return posix::FromNative(user->pw_dir) + u"/.config";
    }
    return std::nullopt;
}

}  // namespace

SettingsPlace NativeSettingsPlace() {
    // Where packages and system installs put programs; a build tree or a copied folder
    // lies elsewhere.
    static const std::vector<std::u16string> kSystemPrefixes = {u"/usr/", u"/bin/", u"/sbin/",
                                                                u"/opt/", u"/snap/"};
    SettingsPlace place;
    place.programFolder = ProgramFolder();
    place.fileName = ProgramBaseName() + u".ini";
    place.fileBeside = PathExists(place.programFolder + place.fileName);
    place.folderWritable = CanWriteSettingsFile(place.programFolder + place.fileName);
    place.underSystemPrefix = IsUnderPrefix(place.programFolder, kSystemPrefixes);
    place.configurationFolder = ConfigurationFolder();
    place.fileInConfiguration = place.configurationFolder && PathExists(ConfigurationFile(place));
    place.configurationStandsIn = ConfigurationStandsIn(place);
    return place;
}

// A save writes a temporary file beside the settings file and renames it over the old
// one: the folder must take new names, and the old file must not be immutable (EPERM).
// A file that is only read-only by its mode is still replaced that way.
bool CanWriteSettingsFile(const std::u16string& path) {
    std::u16string target;
    if (!ProfileWriteTarget(path, target)) return false;
    const std::string native = posix::NativePath(target);
    const std::size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    // Tests deny the folder as they deny the temporary file of a save.
    if (InjectedFault(FsCall::CreateFile, folder + ".rivenor-probe") != 0) return false;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
    struct stat status;
    if (lstat(native.c_str(), &status) != 0) return true;
    return access(native.c_str(), W_OK) == 0 || errno != EPERM;
}

FsResult PrepareSettingsFolder(const std::u16string& settingsPath) {
    const std::size_t slash = settingsPath.rfind(u'/');
    if (slash == std::u16string::npos || slash == 0) return FsResult::Success();
    // Private to the user, as configuration folders are.
    return CreateFolders(settingsPath.substr(0, slash));
}

}  // namespace rivenor::platform
