#pragma once
// Where a moved lyrics window snaps relative to the main window: 5 pixels beside or
// above/below it, or with left/top edges aligned, when it was dropped within 20 pixels
// of such a position. Pure geometry, no Qt.

namespace lyrics {

struct WindowBox {
    int left, top, width, height; // outer frame, screen pixels
};

struct DockPlacement {
    int left, top; // where the lyrics window belongs
    int offsetX;   // lyrics left - main left, before snapping
    int offsetY;   // lyrics top - main top, before snapping
    bool docked;   // it snapped to at least one position
    bool operator==(const DockPlacement&) const = default;
};

DockPlacement dockPlacement(const WindowBox& lyrics, const WindowBox& main);

} // namespace lyrics
