#pragma once
// The arithmetic of the pointer trajectory, apart from the pointer itself.

namespace automation {

// The distance the pointer moves on one axis in one cycle: the ratio of the larger to
// the smaller of pointer and target coordinate, rounded half away from zero, so the
// approach slows as the two draw together. A coordinate of 0 or below has no ratio:
// the pointer then walks one pixel.
int trajectoryStep(int pointer, int target);

// The number of cycles after which a trajectory on a desktop of the given size is
// given up: more than any reachable target needs from anywhere on that desktop, while
// a target the rule overshoots for ever (a coordinate of 1 or 2) still ends.
int trajectoryCycleLimit(int width, int height);

} // namespace automation
