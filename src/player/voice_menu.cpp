#include "player/voice_menu.h"

#include "player/media_player.h"
#include "player/player_panel.h"
#include "player/voice_route.h"
#include "settings/options_file.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"
#include "text/files.h"

#include <QMenu>
#include <QTimer>
#include <cstdio>

namespace player {
namespace {

struct VoiceState {
    std::function<std::unique_ptr<audio::AudioRoute>()> opener = [] {
        return audio::openAudioRoute();
    };
    std::unique_ptr<audio::AudioRoute> route;
    std::unique_ptr<VoiceRoute> logic;
};

VoiceState& state() {
    static VoiceState s;
    return s;
}

void storeOptions(const settings::Options& options) {
    if (int error = settings::saveOptions(options); error != 0)
        std::fprintf(stderr, "tovrik: cannot write the options file (error %d)\n", error);
}

// Whether the microphone is being switched on at start-up, where nobody may watch.
bool startingUp = false;

// What the user must know about the microphone: on stderr as well, where a terminal
// keeps it after the message box is closed. At start-up a note, which needs no click.
void tell(const std::string& text) {
    if (startingUp) {
        ShowNote("虚拟麦克风：" + text);
        return;
    }
    std::fprintf(stderr, "tovrik: virtual microphone: %s\n", qPrintable(toQt(text)));
    ShowMessage(text);
}

// The route and its logic, opened on first use. The watcher runs on the route's own
// thread: it posts to this one, where a route closed meanwhile is simply not there.
VoiceRoute& voice() {
    VoiceState& s = state();
    if (!s.logic) {
        s.route = s.opener();
        s.logic = std::make_unique<VoiceRoute>(*s.route, mediaPlayer().mci(), tell);
        s.route->setServerWatcher([](audio::ServerChange change) {
            postToUi([change] {
                if (state().logic)
                    state().logic->serverChanged(change);
            });
        });
    }
    return *s.logic;
}

// The menu's switch: persisted when the user's wish took effect (a refused route is
// not written as wanted, nor is the wish written off: it was never applied).
void switchMicrophone(bool on) {
    settings::Options options = settings::readOptions(settings::optionsFilePath());
    if (on) {
        if (!voice().turnOn(options.alsoToSpeakers))
            return;
    } else {
        voice().turnOff();
    }
    options.virtualMicrophone = on;
    storeOptions(options);
}

void switchSpeakers(bool on) {
    settings::Options options = settings::readOptions(settings::optionsFilePath());
    voice().setAlsoToSpeakers(on);
    options.alsoToSpeakers = on;
    storeOptions(options);
}

void showMenu(QWidget* widget, const QPoint& at) {
    QMenu menu(widget);
    fillVoiceMenu(menu);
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

void startVoiceRoute(bool turnOnNow) {
    player::Panel& f = player::panel();
    bindMenu(f.音量大小);
    bindMenu(f.透明标签1);
    if (!turnOnNow && !settings::readOptions(settings::optionsFilePath()).virtualMicrophone)
        return;
    // After the window is up: the sound server may take a moment to answer.
    QTimer::singleShot(0, f.音量大小, [] {
        startingUp = true;
        switchMicrophone(true);
        startingUp = false;
    });
}

void fillVoiceMenu(QMenu& menu) {
    VoiceRoute& route = voice();
    const settings::Options options = settings::readOptions(settings::optionsFilePath());
    QAction* microphone = menu.addAction(toQt(kVoiceMicrophoneText));
    microphone->setCheckable(true);
    microphone->setChecked(route.playsIntoRoute());
    if (!route.available()) {
        microphone->setText(toQt(route.unavailableReason()));
        microphone->setToolTip(toQt(route.unavailableReason()));
        microphone->setEnabled(false);
    }
    QObject::connect(microphone, &QAction::toggled, [](bool on) { switchMicrophone(on); });
    QAction* speakers = menu.addAction(toQt(kAlsoToSpeakersText));
    speakers->setCheckable(true);
    speakers->setChecked(options.alsoToSpeakers);
    speakers->setEnabled(route.playsIntoRoute());
    QObject::connect(speakers, &QAction::toggled, [](bool on) { switchSpeakers(on); });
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
