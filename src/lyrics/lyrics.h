#pragma once
// The lyrics subsystem's entry points for start-up and the player.

#include "lyrics/timeline.h"
#include "player/player.h"
#include "settings/settings_file.h"

namespace lyrics {

// Binds the handlers of the lyrics window and the lyric settings window, the lyrics
// window's about button, and the main window's events that carry the lyrics window.
void registerHandlers();

// The lyrics window's ear on the player: a song start sets off the lyric search, a song
// end stops the lyric timer. Start-up subscribes it.
player::PlayerListener& playerListener();

// The lyrics folder and the two colours, as the lyrics window uses them.
const settings::LyricSettings& settings();
// Stores them and recolours the open window's lines.
void applySettings(const settings::LyricSettings& settings);
// Back to no settings, no labels, not docked (start-up, clean-up, tests).
void resetState();

} // namespace lyrics
