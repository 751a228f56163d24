#include "platform/fault_injection.h"

namespace rivenor::platform {

namespace {
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}
}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }
void ClearFaultHook() { Hook() = nullptr; }

bool FaultHookInstalled() { return static_cast<bool>(Hook()); }

int InjectedFault(FsCall call, std::string_view path) {
    const FaultHook& hook = Hook();
    return hook ? hook(call, path) : 0;
}

}  // namespace rivenor::platform
