#pragma once
// Where the lyrics window stands relative to the main window. A moved lyrics window
// snaps 5 pixels beside or above/below it, or with left/top edges aligned, when it was
// dropped within 20 pixels of such a position; a docked one that the window manager will
// not put beside the main window goes to the other side of it. Pure geometry, no Qt.

namespace lyrics {

struct WindowBox {
    int left, top, width, height; // outer frame, screen pixels
    bool operator==(const WindowBox&) const = default;
};

struct DockPlacement {
    int left, top; // where the lyrics window belongs
    int offsetX;   // lyrics left - main left, before snapping
    int offsetY;   // lyrics top - main top, before snapping
    bool docked;   // it snapped to at least one position
    bool operator==(const DockPlacement&) const = default;
};

DockPlacement dockPlacement(const WindowBox& lyrics, const WindowBox& main);

// Where a docked lyrics window of the given size belongs while the main window stands at
// `main`: its offsets from the main window, snapped as a drop there snaps.
WindowBox followPlacement(const WindowBox& main, int offsetX, int offsetY, int width, int height);

// True when the two boxes share at least one pixel.
bool covers(const WindowBox& a, const WindowBox& b);

// The nearest place that does not cover the main window for a lyrics window that could
// not stand at `wanted` (a screen edge, a tiling layout): the same gap on the other
// side of the main window, right for left and below for above.
WindowBox otherSide(const WindowBox& wanted, const WindowBox& main);

} // namespace lyrics
