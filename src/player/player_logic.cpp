#include "player/player_logic.h"

namespace player {

Text timeText(int seconds) {
    const auto twoDigits = [](int value) {
        return value < 10 ? "0" + ToText(value) : ToText(value);
    };
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

Text rotateTitle(const Text& title) {
    if (title.empty())
        return title;
    // A whole character moves: one byte, a two-byte GBK or a four-byte GB18030 one.
    const std::size_t lead = CharacterLength(title, 0);
    if (lead == 0)
        return title;
    return title.substr(lead) + title.substr(0, lead);
}

SongEnd songAfterEnd(PlayMode mode, int currentSong, int count,
                     const std::function<int(int, int)>& pickRandom) {
    switch (mode) {
    case PlayMode::SingleLoop:
        if (currentSong >= 1 && currentSong <= count)
            return {currentSong, currentSong};
        return {currentSong, 0};
    case PlayMode::ListLoop:
        if (currentSong >= count)
            currentSong = 0; // after the last song comes the first
        return {currentSong, currentSong + 1};
    case PlayMode::Sequential:
        if (currentSong >= count)
            return {currentSong, 0};
        return {currentSong, currentSong + 1};
    case PlayMode::Random:
        if (count < 1)
            return {currentSong, 0};
        return {currentSong, pickRandom(1, count)};
    case PlayMode::None:
        break;
    }
    return {currentSong, 0};
}

bool isDroppedSong(const Text& text) {
    const Text ending = TextRight(text, 3);
    return ending == "mp3" || ending == "MP3";
}

Array<Text> droppedPaths(const Text& text) {
    if (TextRight(text, 2) != "\r\n")
        return text.empty() ? Array<Text>{} : Array<Text>{text};
    Array<Text> paths;
    for (const Text& path : SplitText(text, "\r\n"))
        if (!path.empty())
            paths.add(path);
    return paths;
}

SongDeletion afterDeletingSong(int deleted, int currentSong) {
    if (deleted < currentSong)
        return {currentSong - 1, false};
    if (deleted == currentSong)
        return {0, true};
    return {currentSong, false};
}

} // namespace player
