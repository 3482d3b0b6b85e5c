#pragma once
// The modal lyric settings window: lyrics folder and the two lyric colours.

void registerLyricSettingsHandlers();
