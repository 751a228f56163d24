// A named mutex per folder, in the Global\ namespace so that sessions of other users meet
// it too. Named after the folder's volume serial and file index, so every path to the
// folder (a mapped drive, a junction) finds the same mutex.

#include "platform/folder_lock.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/file_identity.h"
#include "platform/win32/win32_api.h"
// After <windows.h>, which it needs.
#include <sddl.h>

namespace rivenor::platform {

namespace {

// A mutex made with the default access would keep other users' jobs out of it altogether:
// everyone may wait for it and let it go.
SECURITY_ATTRIBUTES* EveryoneMaySynchronize() {
    static SECURITY_ATTRIBUTES attributes = [] {
        SECURITY_ATTRIBUTES made{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // SYNCHRONIZE | MUTEX_MODIFY_STATE for Everyone; kept for the life of the process.
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(A;;0x00100001;;;WD)", SDDL_REVISION_1, &descriptor, nullptr)) {
            made.lpSecurityDescriptor = descriptor;
        }
        return made;
    }();
    return attributes.lpSecurityDescriptor != nullptr ? &attributes : nullptr;
}

// The mutex is the thread's own once taken, and would be taken again by a job that the
// same thread starts meanwhile: the process keeps the names it holds.
std::mutex heldLock;
std::set<std::wstring>& HeldNames() {
    static std::set<std::wstring> names;
    return names;
}

}  // namespace

FolderLock::Outcome FolderLock::Acquire(const std::u16string& folder,
                                        std::chrono::milliseconds wait) {
    Release();
    FolderIdentity identity;
    if (!GetFolderIdentity(folder, identity)) return Outcome::Unavailable;
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Global\\Rivenor-folder-%016llX-%016llX",
                  static_cast<unsigned long long>(identity.device),
                  static_cast<unsigned long long>(identity.file));
    HANDLE mutex = CreateMutexW(EveryoneMaySynchronize(), FALSE, name);
    // Made by another user before its access was opened to all: opened for waiting only.
    if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
    if (mutex == nullptr) return Outcome::Unavailable;
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
    // WAIT_ABANDONED: its holder died; what it left is the journal's to tell.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? Outcome::Busy : Outcome::Unavailable;
    }
    {
        const std::lock_guard<std::mutex> guard(heldLock);
        if (!HeldNames().insert(name).second) {
            // A job further up this thread holds it: waiting would only wait for ourselves.
            ReleaseMutex(mutex);
            CloseHandle(mutex);
            return Outcome::Busy;
        }
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    name_ = name;
    return Outcome::Held;
}

void FolderLock::Release() {
    if (handle_ == kNone) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    {
        const std::lock_guard<std::mutex> guard(heldLock);
        HeldNames().erase(name_);
    }
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    handle_ = kNone;
    name_.clear();
}

}  // namespace rivenor::platform
