#pragma once
// The player's side of PlayerListener: only the player's own files call these.

#include "player/player.h"

namespace player {

void announceSongStarted(int index, const Text& path);
void announceState(PlayState state);
void announceSongEnded();
void announceVolumeChanged();
void announceUserSeeked();
void announcePlayModeChanged();
// Back to Stopped without telling anyone (start-up, clean-up).
void resetPlayState();

} // namespace player
