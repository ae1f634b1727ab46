// The register of process-wide state: every piece that lives, in the order
// it was made.
#include "process_state.h"

#include <algorithm>
#include <vector>

namespace zk {
namespace {

// Made on first use, so pieces made during static start-up find it, and
// gone only after the last of them.
std::vector<ProcessState*>& registered() {
    static std::vector<ProcessState*> pieces;
    return pieces;
}

} // namespace

ProcessState::ProcessState() { registered().push_back(this); }

ProcessState::~ProcessState() { std::erase(registered(), this); }

void ProcessState::reset_all() {
    // A copy: a reset may make or end pieces of its own.
    const std::vector<ProcessState*> pieces = registered();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (std::ranges::find(registered(), *it) != registered().end())
            (*it)->reset();
}

} // namespace zk
