#pragma once
// Where one of the program's windows must stand so that it covers none of the points the
// unattended script clicks: pure arithmetic over rectangles in screen pixels.

#include "platform/input/input.h"

#include <optional>
#include <span>

namespace automation {

// A rectangle: its top left corner and its size.
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
    bool contains(ScreenPoint p) const {
        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
    }
};

// How far a window keeps from a point it must not cover, in pixels.
inline constexpr int kClearance = 8;

// The top left corner to move `window` (its outer edges) to so that it stands at least
// kClearance from every point of `points`, inside `screen`, as near its place as can
// be: nothing when it covers none of them already, or when no place on the screen
// clears them all.
std::optional<ScreenPoint> clearPlace(const Area& window, const Area& screen,
                                      std::span<const ScreenPoint> points);

} // namespace automation
