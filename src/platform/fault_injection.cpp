#include "platform/fault_injection.h"

namespace rivenor::platform {

namespace {
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}
ReadHooks& Reads() {
    static ReadHooks hooks;
    return hooks;
}
}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }
void ClearFaultHook() { Hook() = nullptr; }

bool FaultHookInstalled() { return static_cast<bool>(Hook()); }

int InjectedFault(FsCall call, std::string_view path) {
    const FaultHook& hook = Hook();
    return hook ? hook(call, path) : 0;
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
