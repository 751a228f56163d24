/*
 * Carries out the test set-up through the wide Win32 calls, converting names and values from and
 * to UTF-8 at the edges. Since Wine can report success without doing the work, links are checked
 * on disk after they are made, and one route falls back to starting the Linux `ln` program.
 * Environment changes go to both the system's block and the C runtime's copy, while old values are
 * read from the system's block.
 */
#include "support/platform_fixtures.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace rivenor::testing {

namespace {

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures. As the length is passed explicitly, no terminating null is
    // counted or written, and the string gets exactly the converted characters.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

bool AddAttributes(const std::filesystem::path& path, DWORD added) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is taken out before another attribute
    // is added; the remaining attributes are kept.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesW(path.c_str(), (attributes & ~FILE_ATTRIBUTE_NORMAL) | added);
}

std::optional<std::string> Variable(const std::string& name) {
    const std::wstring wideName = FromUtf8(name);
    // A size of 0 does not by itself tell a missing variable from other cases, so the last error
    // decides. Clearing it first keeps an earlier call's error from being read as this one's.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(size, L'\0');
    // The measuring call counts the terminating null and this one does not: for "abc" they return
    // 4 and 3, and the resize drops the extra character.
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return ToUtf8(value);
}

// std::filesystem has no links on this platform; the system call needs the privilege
// or developer mode, and Wine answers it without making anything, so the link is
// looked for afterwards.
bool MakeLink(const std::filesystem::path& target, const std::filesystem::path& link, DWORD flags) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // The target is stored in the link as written, so its separators are turned into backslashes
    // first.
    std::filesystem::path native = target;
    native.make_preferred();
    if (!CreateSymbolicLinkW(link.c_str(), native.c_str(), flags | kUnprivileged)) return false;
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool MakeHidden(const std::filesystem::path& path) {
    return AddAttributes(path, FILE_ATTRIBUTE_HIDDEN);
}

bool MakeSystemEntry(const std::filesystem::path& path) {
    // The temporary stream is closed at the end of this statement, so the file exists and is no
    // longer open when its attribute is set.
    std::ofstream(path, std::ios::binary) << "system";
    return AddAttributes(path, FILE_ATTRIBUTE_SYSTEM);
}

bool CreationTimeSettable() { return !RunningUnderWine(); }

bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    return MakeLink(target, link, 0);
}

bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    return MakeLink(target, link, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

bool MakeFolderLinkEvenUnderWine(const std::filesystem::path& target,
                                 const std::filesystem::path& link) {
    if (MakeFolderLink(target, link)) return true;
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Wine's kernel32 exports this function and Windows' does not, so on Windows a failed
    // MakeFolderLink ends with false just below.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    // The program is named separately to CreateProcessW, so the first word here only serves as its
    // argv[0]. Each path is then added in quotes, target before link, as `ln -s` expects.
    std::wstring command = L"Z:\\bin\\ln -s";
    for (const std::filesystem::path* path : {&target, &link}) {
        std::filesystem::path native = *path;
        native.make_preferred();
        char* name = unixName(native.c_str());
        if (name == nullptr) return false;
        command += L" \"" + FromUtf8(name) + L"\"";
        // The name was allocated by Wine on the process heap, so it is freed there once copied
        // into the command.
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    // Closing the handles does not end the process; the loop below watches for the link instead.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine does not wait for a Linux process; the link shows once it has run.
    for (int waited = 0; waited < 10000; waited += 10) {
        // Looks every 10 ms, up to 1000 times, so it gives up after about ten seconds.
        const DWORD attributes = GetFileAttributesW(link.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        Sleep(10);
    }
    return false;
}

// Both the system's block and the C runtime's copy, so getenv() agrees with the API.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wideName = FromUtf8(name);
    const std::wstring wideValue = value ? FromUtf8(*value) : std::wstring();
    // A null value removes the variable, whereas an empty string would set it to empty.
    SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr);
    // An empty value makes _wputenv_s remove the variable, which is what nullopt asks for. For a
    // value that is present but empty, the system's block is then set once more below.
    _wputenv_s(wideName.c_str(), wideValue.c_str());
    if (value && value->empty())
        SetEnvironmentVariableW(wideName.c_str(), L"");  // _wputenv_s removes it
}

// `name_` is declared before `old_`, so it is already initialized when Variable reads it; the old
// value is taken before the body changes it.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(Variable(name_)) {
    SetEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name_, old_); }

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open folders, and FILE_FLAG_OPEN_REPARSE_POINT opens
    // a link itself instead of its target. Full sharing lets this work beside other open handles
    // that permit it.
    HANDLE file = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    if (!ok) return std::nullopt;
    // The two 32-bit halves form one index: high 1 and low 2 give 0x100000002. The cast comes
    // before the shift, which would otherwise exceed the 32-bit type.
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool RunningUnderWine() {
    // ntdll is already loaded in every Windows process, so its handle is only looked up and needs
    // no release.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

int AccessDeniedError() { return ERROR_ACCESS_DENIED; }

}  // namespace rivenor::testing
