#pragma once
// Where the user switches the virtual microphone: a context menu on the main window's
// volume area (the volume slider and its label), so the form's layout stays as it is.
// The menu holds the user's choices, as start-up read them from the options file, and
// saves them there when they change. The route is opened only when first needed (the
// option on at start, or the menu opened), once the event loop runs, so start-up never
// waits for the sound server.

#include "platform/audio/audio_route.h"
#include "settings/options_file.h"

#include <functional>
#include <memory>

class QMenu;

namespace player {

// The menu's texts (GBK).
inline constexpr const char* kVoiceMicrophoneText = "虚拟麦克风（游戏语音）";
inline constexpr const char* kAlsoToSpeakersText = "同时从扬声器播放";
inline constexpr const char* kNormaliseText = "音量均衡";
inline constexpr const char* kChannelVolumeText = "语音音量";
inline constexpr const char* kOwnMicrophoneText = "我的麦克风也进入";
inline constexpr const char* kOwnMicrophoneVolumeText = "我的麦克风音量";
// Why the own microphone cannot be chosen (over the PulseAudio protocol).
inline constexpr const char* kNoOwnMicrophoneText = "这个声音服务器上不能混入我的麦克风";

// The levels in the channel that the menu offers, for the music and the own microphone,
// in percent.
inline constexpr int kChannelVolumes[] = {10, 25, 50, 75, 100};

// Binds the context menu to the volume area and takes the choices the options file held
// at start-up (`saved`: the microphone's part, and from the voice chat's the evening of the
// loudness, the channel's level and the own microphone with its level); when they say so,
// or `turnOnNow` (the command line) does, turns the microphone on as turnOnVoiceRouteAtStart
// does.
void startVoiceRoute(const settings::Options& saved, bool turnOnNow);
// Turns the microphone on once the event loop runs, for a start that asked for it, and
// saves the choice as the menu would. Nobody may watch a start: what goes wrong is told
// in a note, not in a box that waits for a click.
void turnOnVoiceRouteAtStart();
// Fills `menu` with the items as they stand now: the microphone, the speakers, one
// loudness for every song in the channel, the channel's level (a submenu), the own
// microphone and its level (a submenu) (opens the route if not yet open).
void fillVoiceMenu(QMenu& menu);
// Whether the player's music goes into the virtual microphone now.
bool playsIntoVoiceRoute();
// The player back to the default output and the route destroyed (clean-up, tests).
void closeVoiceRoute();
// How the route is opened (tests install a double; the default asks the machine).
void setVoiceRouteOpener(std::function<std::unique_ptr<audio::AudioRoute>()> opener);

} // namespace player
