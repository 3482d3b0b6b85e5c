#include "player/media_player.h"

#include "platform/mci/mpv_mci.h"

namespace player {

mci::Mci& realMci() {
    static mci::MpvMci mci;
    return mci;
}

MediaPlayer& mediaPlayer() {
    // The layer is made first, so it is destroyed after the player has closed its song.
    static MediaPlayer player(realMci());
    return player;
}

} // namespace player
