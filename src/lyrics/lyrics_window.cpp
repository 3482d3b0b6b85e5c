#include "lyrics/lyrics_window.h"

#include "lyrics/docking.h"
#include "shell/forms.h"

namespace {

struct Docking {
    bool docked = false;
    int offsetX = 0; // lyrics left - main left, fixed when docking
    int offsetY = 0; // lyrics top - main top, fixed when docking
};
Docking docking;

WindowBox boxOf(const Form& window) {
    return {window.left(), window.top(), window.outerWidth(), window.outerHeight()};
}

void followMainWindow() {
    LyricsForm* lyrics = lyricsForm();
    if (!docking.docked || !lyrics)
        return;
    MainForm& main = mainForm();
    MoveControl(lyrics, main.left() + docking.offsetX, main.top() + docking.offsetY);
}

void toggleLyricsWindow() {
    if (FormExists(FormId::Lyrics))
        CloseForm(FormId::Lyrics);
    else
        openLyricsWindowBeside();
}

} // namespace

void openLyricsWindowBeside() {
    MainForm& main = mainForm();
    LoadForm(FormId::Lyrics, &main, false);
    if (LyricsForm* lyrics = lyricsForm())
        MoveControl(lyrics, main.left() + main.outerWidth() + 5, main.top());
}

void openLyricsWindowDocked() {
    openLyricsWindowBeside();
    docking.docked = true;
}

void dockLyricsWindow() {
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    DockPlacement placement = dockPlacement(boxOf(*window), boxOf(mainForm()));
    docking = {placement.docked, placement.offsetX, placement.offsetY};
    // Moving raises this handler again; the snapped position then stays as it is.
    if (placement.left != window->left() || placement.top != window->top())
        MoveControl(window, placement.left, placement.top);
}

bool lyricsWindowDocked() {
    return docking.docked;
}

void resetDocking() {
    docking = {};
}

void registerLyricsWindowHandlers() {
    bindEvent(FormId::Lyrics, {}, Event::PositionChanged,
              [](const EventArgs&) { dockLyricsWindow(); });
    bindEvent(FormId::Main, {}, Event::PositionChanged,
              [](const EventArgs&) { followMainWindow(); });
    bindEvent(FormId::Main, "歌词标签", Event::MousePressed,
              [](const EventArgs&) { toggleLyricsWindow(); });
}
