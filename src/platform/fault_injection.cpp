#include "platform/fault_injection.h"

#include <atomic>
#include <mutex>

namespace rivenor::platform {

namespace {
// A walk reads folders on several threads: the hook is called under a lock, one call at
// a time, so a test's hook needs no locking of its own.
struct Seam {
    std::recursive_mutex mutex;
    FaultHook hook;
    std::atomic<bool> installed{false};
};
Seam& TheSeam() {
    static Seam seam;
    return seam;
}
ReadHooks& Reads() {
    static ReadHooks hooks;
    return hooks;
}
}  // namespace

void SetFaultHook(FaultHook hook) {
    Seam& seam = TheSeam();
    const std::lock_guard lock(seam.mutex);
    seam.hook = std::move(hook);
    seam.installed.store(static_cast<bool>(seam.hook), std::memory_order_release);
}
void ClearFaultHook() { SetFaultHook(nullptr); }

bool FaultHookInstalled() { return TheSeam().installed.load(std::memory_order_acquire); }

int InjectedFault(FsCall call, std::string_view path) {
    Seam& seam = TheSeam();
    if (!seam.installed.load(std::memory_order_acquire)) return 0;
    const std::lock_guard lock(seam.mutex);
    return seam.hook ? seam.hook(call, path) : 0;
}

void SetReadHooks(ReadHooks hooks) { Reads() = std::move(hooks); }
void ClearReadHooks() { Reads() = {}; }
bool ReadHooksInstalled() { return Reads().fileSystem || Reads().fileNumber; }

void AlterFileSystemName(std::string_view folder, std::string& fileSystem) {
    if (Reads().fileSystem) Reads().fileSystem(folder, fileSystem);
}

void AlterFileNumber(std::string_view path, std::uint64_t& file) {
    if (Reads().fileNumber) Reads().fileNumber(path, file);
}

}  // namespace rivenor::platform
