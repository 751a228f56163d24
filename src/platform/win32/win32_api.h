#pragma once
// <windows.h> for the Win32 platform layer, with the helpers every file of it shares:
// wide strings at the API boundary, the long-path form, and the fault seam.
//
// windows.h maps some plain names onto the A/W functions (DeleteFile, CreateFile,
// GetEnvironmentVariable ...). Our own functions carry some of those names, so the
// macros are dropped here; this file calls the W functions by their full names.

#include <windows.h>

#undef CreateFile
#undef DeleteFile
#undef GetEnvironmentVariable
#undef MoveFile
#undef ReplaceFile

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/fs_result.h"

namespace rivenor::platform::win32 {

// wchar_t and char16_t are both UTF-16 code units on Windows; copying keeps the two
// types apart without aliasing tricks.
inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

inline std::u16string FromWide(std::wstring_view text) { return {text.begin(), text.end()}; }

// The form of `path` to hand to the file API: the \\?\ form, with "/", "." and ".."
// cleaned up and every name exactly as given, so that a listed "a." or "a " is the entry
// reached (the plain form would strip the dot or blank), and deep trees stay reachable.
std::wstring ApiPath(std::u16string_view path);

// The attribute bits a listing reports for an entry found with `attributes` and, for a
// reparse point, `reparseTag` (the find data's dwReserved0). Only a name surrogate
// (junction, symbolic link, mount point) keeps FILE_ATTRIBUTE_REPARSE_POINT, the mark of
// a link that walks never enter: it could lead anywhere, even up the tree. Other reparse
// points hold their own data in place (cloud placeholders, deduplicated or compressed
// files) and are listed as the plain file or folder they are, so that walks enter
// placeholder folders; listing one reads names, never file data, and starts no download.
std::uint32_t ListedAttributes(std::uint32_t attributes, std::uint32_t reparseTag);

// Creates `folder` and every missing folder above it (after the drive or the share).
// Fails when one of them is a file.
FsResult CreateFolderChain(std::u16string_view folder);

// Where an open object is, as the system names it once every junction and link on the
// way is followed (\\?\C:\..., \\?\UNC\...): a junction anywhere on a path shows
// there, where FILE_FLAG_OPEN_REPARSE_POINT only concerns the last part.
std::optional<std::u16string> FinalPath(HANDLE object);
// The final path of `relative` (names of a walk, "\\" or "/" between them) below the
// folder whose final path is `root`.
std::u16string FinalPathBelow(std::u16string_view root, std::u16string_view relative);
// Whether `object` is where `expectedFinalPath` says, names compared ignoring case as
// the system does; false where the system cannot tell, but for a path it finds too long
// to name (Wine, past MAX_PATH), which passes.
bool LeadsTo(HANDLE object, std::u16string_view expectedFinalPath);

// The path as the fault seam sees it (UTF-8).
inline std::string SeamPath(std::u16string_view path) { return EncodeUtf8Escaped(path); }

// True, with the injected error as the thread's last error, when a test makes `call` fail.
inline bool InjectedAt(FsCall call, std::string_view seamPath) {
    const int injected = InjectedFault(call, seamPath);
    if (injected == 0) return false;
    SetLastError(static_cast<DWORD>(injected));
    return true;
}
inline bool Injected(FsCall call, std::u16string_view path) {
    return InjectedAt(call, SeamPath(path));
}

// Tests feed the zone rules of each year, as GetTimeZoneInformationForYear would give
// them; an empty function gives the system's back.
void ForceZoneRulesForTesting(std::function<bool(int year, TIME_ZONE_INFORMATION& rules)> rules);

inline FsResult LastError() { return FsResult::Failure(static_cast<int>(GetLastError())); }

// Closes a kernel handle when the scope ends.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE release() {
        HANDLE h = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return h;
    }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

}  // namespace rivenor::platform::win32
