#include "player/voice_menu.h"

#include "player/media_player.h"
#include "player/player.h"
#include "player/player_panel.h"
#include "player/push_to_talk_menu.h"
#include "player/voice_route.h"
#include "settings/options_file.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "text/files.h"

#include <QActionGroup>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

namespace player {
namespace {

struct VoiceState {
    std::function<std::unique_ptr<audio::AudioRoute>()> opener = [] {
        return audio::openAudioRoute();
    };
    std::unique_ptr<audio::AudioRoute> route;
    std::unique_ptr<VoiceRoute> logic;
    // The user's choices, as start-up read them and as changed since.
    settings::VoiceOptions choices;
    bool normalised = true;        // one loudness for every song in the channel
    int channelVolume = 100;       // the music's level in the channel, percent
    bool ownMicrophone = false;    // the user's own microphone mixed into the channel
    int ownMicrophoneVolume = 100; // its level there, percent
    // What the logic said during the call in progress, not yet told.
    std::vector<std::string> said;
};

VoiceState& state() {
    static VoiceState s;
    return s;
}

// How what went wrong reaches the user: a message box at the menu, where the user is;
// a note at a start, where nobody may watch, which needs no click.
enum class Told { InABox, InANote };

// What the user must know about the microphone: on stderr as well, where a terminal
// keeps it after the message box is closed (a note goes there by itself).
void tell(const std::string& text, Told how) {
    if (how == Told::InANote) {
        ShowNote("虚拟麦克风：" + text);
        return;
    }
    std::fprintf(stderr, "tovrik: virtual microphone: %s\n", qPrintable(toQt(text)));
    ShowMessage(text);
}

// The route and its logic, opened on first use. The watcher runs on the route's own
// thread: it posts to this one, where a route closed meanwhile is simply not there.
VoiceRoute& voice();

// The own microphone's level as the route takes it: none while the user has it off.
void applyOwnMicrophone() {
    const VoiceState& s = state();
    s.logic->setOwnMicrophoneVolume(s.ownMicrophone ? s.ownMicrophoneVolume : 0);
}

// Runs `step` on the route's logic, then tells what the logic said meanwhile as `how`
// says. Returns what `step` returned.
bool act(Told how, const std::function<bool(VoiceRoute&)>& step) {
    const bool done = step(voice());
    for (const std::string& text : std::exchange(state().said, {}))
        tell(text, how);
    return done;
}

VoiceRoute& voice() {
    VoiceState& s = state();
    if (!s.logic) {
        s.route = s.opener();
        s.logic = std::make_unique<VoiceRoute>(
            *s.route, mediaPlayer().mci(),
            [](const std::string& text) { state().said.push_back(text); });
        s.logic->setNormalised(s.normalised);
        s.logic->setPlayerVolume(volumePercent());
        s.logic->setChannelVolume(s.channelVolume);
        applyOwnMicrophone();
        s.route->setServerWatcher([](audio::ServerChange change) {
            postToUi([change] {
                if (state().logic)
                    act(Told::InABox, [change](VoiceRoute& route) {
                        route.serverChanged(change);
                        return true;
                    });
            });
        });
    }
    return *s.logic;
}

// A choice that could not be kept still holds for this run; the terminal is told.
void reportUnsaved(int error) {
    if (error != 0)
        std::fprintf(stderr, "tovrik: cannot write the options file (error %d)\n", error);
}

void storeChoices() {
    reportUnsaved(settings::saveOptions(&settings::Options::voice, state().choices));
}

// Keeps one option of the voice chat's part: push-to-talk keeps the others of that part.
template <class T> void keepChatOption(T settings::VoiceChatOptions::*option, T value) {
    reportUnsaved(settings::saveOption(&settings::Options::chat, option, value));
}

// The menu's switch: saved when the user's wish took effect (a refused route is not
// written as wanted, nor is the wish written off: it was never applied).
void switchMicrophone(bool on, Told how) {
    settings::VoiceOptions& choices = state().choices;
    if (on) {
        const bool also = choices.alsoToSpeakers;
        if (!act(how, [also](VoiceRoute& route) { return route.turnOn(also); }))
            return;
    } else {
        voice().turnOff();
    }
    choices.virtualMicrophone = on;
    storeChoices();
}

void switchSpeakers(bool on) {
    act(Told::InABox, [on](VoiceRoute& route) {
        route.setAlsoToSpeakers(on);
        return true;
    });
    state().choices.alsoToSpeakers = on;
    storeChoices();
}

void switchNormalised(bool on) {
    voice().setNormalised(on);
    state().normalised = on;
    keepChatOption(&settings::VoiceChatOptions::normaliseLoudness, on);
}

void chooseChannelVolume(int percent) {
    voice().setChannelVolume(percent);
    state().channelVolume = percent;
    keepChatOption(&settings::VoiceChatOptions::voiceVolume, percent);
}

void switchOwnMicrophone(bool on) {
    state().ownMicrophone = on;
    applyOwnMicrophone();
    keepChatOption(&settings::VoiceChatOptions::ownMicrophone, on);
}

void chooseOwnMicrophoneVolume(int percent) {
    state().ownMicrophoneVolume = percent;
    applyOwnMicrophone();
    keepChatOption(&settings::VoiceChatOptions::ownMicrophoneVolume, percent);
}

// The levels offered, with the one the options file named among them where it is not.
std::vector<int> channelVolumesOffered(int current) {
    std::vector<int> offered(std::begin(kChannelVolumes), std::end(kChannelVolumes));
    if (std::find(offered.begin(), offered.end(), current) == offered.end())
        offered.insert(std::upper_bound(offered.begin(), offered.end(), current), current);
    return offered;
}

// A submenu `title` of the levels offered, `current` checked; `choose` takes the one
// picked.
QMenu* addLevelMenu(QMenu& menu, const char* title, int current, void (*choose)(int)) {
    QMenu* levels = menu.addMenu(toQt(title));
    auto* group = new QActionGroup(levels);
    for (const int percent : channelVolumesOffered(current)) {
        QAction* item = levels->addAction(QStringLiteral("%1%").arg(percent));
        item->setCheckable(true);
        item->setChecked(percent == current);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, [percent, choose] { choose(percent); });
    }
    return levels;
}

// The speakers keep the player's volume while the music goes into the route.
class VolumeListener final : public PlayerListener {
    void volumeChanged() override {
        if (state().logic)
            state().logic->setPlayerVolume(volumePercent());
    }
};

void showMenu(QWidget* widget, const QPoint& at) {
    QMenu menu(widget);
    fillVoiceMenu(menu);
    addPushToTalkItem(menu);
    menu.exec(widget->mapToGlobal(at));
}

// Once per widget, however often start-up runs (tests start it again).
void bindMenu(QWidget* widget) {
    if (widget->contextMenuPolicy() == Qt::CustomContextMenu)
        return;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget](const QPoint& at) { showMenu(widget, at); });
}

} // namespace

void startVoiceRoute(const settings::Options& saved, bool turnOnNow) {
    player::Panel& f = player::panel();
    bindMenu(f.音量大小);
    bindMenu(f.透明标签1);
    static VolumeListener volume;
    subscribe(volume);
    state().choices = saved.voice;
    state().normalised = saved.chat.normaliseLoudness;
    // A level outside 0..200 % counts as the nearest end: far above full scale would clip.
    state().channelVolume = std::clamp(saved.chat.voiceVolume, 0, 200);
    state().ownMicrophone = saved.chat.ownMicrophone;
    state().ownMicrophoneVolume = std::clamp(saved.chat.ownMicrophoneVolume, 0, 200);
    if (state().logic) {
        state().logic->setNormalised(state().normalised);
        state().logic->setChannelVolume(state().channelVolume);
        applyOwnMicrophone();
    }
    if (turnOnNow || saved.voice.virtualMicrophone)
        turnOnVoiceRouteAtStart();
}

void turnOnVoiceRouteAtStart() {
    // After the window is up: the sound server may take a moment to answer.
    QTimer::singleShot(0, player::panel().音量大小, [] { switchMicrophone(true, Told::InANote); });
}

void fillVoiceMenu(QMenu& menu) {
    VoiceRoute& route = voice();
    QAction* microphone = menu.addAction(toQt(kVoiceMicrophoneText));
    microphone->setCheckable(true);
    microphone->setChecked(route.playsIntoRoute());
    if (!route.available()) {
        microphone->setText(toQt(route.unavailableReason()));
        microphone->setToolTip(toQt(route.unavailableReason()));
        microphone->setEnabled(false);
    }
    QObject::connect(microphone, &QAction::toggled,
                     [](bool on) { switchMicrophone(on, Told::InABox); });
    QAction* speakers = menu.addAction(toQt(kAlsoToSpeakersText));
    speakers->setCheckable(true);
    speakers->setChecked(state().choices.alsoToSpeakers);
    speakers->setEnabled(route.playsIntoRoute());
    QObject::connect(speakers, &QAction::toggled, [](bool on) { switchSpeakers(on); });
    QAction* normalised = menu.addAction(toQt(kNormaliseText));
    normalised->setCheckable(true);
    normalised->setChecked(state().normalised);
    QObject::connect(normalised, &QAction::toggled, [](bool on) { switchNormalised(on); });
    addLevelMenu(menu, kChannelVolumeText, state().channelVolume, &chooseChannelVolume);
    QAction* own = menu.addAction(toQt(kOwnMicrophoneText));
    own->setCheckable(true);
    own->setChecked(state().ownMicrophone);
    own->setEnabled(route.mixesOwnMicrophone());
    if (!route.mixesOwnMicrophone())
        own->setToolTip(toQt(kNoOwnMicrophoneText));
    QObject::connect(own, &QAction::toggled, [](bool on) { switchOwnMicrophone(on); });
    addLevelMenu(menu, kOwnMicrophoneVolumeText, state().ownMicrophoneVolume,
                 &chooseOwnMicrophoneVolume)
        ->setEnabled(route.mixesOwnMicrophone() && state().ownMicrophone);
}

bool playsIntoVoiceRoute() {
    return state().logic && state().logic->playsIntoRoute();
}

void closeVoiceRoute() {
    VoiceState& s = state();
    if (s.logic)
        s.logic->turnOff();
    s.logic.reset();
    s.route.reset();
}

void setVoiceRouteOpener(std::function<std::unique_ptr<audio::AudioRoute>()> opener) {
    closeVoiceRoute();
    state().opener = std::move(opener);
}

} // namespace player
