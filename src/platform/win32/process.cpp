#include "platform/process_system.h"

#include "platform/win32/win32_api.h"

namespace rivenor::platform {

using win32::FromWide;
using win32::Wide;

namespace {

// The full path of the running program, however long.
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut off: try again with more room
    }
}

}  // namespace

std::u16string SystemProgramPath() {
    std::u16string exe = FromWide(ModulePath());
    // The long-path form is how the system started us, not how users name folders.
    if (exe.starts_with(u"\\\\?\\UNC\\")) {
        exe = u"\\\\" + exe.substr(8);
    } else if (exe.starts_with(u"\\\\?\\")) {
        exe = exe.substr(4);
    }
    return exe;
}

std::u16string_view ProgramPathSeparators() { return u"\\/"; }

std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name) {
    const std::wstring wideName = Wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        // 0 is both "missing" and "set but empty"; only the last error tells them apart.
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::u16string();
        }
        if (length < value.size()) {
            value.resize(length);
            return FromWide(value);
        }
        value.resize(length);  // the size needed, with the terminating NUL
    }
}

std::u16string CurrentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) return u".";
        if (length < folder.size()) {
            folder.resize(length);
            return FromWide(folder);
        }
        folder.resize(length);
    }
}

LocalDateTime SystemLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// RtlGetVersion answers like GetVersionExW without its deprecation and without the
// compatibility shims. The record is zeroed first, so a failed query reads as platform 0
// (not NT).
// A window is asked to close with a message, which Qt hands on as a close event.
int TerminationRequests() { return -1; }

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

int GetPlatformId() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const FARPROC found = ntdll != nullptr ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (found == nullptr) return 0;
    // Through void (*)(), the one function type every other may be cast from.
    const auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void (*)()>(found));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion(&info) != 0) return 0;
    return static_cast<int>(info.dwPlatformId);
}

}  // namespace rivenor::platform
