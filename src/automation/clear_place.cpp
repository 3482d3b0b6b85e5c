#include "automation/clear_place.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace automation {

namespace {

bool coversAny(const Area& window, std::span<const ScreenPoint> points) {
    const Area near{window.left - kClearance, window.top - kClearance,
                    window.width + 2 * kClearance, window.height + 2 * kClearance};
    return std::any_of(points.begin(), points.end(),
                       [&](ScreenPoint p) { return near.contains(p); });
}

// The places along one axis where the window's edges just clear a point: before it
// and after it, and the window's own place.
std::vector<int> edgesOnAxis(int own, int size, std::span<const ScreenPoint> points,
                             int ScreenPoint::*axis) {
    std::vector<int> edges{own};
    for (const ScreenPoint& p : points) {
        edges.push_back(p.*axis - kClearance - size);
        edges.push_back(p.*axis + kClearance + 1);
    }
    return edges;
}

} // namespace

std::optional<ScreenPoint> clearPlace(const Area& window, const Area& screen,
                                      std::span<const ScreenPoint> points) {
    if (!coversAny(window, points))
        return std::nullopt;
    // A window larger than the screen stays at the screen's top or left edge.
    const auto onScreen = [](int at, int size, int start, int length) {
        return std::max(start, std::min(at, start + length - size));
    };
    std::optional<ScreenPoint> best;
    std::int64_t bestDistance = 0;
    for (int left : edgesOnAxis(window.left, window.width, points, &ScreenPoint::x))
        for (int top : edgesOnAxis(window.top, window.height, points, &ScreenPoint::y)) {
            const Area moved{onScreen(left, window.width, screen.left, screen.width),
                             onScreen(top, window.height, screen.top, screen.height), window.width,
                             window.height};
            if (coversAny(moved, points))
                continue;
            const std::int64_t dx = moved.left - window.left, dy = moved.top - window.top;
            const std::int64_t distance = dx * dx + dy * dy;
            if (!best || distance < bestDistance) {
                best = ScreenPoint{moved.left, moved.top};
                bestDistance = distance;
            }
        }
    return best;
}

} // namespace automation
