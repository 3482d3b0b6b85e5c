#include "lyrics/line_follower.h"

#include "lyrics/lyric_display.h"
#include "lyrics/lyrics_window.h"
#include "player/player.h"

#include <QElapsedTimer>
#include <algorithm>

namespace lyrics {

namespace {

bool following = false;

// The position runs with the clock, but at the moment a line falls due it can read a
// millisecond short of it: the update after that one comes no sooner than this.
constexpr int kShortestWaitMs = 1;
// While the engine cannot tell the position, it is asked again this often.
constexpr int kUnknownPositionWaitMs = 100;
// The position is exact only when asked again within 20 ms: the last stretch before the
// lines change is approached in short steps, so that they change on time rather than
// up to one of the engine's 50 ms position steps late. The fill's steps need no such
// approach: each moves the fill to where the position says.
constexpr int kApproachMs = 45;
constexpr int kApproachStepMs = 15;

// The fill's steps between two changes due on time draw from the position read last, run
// on by the clock, rather than ask the engine at every frame; it is read again at least
// this often, and at every change due on time.
constexpr int kLongestGuessMs = 500;

// The position read last and the clock since then, while the timer waits for a step of
// the fill.
struct LastRead {
    int position = -1;
    QElapsedTimer since;
    bool fillStepNext = false;
};
LastRead lastRead;

// The song's position for an update: read from the player, or on a step of the fill
// shortly after a read, guessed from that read and the clock.
int positionFor(bool fillStep) {
    if (fillStep && lastRead.fillStepNext && lastRead.position >= 0 &&
        lastRead.since.elapsed() < kLongestGuessMs)
        return lastRead.position + static_cast<int>(lastRead.since.elapsed());
    lastRead.position = player::positionMs();
    lastRead.since.start();
    return lastRead.position;
}

// How long to wait for a change due in `due` ms (>= 0).
int waitFor(int due) {
    const int wait = due > kApproachMs ? due - kApproachMs : std::min(due, kApproachStepMs);
    return std::max(wait, kShortestWaitMs);
}

// The desktop lyrics bar's timer while it is shown, which keeps going when the lyrics
// window closes; the lyrics window's otherwise. The other one stands still.
void setLyricTimer(int ms) {
    LyricLinesView* view = lyricLinesView();
    if (LyricsForm* window = lyricsForm())
        window->lyricTimer->setInterval(view ? 0 : ms);
    if (view)
        view->lyricTimer().setInterval(ms);
}

// Draws the lines and sets the timer; `fillStep`: the timer's tick, which may be the next
// step of the fill.
void update(bool fillStep) {
    const int position = positionFor(fillStep);
    bool onTime = true;
    const int due = updateLyricDisplayAndTimeNext(position, &onTime);
    lastRead.fillStepNext = false;
    if (!following || player::playState() != player::PlayState::Playing)
        setLyricTimer(0);
    else if (position < 0)
        setLyricTimer(kUnknownPositionWaitMs);
    else if (due < 0)
        setLyricTimer(0);
    else if (onTime)
        setLyricTimer(waitFor(due));
    else {
        lastRead.fillStepNext = true;
        setLyricTimer(std::max(due, kShortestWaitMs));
    }
}

} // namespace

void followLyrics() {
    following = true;
    update(false);
}

void stopFollowingLyrics() {
    following = false;
    setLyricTimer(0);
}

bool followingLyrics() {
    return following;
}

void updateFollowedLyrics() {
    update(true);
}

void lyricsPlayStateChanged() {
    if (following)
        update(false);
}

} // namespace lyrics
