#include "platform/append_file.h"

#include "platform/file_system.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

AppendFile::~AppendFile() {
    // Nobody is left to hear of a failed close; a writer that cares closes first.
    (void)Close();
}

FsResult AppendFile::Open(const std::u16string& path, bool truncate) {
    // The file held before is done with; its writer had the chance to close it.
    (void)Close();
    seamPath_ = win32::SeamPath(path);
    if (win32::InjectedAt(FsCall::CreateFile, seamPath_)) return win32::LastError();
    // The \\?\ form would make a file of a device name ("NUL") instead of opening the device.
    if (!NameIsValidHere(std::u16string_view(path).substr(path.find_last_of(u"\\/") + 1))) {
        return FsResult::Failure(ERROR_INVALID_NAME);
    }
    // Opened as it stands, never emptied before it is known to be a regular file in place:
    // a link is not followed and a device or pipe is refused, as for text files.
    win32::ScopedHandle file(
        CreateFileW(win32::ApiPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return win32::LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        return FsResult::Failure(ERROR_INVALID_FUNCTION);
    }
    if (truncate && !SetEndOfFile(file.get())) return win32::LastError();
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file.get(), zero, nullptr, FILE_END)) return win32::LastError();
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
    return FsResult::Success();
}

FsResult AppendFile::Append(std::string_view bytes) {
    if (!IsOpen()) return FsResult::Failure(ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
        if (win32::InjectedAt(FsCall::Write, seamPath_)) return win32::LastError();
        const DWORD chunk =
            static_cast<DWORD>(bytes.size() > (1u << 30) ? (1u << 30) : bytes.size());
        DWORD written = 0;
        if (!WriteFile(Handle(handle_), bytes.data(), chunk, &written, nullptr)) {
            return win32::LastError();
        }
        bytes.remove_prefix(written);
    }
    return FsResult::Success();
}

FsResult AppendFile::Sync() {
    if (!IsOpen()) return FsResult::Failure(ERROR_INVALID_HANDLE);
    if (win32::InjectedAt(FsCall::Sync, seamPath_)) return win32::LastError();
    return FlushFileBuffers(Handle(handle_)) ? FsResult::Success() : win32::LastError();
}

FsResult AppendFile::Close() {
    if (!IsOpen()) return FsResult::Success();
    const HANDLE file = Handle(handle_);
    handle_ = kClosed;
    return CloseHandle(file) ? FsResult::Success() : win32::LastError();
}

}  // namespace rivenor::platform
