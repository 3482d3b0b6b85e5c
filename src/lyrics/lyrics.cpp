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

// The window's controls call their handlers directly; each new window is bound afresh.
void bindLyricsWindow(LyricsForm& window) {
    QObject::connect(window.标题标签, &TransparentLabel::pressed, &window, dragLyricsWindow);
    QObject::connect(window.关联按钮, &QPushButton::clicked, &window, linkLyricFile);
    QObject::connect(window.没有找到, &TransparentLabel::pressed, &window, linkLyricFile);
    QObject::connect(window.lyricTimer, &FormTimer::ticked, &window,
                     [] { showLineAt(player::positionMs()); });
    QObject::connect(window.关于按钮, &QPushButton::clicked, &window, showAbout);
    QObject::connect(window.设置按钮, &QPushButton::clicked, &window,
                     [] { LoadForm(FormId::LyricSettings, lyricsForm(), true); });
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
    setFormFactory(FormId::Lyrics, [](QWidget* owner) {
        auto* window = new LyricsForm(owner);
        bindLyricsWindow(*window);
        return window;
    });
    bindEvent(FormId::Lyrics, {}, Event::Created, [](const EventArgs&) { lyricsWindowCreated(); });
    registerLyricsWindowHandlers();
    registerLyricSettingsHandlers();
}
