#include "lyrics/docking.h"

#include <cstdlib>

namespace lyrics {

namespace {

constexpr int kGap = 5;
constexpr int kSnap = 20;

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

DockPlacement dockPlacement(const WindowBox& lyrics, const WindowBox& main) {
    int dx = lyrics.left - main.left;
    int dy = lyrics.top - main.top;
    DockPlacement p{lyrics.left, lyrics.top, dx, dy, false};
    const int besideX = main.width + kGap;
    const int besideY = main.height + kGap;
    if (std::abs(std::abs(dx) - besideX) <= kSnap) {
        dx = besideX * sign(dx);
        p.left = main.left + dx;
        p.docked = true;
    }
    if (std::abs(std::abs(dy) - besideY) <= kSnap) {
        dy = besideY * sign(dy);
        p.top = main.top + dy;
        p.docked = true;
    }
    if (std::abs(dx) <= kSnap) {
        p.left = main.left;
        p.docked = true;
    }
    if (std::abs(dy) <= kSnap) {
        p.top = main.top;
        p.docked = true;
    }
    return p;
}

} // namespace lyrics
