#pragma once
// The push-to-talk key in the program: the voice menu's 按键通话… item, where the user
// chooses the key (or none), and the push-to-talk that holds it while the music plays
// into the virtual microphone (player/push_to_talk.h), with the guard process that holds
// it on the X server (platform/input/key_guard.h).

#include "platform/input/key_holder.h"
#include "settings/options_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QWidget;

namespace player {

// The item's text (GBK), and the capture window's texts.
inline constexpr const char* kPushToTalkText = "按键通话…";
inline constexpr const char* kPushToTalkTitle = "按键通话";
inline constexpr const char* kPressTheKeyText =
    "请按下游戏语音的按键通话键（可同时按住Ctrl、Shift、Alt）。\n"
    "音乐播放到虚拟麦克风时，程序会按住这个键。";
inline constexpr const char* kNoKeyText = "不使用";
inline constexpr const char* kCancelText = "取消";

// Said when the key chosen is one the program itself takes from the whole desktop (the
// unattended script's start/stop key, the desktop lyrics' key): holding it would press
// that key for the program at every song.
inline constexpr const char* kProgramsOwnKeyText = "这个键已经是本程序的快捷键，请换一个键";

// Takes the options as start-up read them, and holds the voice chat part's key (if it
// names one) whenever music plays into the virtual microphone. What goes wrong is told in
// a note: nobody may watch a start.
void startPushToTalk(const settings::Options& saved);
// Adds the 按键通话… item to the voice menu.
void addPushToTalkItem(QMenu& menu);
// The key chosen (its setting), none when no key is.
std::optional<std::string> pushToTalkKey();
// Lets the key go and forgets it (tests).
void stopPushToTalk();

// Asks the user for a key in a small modal window over `parent`: the key's setting
// ("F9", "Ctrl+V"), none for 不使用, nothing when the user cancelled.
std::optional<std::optional<std::string>> askPushToTalkKey(QWidget* parent,
                                                           const std::optional<std::string>& now);

// How the key holder is made for a key name (tests install a double; the default starts
// the guard process). nullptr with `why` (GBK) when it cannot be.
using KeyHolderOpener =
    std::function<std::unique_ptr<KeyHolder>(const std::string& key, std::string& why)>;
void setKeyHolderOpener(KeyHolderOpener opener);

} // namespace player
