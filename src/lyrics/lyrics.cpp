#include "lyrics/lyrics.h"

#include "lyrics/line_follower.h"
#include "lyrics/lyric_display.h"
#include "lyrics/lyric_search.h"
#include "lyrics/lyric_settings_window.h"
#include "lyrics/lyric_shift.h"
#include "lyrics/lyrics_window.h"
#include "settings/about.h"

#include <QWindow>

namespace lyrics {

namespace {

// The lyrics folder and colours; until the settings file is read, no folder and black.
settings::LyricSettings currentSettings{{}, 0, 0};

void lyricsWindowCreated() {
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    // Top to bottom the labels are 1..11; the lists run outwards from line 6.
    Array<LabelRef> above, below;
    for (int i = 5; i >= 1; --i)
        above.add(window->透明标签[i]);
    for (int i = 7; i <= 11; ++i)
        below.add(window->透明标签[i]);
    setupLyricLabels(currentSettings.lyricColour, currentSettings.highlightColour, above,
                     window->透明标签[6], below);
    if (player::currentIndex() > 0)
        searchLyrics();
}

// The lines follow the song from its start to its end; a stop or jump moves them.
class PlayerEvents final : public player::PlayerListener {
    void songStarted(const player::SongRef& song) override { startLyricSearch(song); }
    void stateChanged(player::PlayState) override { lyricsPlayStateChanged(); }
    void songEnded() override { stopFollowingLyrics(); }
};

void dragLyricsWindow() {
    if (LyricsForm* window = lyricsForm())
        window->startUserMove();
}

// The window's controls call their handlers directly; each new window is bound afresh.
void bindLyricsWindow(LyricsForm& window) {
    QObject::connect(window.标题标签, &TransparentLabel::pressed, &window, dragLyricsWindow);
    QObject::connect(window.关联按钮, &QPushButton::clicked, &window, linkLyricFile);
    QObject::connect(window.没有找到, &TransparentLabel::pressed, &window, linkLyricFile);
    QObject::connect(window.lyricTimer, &FormTimer::ticked, &window, updateFollowedLyrics);
    QObject::connect(window.关于按钮, &QPushButton::clicked, &window, settings::showAbout);
    QObject::connect(window.设置按钮, &QPushButton::clicked, &window,
                     [] { LoadForm(FormId::LyricSettings, lyricsForm(), true); });
}

} // namespace

const settings::LyricSettings& settings() {
    return currentSettings;
}

void applySettings(const settings::LyricSettings& settings) {
    currentSettings = settings;
    applyLyricColours(settings.lyricColour, settings.highlightColour);
}

void resetState() {
    currentSettings = {{}, 0, 0};
    resetLyricDisplay();
    resetLyricShifts();
    stopFollowingLyrics();
    resetDocking();
}

player::PlayerListener& playerListener() {
    static PlayerEvents events;
    return events;
}

void registerHandlers() {
    setFormFactory(FormId::Lyrics, [](QWidget* owner) {
        auto* window = new LyricsForm(owner);
        bindLyricsWindow(*window);
        return window;
    });
    bindEvent(FormId::Lyrics, Event::Created, [](const EventArgs&) { lyricsWindowCreated(); });
    registerLyricsWindowHandlers();
    registerLyricSettingsHandlers();
}

} // namespace lyrics
