#include "lyrics/lyric_shift.h"

#include "lyrics/line_follower.h"
#include "lyrics/lyric_display.h"
#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "player/player.h"
#include "shell/notes.h"
#include "text/files.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace lyrics {

namespace {

// Shifts by lyric file; read from the file at first use.
struct Shifts {
    bool read = false;
    std::map<Text, int> byFile;
    // The file is there but could not be read: it is never written over, and the shifts
    // made hold for this run only.
    bool unreadable = false;
    bool failureTold = false; // a failed save was told; again only after a save worked
};
Shifts shifts;

void tellFailure(const Text& what, int error) {
    if (!shifts.failureTold)
        ShowNote(what + lyricShiftFilePath() + "：" + ErrorText(error));
    shifts.failureTold = true;
}

// One line per file: milliseconds, a tab, the path (which holds no line break).
void readShifts() {
    shifts.read = true;
    Bytes content;
    int error = 0;
    const ReadError read = ReadFile(lyricShiftFilePath(), content, 0, &error);
    if (read != ReadError::None && read != ReadError::Missing) {
        shifts.unreadable = true;
        tellFailure("歌词偏移无法读取，本次的调整不会保存：", error);
        return;
    }
    for (const Text& line : SplitText(ToText(content), "\n")) {
        const std::size_t tab = line.find('\t');
        if (tab == Text::npos)
            continue;
        Text path = line.substr(tab + 1);
        if (!path.empty() && path.back() == '\r')
            path.pop_back();
        const int ms =
            std::clamp(ToInteger(line.substr(0, tab)), -kMaxLyricShiftMs, kMaxLyricShiftMs);
        if (!path.empty() && ms != 0)
            shifts.byFile[path] = ms;
    }
}

std::map<Text, int>& shiftsByFile() {
    if (!shifts.read)
        readShifts();
    return shifts.byFile;
}

void saveShifts() {
    if (shifts.unreadable)
        return;
    Text content;
    for (const auto& [path, ms] : shiftsByFile())
        content += ToText(ms) + "\t" + path + "\n";
    int error = paths::ensureDirectory(fsPath(DataDirectory()));
    if (!error)
        error = ReplaceFile(lyricShiftFilePath(), {ToBytes(content)});
    if (error)
        tellFailure("歌词偏移无法保存：", error);
    else
        shifts.failureTold = false;
}

// The lines drawn now, at the song's position.
void redraw() {
    if (followingLyrics())
        updateFollowedLyrics();
    else
        updateLyricDisplay(player::positionMs(), true);
}

} // namespace

std::optional<int> shiftLyrics(int ms) {
    const std::shared_ptr<const LyricTimeline> timeline = lyricTimeline();
    const Text& file = timeline->source;
    // A path with a line break cannot be kept as one line of the file: such a lyric file
    // keeps its own timing.
    if (!followingLyrics() || timeline->times.empty() || file.empty() ||
        file.find_first_of("\r\n") != Text::npos)
        return std::nullopt;
    std::map<Text, int>& byFile = shiftsByFile();
    const int before = lyricShiftMs(*timeline);
    const int after = std::clamp(before + ms, -kMaxLyricShiftMs, kMaxLyricShiftMs);
    if (after == 0)
        byFile.erase(file);
    else
        byFile[file] = after;
    if (after != before)
        saveShifts();
    redraw();
    return after;
}

Text lyricShiftNote(int shiftMs) {
    if (shiftMs == 0)
        return "歌词时间已还原";
    const int tenths = std::abs(shiftMs) / 100;
    Text seconds = ToText(tenths / 10);
    if (tenths % 10)
        seconds += "." + ToText(tenths % 10);
    return (shiftMs > 0 ? "歌词提前" : "歌词延后") + seconds + "秒";
}

int lyricShiftMs(const LyricTimeline& timeline) {
    if (timeline.source.empty())
        return 0;
    const std::map<Text, int>& byFile = shiftsByFile();
    const auto found = byFile.find(timeline.source);
    return found == byFile.end() ? 0 : found->second;
}

int shiftedPosition(const LyricTimeline& timeline, int position) {
    if (position < 0)
        return position;
    const long long shifted = static_cast<long long>(position) + lyricShiftMs(timeline);
    // Shifted later, the start of the song lies before the first line.
    return static_cast<int>(std::clamp<long long>(shifted, INT_MIN, INT_MAX));
}

Text lyricShiftFilePath() {
    return DataDirectory() + "/" + "Tovrik歌词偏移";
}

void resetLyricShifts() {
    shifts = {};
}

} // namespace lyrics
