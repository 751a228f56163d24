#pragma once
// A seam between the platform layer and the operating system's calls: tests install a
// hook that makes chosen calls fail with a chosen error number, without special folders
// or privileges. With no hook installed each call costs one branch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rivenor::platform {

enum class FsCall {
    Rename,      // rename without replace (renameat2 / MoveFileExW)
    Link,        // hard link used by the rename fallback
    Unlink,      // delete a file or name
    OpenDir,     // open a folder for listing
    CreateFile,  // create or truncate a file for writing
    OpenRead,    // open an existing file for reading
    Write,       // write bytes to an open file
    Sync,        // flush a file to disk
    Replace,     // move a finished temporary file over its destination
    SetTimes,    // set file times
    GetTimes,    // read file times
    Reserve,     // create a new name exclusively, for a rename to go over it
    RenameOver,  // a rename onto the run's own reservation of the new name
};

// Returns 0 to let the call go through, or an error number that the call then fails with.
// `path` is the first path the call concerns, in the platform's own encoding
// (UTF-8 bytes on POSIX, UTF-16 converted to UTF-8 on Windows).
using FaultHook = std::function<int(FsCall call, std::string_view path)>;

void SetFaultHook(FaultHook hook);
void ClearFaultHook();

// For platform implementations: the error to fail `call` with, or 0.
int InjectedFault(FsCall call, std::string_view path);
// Whether a hook is installed: a caller that would have to build the path only for the
// hook can skip that when none is.
bool FaultHookInstalled();

// What a test may change in what a call read, rather than make it fail: the name of the
// file system a folder lies on (as IdentityIsReliable reads it), and the file number of an
// entry as its folder's handle reads it (folder_handle.h). Paths as for the fault hook.
struct ReadHooks {
    std::function<void(std::string_view folder, std::string& fileSystem)> fileSystem;
    std::function<void(std::string_view path, std::uint64_t& file)> fileNumber;
};
void SetReadHooks(ReadHooks hooks);
void ClearReadHooks();
bool ReadHooksInstalled();
// For platform implementations: each leaves its value as it is when no hook is installed.
void AlterFileSystemName(std::string_view folder, std::string& fileSystem);
void AlterFileNumber(std::string_view path, std::uint64_t& file);

class ScopedReadHooks {
public:
    explicit ScopedReadHooks(ReadHooks hooks) { SetReadHooks(std::move(hooks)); }
    ~ScopedReadHooks() { ClearReadHooks(); }
    ScopedReadHooks(const ScopedReadHooks&) = delete;
    ScopedReadHooks& operator=(const ScopedReadHooks&) = delete;
};

// Installs a hook for the lifetime of a scope.
class ScopedFaultHook {
public:
    explicit ScopedFaultHook(FaultHook hook) { SetFaultHook(std::move(hook)); }
    ~ScopedFaultHook() { ClearFaultHook(); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

}  // namespace rivenor::platform
