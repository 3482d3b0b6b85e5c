#include "player/push_to_talk_menu.h"

#include "platform/input/hotkey.h"
#include "platform/input/key_guard.h"
#include "player/core.h"
#include "player/push_to_talk.h"
#include "player/voice_menu.h"
#include "shell/dialogs.h"
#include "shell/notes.h"
#include "shell/qt_text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace player {
namespace {

std::string whyNoGuard(KeyGuardStart failure, const std::string& key) {
    switch (failure) {
    case KeyGuardStart::NotFound:
        return "找不到tovrik-key-guard，不会按住按键";
    case KeyGuardStart::UnknownKey:
        return "键盘上没有这个键：" + key;
    case KeyGuardStart::NoDisplay:
        return "没有可用的X显示（XTest），不会按住按键";
    case KeyGuardStart::NotStarted:
    case KeyGuardStart::Ready:
        break;
    }
    return "无法启动tovrik-key-guard，不会按住按键";
}

std::unique_ptr<KeyHolder> startGuard(const std::string& key, std::string& why) {
    KeyGuardStart failure = KeyGuardStart::Ready;
    std::unique_ptr<KeyHolder> holder = GuardedKey::start(key, failure);
    if (!holder)
        why = whyNoGuard(failure, key);
    return holder;
}

class QtReleaseTimer final : public ReleaseTimer {
  public:
    explicit QtReleaseTimer(std::function<void()> due) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(due));
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }

  private:
    QTimer timer_;
};

// What holds the key while a key is chosen: the holder, the tail's timer and the logic
// that listens to the player, made and taken apart together.
struct Holding {
    std::unique_ptr<KeyHolder> key;
    std::unique_ptr<QtReleaseTimer> timer;
    std::unique_ptr<PushToTalk> logic;
};

struct PushToTalkState {
    KeyHolderOpener opener = startGuard;
    settings::VoiceChatOptions chat; // as read at start-up and chosen since
    // The keys the program grabs for itself, as start-up read them.
    std::vector<std::string> programKeys;
    Holding holding;
};

PushToTalkState& state() {
    static PushToTalkState s;
    return s;
}

void letGo() {
    Holding& h = state().holding;
    if (h.logic) {
        setStartGate(nullptr);
        unsubscribe(*h.logic);
    }
    h.logic.reset(); // lets the key go
    h.timer.reset();
    h.key.reset();
}

bool programsOwnKey(const std::string& name) {
    const std::optional<HotkeyKey> key = parseHotkey(name);
    const std::vector<std::string>& own = state().programKeys;
    return key && std::any_of(own.begin(), own.end(), [&](const std::string& grabbed) {
               return parseHotkey(grabbed) == key;
           });
}

// Holds the chosen key from now on; false, with `why`, when it cannot be held.
bool holdChosenKey(std::string& why) {
    letGo();
    PushToTalkState& s = state();
    if (!s.chat.pushToTalkKey)
        return true;
    if (programsOwnKey(*s.chat.pushToTalkKey)) {
        why = kProgramsOwnKeyText;
        return false;
    }
    Holding& h = s.holding;
    h.key = s.opener(*s.chat.pushToTalkKey, why);
    if (!h.key)
        return false;
    h.timer = std::make_unique<QtReleaseTimer>([] {
        if (state().holding.logic)
            state().holding.logic->releaseDue();
    });
    h.logic = std::make_unique<PushToTalk>(
        *h.key, *h.timer, playsIntoVoiceRoute,
        PushToTalk::Timing{s.chat.pushToTalkLeadMs, s.chat.pushToTalkTailMs});
    subscribe(*h.logic);
    setStartGate(h.logic.get());
    // A song that already plays (the command line's, or one playing while the key is
    // chosen) takes the key at its next position, once the microphone is on.
    if (playState() == PlayState::Playing)
        h.logic->stateChanged(PlayState::Playing);
    return true;
}

void choose(QWidget* parent) {
    PushToTalkState& s = state();
    const std::optional<std::optional<std::string>> chosen =
        askPushToTalkKey(parent, s.chat.pushToTalkKey);
    if (!chosen)
        return;
    if (*chosen && programsOwnKey(**chosen)) {
        ShowMessage(Text("按键通话：") + kProgramsOwnKeyText);
        return;
    }
    s.chat.pushToTalkKey = *chosen;
    if (std::string why; !holdChosenKey(why))
        ShowMessage("按键通话：" + why);
    if (int error =
            settings::saveOption(&settings::Options::chat,
                                 &settings::VoiceChatOptions::pushToTalkKey, s.chat.pushToTalkKey);
        error != 0)
        std::fprintf(stderr, "tovrik: cannot write the options file (error %d)\n", error);
}

// Keys the settings name by their X names, for a window system that does not tell the
// keysym itself.
constexpr std::pair<int, const char*> kNamedKeys[] = {{Qt::Key_Space, "space"},
                                                      {Qt::Key_Insert, "Insert"},
                                                      {Qt::Key_Delete, "Delete"},
                                                      {Qt::Key_Home, "Home"},
                                                      {Qt::Key_End, "End"},
                                                      {Qt::Key_PageUp, "Prior"},
                                                      {Qt::Key_PageDown, "Next"},
                                                      {Qt::Key_Pause, "Pause"},
                                                      {Qt::Key_ScrollLock, "Scroll_Lock"},
                                                      {Qt::Key_CapsLock, "Caps_Lock"},
                                                      {Qt::Key_Menu, "Menu"},
                                                      {Qt::Key_Tab, "Tab"}};

// The setting a key press names ("Ctrl+F9"), none for a modifier alone or a key that has
// no name in the settings.
std::optional<std::string> keyNameOf(const QKeyEvent& event) {
    const int key = event.key();
    std::string name;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        name = "F" + std::to_string(key - Qt::Key_F1 + 1);
    else if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        name = std::string(1, static_cast<char>(key));
    else if (event.nativeVirtualKey() != 0) // the keysym, on X11
        name = hotkeyName({event.nativeVirtualKey(), 0});
    for (const auto& [named, xName] : kNamedKeys)
        if (name.empty() && key == named)
            name = xName;
    const std::pair<Qt::KeyboardModifier, const char*> modifiers[] = {
        {Qt::ControlModifier, "Ctrl+"},
        {Qt::ShiftModifier, "Shift+"},
        {Qt::AltModifier, "Alt+"},
        {Qt::MetaModifier, "Super+"}};
    std::string held;
    for (const auto& [modifier, prefix] : modifiers)
        if (event.modifiers() & modifier)
            held += prefix;
    const std::optional<HotkeyKey> parsed = parseHotkey(held + name);
    if (name.empty() || !parsed)
        return std::nullopt;
    return hotkeyName(*parsed);
}

class KeyCaptureDialog final : public QDialog {
  public:
    KeyCaptureDialog(QWidget* parent, const std::optional<std::string>& now) : QDialog(parent) {
        setWindowTitle(toQt(kPushToTalkTitle));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(toQt(kPressTheKeyText), this));
        layout->addWidget(new QLabel(toQt(Text("现在：") + (now ? *now : Text(kNoKeyText))), this));
        auto* buttons = new QHBoxLayout;
        layout->addLayout(buttons);
        for (const char* text : {kNoKeyText, kCancelText}) {
            auto* button = new QPushButton(toQt(text), this);
            // The keys go to the window, never to a button (Space would click it).
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            buttons->addWidget(button);
            const bool none = text == kNoKeyText;
            connect(button, &QPushButton::clicked, this, [this, none] {
                if (none) {
                    chosen_ = std::optional<std::string>();
                    accept();
                } else {
                    reject();
                }
            });
        }
    }
    std::optional<std::optional<std::string>> chosen() const { return chosen_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            reject();
            return;
        }
        if (const std::optional<std::string> name = keyNameOf(*event)) {
            chosen_ = name;
            accept();
        }
    }

  private:
    std::optional<std::optional<std::string>> chosen_;
};

} // namespace

void startPushToTalk(const settings::Options& saved) {
    state().chat = saved.chat;
    state().programKeys = {saved.automation.stopKey, saved.desktopLyrics.key};
    if (std::string why; !holdChosenKey(why))
        ShowNote("按键通话：" + why);
}

void addPushToTalkItem(QMenu& menu) {
    const std::optional<std::string>& key = state().chat.pushToTalkKey;
    QAction* item = menu.addAction(toQt(key ? "按键通话（" + *key + "）…" : Text(kPushToTalkText)));
    QWidget* parent = menu.parentWidget();
    QObject::connect(item, &QAction::triggered, [parent] { choose(parent); });
}

std::optional<std::string> pushToTalkKey() {
    return state().chat.pushToTalkKey;
}

void stopPushToTalk() {
    letGo();
    state().chat = {};
    state().programKeys.clear();
}

std::optional<std::optional<std::string>> askPushToTalkKey(QWidget* parent,
                                                           const std::optional<std::string>& now) {
    KeyCaptureDialog dialog(parent, now);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

void setKeyHolderOpener(KeyHolderOpener opener) {
    letGo();
    state().opener = opener ? std::move(opener) : KeyHolderOpener(startGuard);
}

} // namespace player
