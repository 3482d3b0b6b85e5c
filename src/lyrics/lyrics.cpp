#include "lyrics/lyrics.h"

#include "lyrics/lyric_display.h"
#include "lyrics/lyric_search.h"
#include "lyrics/lyric_settings_window.h"
#include "lyrics/lyrics_window.h"
#include "settings/about.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

// The lyrics folder and colours; until the settings file is read, no folder and black.
LyricSettings currentSettings{{}, 0, 0};

void lyricsWindowCreated() {
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    window->setBackgroundPicture(mainForm().backgroundPicture());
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

// The 10 ms tick finds a new line up to one tick after its time. While the song moves
// and its next line falls due before the following tick, one more update is made the
// moment the line is due, and again each millisecond while the position (which trails
// the song by a millisecond or two) still reads just short of it.
QPointer<FormTimer> nextLineShot; // the lyrics window timer such an update waits on
int lastPosition = -1;

void showLineAt(int position) {
    const int due = updateLyricDisplayAndTimeNext(position);
    const bool moving = position != lastPosition;
    lastPosition = position;
    LyricsForm* window = lyricsForm();
    if (!moving || !window || nextLineShot == window->lyricTimer || due < 0 ||
        due >= window->lyricTimer->interval())
        return;
    nextLineShot = window->lyricTimer;
    QTimer::singleShot(std::max(due, 1), Qt::PreciseTimer, window->lyricTimer, [] {
        nextLineShot = nullptr;
        // A stopped timer means the lyrics are no longer drawn.
        if (LyricsForm* current = lyricsForm(); current && current->lyricTimer->interval() > 0)
            showLineAt(player::positionMs());
    });
}

// The lines follow the position, not the play state: only the song's start and end
// matter here.
class PlayerEvents final : public player::PlayerListener {
    void songStarted(int, const Text&) override { startLyricSearch(); }
    void songEnded() override {
        if (LyricsForm* window = lyricsForm())
            window->lyricTimer->setInterval(0);
    }
};

void dragLyricsWindow() {
    LyricsForm* window = lyricsForm();
    if (window && window->windowHandle())
        window->windowHandle()->startSystemMove();
}

} // namespace

const LyricSettings& lyricSettings() {
    return currentSettings;
}

void applyLyricSettings(const LyricSettings& settings) {
    currentSettings = settings;
    applyLyricColours(settings.lyricColour, settings.highlightColour);
}

void resetLyricsState() {
    currentSettings = {{}, 0, 0};
    resetLyricDisplay();
    resetDocking();
}

player::PlayerListener& lyricsPlayerListener() {
    static PlayerEvents events;
    return events;
}

void registerLyricsHandlers() {
    const auto on = [](FormId form, const Text& control, Event event, void (*action)()) {
        bindEvent(form, control, event, [action](const EventArgs&) { action(); });
    };
    on(FormId::Lyrics, {}, Event::Created, lyricsWindowCreated);
    on(FormId::Lyrics, "标题标签", Event::MousePressed, dragLyricsWindow);
    on(FormId::Lyrics, "关联按钮", Event::Click, linkLyricFile);
    on(FormId::Lyrics, "没有找到", Event::MousePressed, linkLyricFile);
    on(FormId::Lyrics, "时钟1", Event::Tick, [] { showLineAt(player::positionMs()); });
    on(FormId::Lyrics, "关于按钮", Event::Click, showAbout);
    on(FormId::Lyrics, "设置按钮", Event::Click,
       [] { LoadForm(FormId::LyricSettings, lyricsForm(), true); });
    registerLyricsWindowHandlers();
    registerLyricSettingsHandlers();
}
