#include "core/storage/fault_points.h"

namespace kalvimo {

namespace {
FaultHook& Hook()
{
    static FaultHook hook;
    return hook;
}
} // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

int FaultAt(WriteStep step, const std::string& path)
{
    const FaultHook& hook = Hook();
    return hook ? hook(FaultPoint{step, path}) : 0;
}

} // namespace kalvimo
