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

// The long form of a path, as a comparison needs it: the module path of a program started
// through a short name (C:\PROGRA~1\...) names Program Files in another spelling.
std::u16string LongForm(const std::u16string& path) {
    const std::wstring wide = win32::Wide(path);
    const DWORD size = GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::wstring longer(size, L'\0');
    const DWORD written = GetLongPathNameW(wide.c_str(), longer.data(), size);
    if (written == 0 || written >= size) return path;
    longer.resize(written);
    return win32::FromWide(longer);
}

void ToUpperAscii(std::u16string& text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
}

}  // namespace

// Beside the program file, named after it, so a copy of the program under another name
// keeps settings of its own. An installed copy in Program Files, where a 64-bit program
// gets no redirection and a save would be denied, and a copy in a folder it cannot write
// keep theirs in the local application data (settings of one machine), unless the
// program's folder already holds the file.
SettingsPlace NativeSettingsPlace() {
    std::vector<std::u16string> prefixes;
    for (const char16_t* name : {u"ProgramFiles", u"ProgramFiles(x86)", u"ProgramW6432"}) {
        if (std::optional<std::u16string> folder = AbsoluteVariable(name))
            prefixes.push_back(LongForm(*folder) + u"\\");
    }
    SettingsPlace place;
    place.programFolder = ProgramFolder();
    place.fileName = ProgramBaseName() + u".ini";
    place.fileBeside = PathExists(place.programFolder + place.fileName);
    place.folderWritable = CanWriteSettingsFile(place.programFolder + place.fileName);
    // Folder names on Windows ignore case, and the variables and the module path may
    // differ in case or name a folder by its short name.
    std::u16string folder = LongForm(place.programFolder);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    ToUpperAscii(folder);
    for (std::u16string& prefix : prefixes) ToUpperAscii(prefix);
    place.underSystemPrefix = IsUnderPrefix(folder, prefixes);
    place.configurationFolder = AbsoluteVariable(u"LOCALAPPDATA");
    place.programFolderName = u"Rivenor";
    place.fileInConfiguration = place.configurationFolder && PathExists(ConfigurationFile(place));
    place.configurationStandsIn = ConfigurationStandsIn(place);
    return place;
}

// Access rights decide on Windows, so the folder is asked by making a file there, as a
// save would (a hidden temporary file, deleted when closed). A read-only file cannot be
// replaced by moving a new one onto it.
bool CanWriteSettingsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(win32::ApiPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    const std::size_t last = path.find_last_of(u"\\/");
    const std::u16string probe =
        (last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1)) + u"." +
        FormatDecimal(GetCurrentProcessId()) + u".rivenor-probe";
    if (win32::Injected(FsCall::CreateFile, probe)) return false;
    const win32::ScopedHandle file(
        CreateFileW(win32::ApiPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    // A probe left by a program that ended before closing it: files can be made there.
    return file.valid() || GetLastError() == ERROR_FILE_EXISTS;
}

// The program's own folder is there already; a path a test points elsewhere may need its
// folders made, as on POSIX.
FsResult PrepareSettingsFolder(const std::u16string& settingsPath) {
    const std::size_t last = settingsPath.find_last_of(u"\\/");
    if (last == std::u16string::npos) return FsResult::Success();
    return win32::CreateFolderChain(std::u16string_view(settingsPath).substr(0, last));
}

}  // namespace rivenor::platform
