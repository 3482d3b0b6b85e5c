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

WindowBox followPlacement(const WindowBox& main, int offsetX, int offsetY, int width, int height) {
    const DockPlacement p =
        dockPlacement({main.left + offsetX, main.top + offsetY, width, height}, main);
    return {p.left, p.top, width, height};
}

bool covers(const WindowBox& a, const WindowBox& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

WindowBox otherSide(const WindowBox& wanted, const WindowBox& main) {
    WindowBox other = wanted;
    if (wanted.left >= main.left + main.width)
        other.left = main.left - kGap - wanted.width;
    else if (wanted.left + wanted.width <= main.left)
        other.left = main.left + main.width + kGap;
    else if (wanted.top >= main.top + main.height)
        other.top = main.top - kGap - wanted.height;
    else if (wanted.top + wanted.height <= main.top)
        other.top = main.top + main.height + kGap;
    return other;
}

} // namespace lyrics
