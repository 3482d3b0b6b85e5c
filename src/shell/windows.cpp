#include "shell/windows.h"

#include "shell/forms.h"
#include "shell/globals.h"

void openLyricsWindowBeside() {
    MainForm& main = mainForm();
    LoadForm(FormId::Lyrics, &main, false);
    if (LyricsForm* lyrics = lyricsForm())
        MoveControl(lyrics, main.left() + main.outerWidth() + 5, main.top());
}

namespace {

void followMainWindow() {
    LyricsForm* lyrics = lyricsForm();
    if (g_lyricsDocked != 1 || !lyrics)
        return;
    MainForm& main = mainForm();
    MoveControl(lyrics, main.left() + g_dockOffsetX, main.top() + g_dockOffsetY);
}

void toggleLyricsWindow() {
    if (FormExists(FormId::Lyrics))
        CloseForm(FormId::Lyrics);
    else
        openLyricsWindowBeside();
}

} // namespace

void registerShellHandlers() {
    bindEvent(FormId::Main, {}, Event::PositionChanged,
              [](const EventArgs&) { followMainWindow(); });
    bindEvent(FormId::Main, "歌词标签", Event::MousePressed,
              [](const EventArgs&) { toggleLyricsWindow(); });
    bindEvent(FormId::Lyrics, "设置按钮", Event::Click,
              [](const EventArgs&) { LoadForm(FormId::LyricSettings, lyricsForm(), true); });
}
