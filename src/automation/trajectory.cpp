#include "automation/trajectory.h"

#include "text/numbers.h"

namespace automation {

int trajectoryStep(int pointer, int target) {
    if (pointer <= 0 || target <= 0)
        return 1;
    const double ratio = pointer > target ? static_cast<double>(pointer) / target
                                          : static_cast<double>(target) / pointer;
    return static_cast<int>(Round(ratio));
}

int trajectoryCycleLimit(int width, int height) {
    // Over every start and target of desktops from 20 x 20 to 3840 x 2160 the slowest
    // walk took under 0.6 cycles per pixel of width plus height: twice that sum leaves
    // a wide margin, also for a user who moves the mouse during the walk.
    return 2 * (width + height) + 100;
}

} // namespace automation
