#include "platform_reset.h"

#include <vector>

namespace {

// Made on first use, as modules add their steps while the program's statics are made.
std::vector<ResetStep>& Steps() {
    static std::vector<ResetStep> steps;
    return steps;
}

} // namespace

bool AddResetStep(ResetStep step) {
    Steps().push_back(step);
    return true;
}

void ResetPlatform() {
    for (ResetStep step : Steps())
        step();
}
