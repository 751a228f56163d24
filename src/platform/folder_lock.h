#pragma once
// An exclusive hold on one folder for a job that renames its entries (a run, an undo), so
// that two jobs on the same folder, from any process of any user, never interleave their
// renames or their journal. POSIX: flock on a descriptor of the folder itself; Windows: a
// named mutex in the Global\ namespace, named after the folder's volume and file number.
// Jobs on different folders never wait for each other. A second job on the folder in the
// same process (a window's nested event loop) is kept out as well.

#include <chrono>
#include <cstdint>
#include <string>

namespace rivenor::platform {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Outcome : std::uint8_t {
        Held,  // this job has the folder to itself until Release
        Busy,  // another job kept it for the whole wait
        // The folder cannot be opened or identified: it is not held, and the job meets the
        // same failure in its own first step, which says why.
        Unavailable,
    };
    // Waits up to `wait` for the folder to be free.
    Outcome Acquire(const std::u16string& folder, std::chrono::milliseconds wait);
    void Release();
    bool Held() const { return handle_ != kNone; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
    std::wstring name_;  // Windows: the mutex's name, while held
};

// How long a job waits for another job on its folder before it gives up.
inline constexpr std::chrono::milliseconds kFolderLockWait{2000};

}  // namespace rivenor::platform
