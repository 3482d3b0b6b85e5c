#pragma once
// The player's side of PlayerListener: only the player's own files call these.

#include "player/player.h"

namespace player {

void announceSongStarted(const SongRef& song);
void announceSongMissing(int index);
void announceState(PlayState state);
void announcePosition(int ms);
void announceJump(int seconds);
void announceSongEnded();
void announceVolumeChanged();
void announcePlayModeChanged();
void announceListChanged(const ListChange& change);
// Back to Stopped without telling anyone (start-up, clean-up).
void resetPlayState();

} // namespace player
