#include "rename/freeing_order.h"

#include <algorithm>

namespace rivenor {

std::vector<FreeingStep> FreeingOrder(
    std::size_t count,
    const std::function<std::optional<std::uint32_t>(std::uint32_t)>& holderOfNewName) {
    constexpr std::uint32_t kNone = UINT32_MAX;
    // waitsFor[i]: the target that must leave its name before target i takes it.
    std::vector<std::uint32_t> waitsFor(count, kNone);
    std::vector<bool> claimed(count, false);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<std::uint32_t> holder = holderOfNewName(i);
        if (!holder || *holder == i || *holder >= count || claimed[*holder]) continue;
        claimed[*holder] = true;
        waitsFor[i] = *holder;
    }

    enum class Mark : std::uint8_t { New, OnChain, Placed };
    std::vector<Mark> marks(count, Mark::New);
    std::vector<FreeingStep> steps;
    steps.reserve(count);
    std::vector<std::uint32_t> chain;
    for (std::uint32_t start = 0; start < count; ++start) {
        if (marks[start] != Mark::New) continue;
        chain.clear();
        std::uint32_t at = start;
        while (at != kNone && marks[at] == Mark::New) {
            marks[at] = Mark::OnChain;
            chain.push_back(at);
            at = waitsFor[at];
        }
        // Each name binds one waiting target, so a chain that meets itself meets its start.
        const bool cycle = at != kNone && marks[at] == Mark::OnChain;
        if (cycle) steps.push_back({FreeingStep::Action::Park, start});
        // The last of the chain waits for nobody still there: it goes first.
        for (std::size_t k = chain.size(); k-- > (cycle ? 1 : 0);) {
            steps.push_back({FreeingStep::Action::Rename, chain[k]});
        }
        if (cycle) steps.push_back({FreeingStep::Action::Unpark, start});
        for (const std::uint32_t placed : chain) marks[placed] = Mark::Placed;
    }
    return steps;
}

}  // namespace rivenor
