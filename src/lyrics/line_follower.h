#pragma once
// Keeps the lyric lines in step with the song without polling. Each update reads the
// player's position (a step of a karaoke line's fill soon after a read runs that read on by
// the clock instead), draws the lines and sets the lyrics window's timer to the moment
// what they show next falls due: the next line, the next word of a karaoke line or the
// next step of its fill. While the song stands (stopped, ended) or no lyrics are drawn,
// the timer is off and nothing wakes up. User-interface thread only.

namespace lyrics {

// The lines are drawn and follow the song from now on (a search found lyrics).
void followLyrics();
// The lines are no longer drawn (a search started or found nothing, the song ended,
// start-up and clean-up): no update until followLyrics.
void stopFollowingLyrics();
bool followingLyrics();
// Draws the lines at the player's position and sets the timer for the next update: the
// lyric timer's tick.
void updateFollowedLyrics();
// The song started, stopped or jumped: an update now if the lines follow the song.
void lyricsPlayStateChanged();

} // namespace lyrics
