#include "lyrics/line_follower.h"

#include "lyrics/lyric_display.h"
#include "lyrics/lyrics_window.h"
#include "player/player.h"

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

} // namespace

void followLyrics() {
    following = true;
    updateFollowedLyrics();
}

void stopFollowingLyrics() {
    following = false;
    setLyricTimer(0);
}

bool followingLyrics() {
    return following;
}

void updateFollowedLyrics() {
    const int position = player::positionMs();
    bool onTime = true;
    const int due = updateLyricDisplayAndTimeNext(position, &onTime);
    if (!following || player::playState() != player::PlayState::Playing)
        setLyricTimer(0);
    else if (position < 0)
        setLyricTimer(kUnknownPositionWaitMs);
    else
        setLyricTimer(due < 0 ? 0 : onTime ? waitFor(due) : std::max(due, kShortestWaitMs));
}

void lyricsPlayStateChanged() {
    if (following)
        updateFollowedLyrics();
}

} // namespace lyrics
