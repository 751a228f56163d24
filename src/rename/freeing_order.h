#pragma once
// The order in which renumbered targets free the names that other targets of the run are
// to get: a target whose new name another target bears goes after that one. Names that go
// round in a cycle are freed by parking one of its targets under a temporary name first.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rivenor {

struct FreeingStep {
    enum class Action : std::uint8_t {
        Rename,  // the target from its own name to its new one
        Park,    // the first of a cycle to its temporary name ...
        Unpark   // ... and from there to its new name, once the cycle's names are free
    };
    Action Kind = Action::Rename;
    std::uint32_t Target = 0;
};

// The steps for `count` targets, each once, Park and Unpark for the one that opens a
// cycle. `holderOfNewName(i)` is the other target that bears target i's new name now and
// will move (nothing when no target does); a name wanted by two targets binds the first
// of them only. Targets that wait for nobody keep their order.
std::vector<FreeingStep> FreeingOrder(
    std::size_t count,
    const std::function<std::optional<std::uint32_t>(std::uint32_t)>& holderOfNewName);

}  // namespace rivenor
