#include "platform/settings_location.h"

#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

std::optional<std::u16string> AbsoluteVariable(const std::u16string& name) {
    std::optional<std::u16string> value = GetEnvironmentVariable(name);
    if (!value || value->size() < 3 || (*value)[1] != u':') return std::nullopt;
    while (value->size() > 3 && (value->back() == u'\\' || value->back() == u'/'))
        value->pop_back();
    return value;
}

}  // namespace

// Beside the program file, named after it, so a copy of the program under another name
// keeps settings of its own; an installed copy in Program Files writes to the roaming
// application data instead, unless its folder already holds the file.
std::u16string NativeSettingsFilePath() {
    std::vector<std::u16string> prefixes;
    for (const char16_t* name : {u"ProgramFiles", u"ProgramFiles(x86)", u"ProgramW6432"}) {
        if (std::optional<std::u16string> folder = AbsoluteVariable(name))
            prefixes.push_back(*folder + u"\\");
    }
    SettingsPlace place;
    place.programFolder = ProgramFolder();
    place.fileName = ProgramBaseName() + u".ini";
    place.fileBeside = PathExists(place.programFolder + place.fileName);
    place.folderWritable = true;
    // Folder names on Windows ignore case; the variables and the module path may differ.
    std::u16string folder = place.programFolder;
    for (char16_t& c : folder)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    for (std::u16string& prefix : prefixes)
        for (char16_t& c : prefix)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    place.underSystemPrefix = IsUnderPrefix(folder, prefixes);
    place.configurationFolder = AbsoluteVariable(u"APPDATA");
    return ChooseSettingsFile(place);
}

// The program's own folder is there already; a path a test points elsewhere may need its
// folders made, as on POSIX.
FsResult PrepareSettingsFolder(const std::u16string& settingsPath) {
    const std::size_t last = settingsPath.find_last_of(u"\\/");
    if (last == std::u16string::npos) return FsResult::Success();
    return win32::CreateFolderChain(std::u16string_view(settingsPath).substr(0, last));
}

}  // namespace rivenor::platform
