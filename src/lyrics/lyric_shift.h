#pragma once
// Lyrics timed by ear: while a song plays the user moves the lines of its lyric file
// earlier or later, half a second a key press, and the program remembers that shift for
// the file. The shifts are kept in a file of the program's own ("Tovrik歌词偏移" in the
// data folder, one line per lyric file: milliseconds, a tab, the lyric file's path),
// never in the lyric files themselves, which stay exactly as the user has them.
// User-interface thread only.

#include "lyrics/timeline.h"
#include "text/text.h"

#include <optional>

namespace lyrics {

// One key press moves the lines this far.
inline constexpr int kLyricShiftStepMs = 500;
// The largest shift kept either way.
inline constexpr int kMaxLyricShiftMs = 10 * 60 * 1000;

// Moves the lines of the lyric file shown now `ms` milliseconds earlier (later when
// negative), remembers the new shift for that file and redraws the lines. The new shift,
// or nothing when no timed lyric file follows the song. A shifts file that is there but
// cannot be read is never written over: the shifts then hold for this run.
std::optional<int> shiftLyrics(int ms);
// What the user is told after a shift: "歌词提前0.5秒", "歌词延后1秒", "歌词时间已还原".
Text lyricShiftNote(int shiftMs);

// The shift remembered for the lyric file of `timeline` (0 for none).
int lyricShiftMs(const LyricTimeline& timeline);
// The position at which `timeline`'s lines are drawn while the song is at `position`:
// shifted by the file's shift (below 0 when shifted before the song's start). An
// unknown position (below 0) stays as it is.
int shiftedPosition(const LyricTimeline& timeline, int position);

// The file the shifts are kept in.
Text lyricShiftFilePath();
// Forgets the shifts read (start-up, clean-up, tests); the file is read again when
// next needed.
void resetLyricShifts();

} // namespace lyrics
