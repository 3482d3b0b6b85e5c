// The push-to-talk key in the program, on the main window with the route double and the
// recording engine: the engine starts a lead after the key goes down, a stop within the
// lead drops the start, nothing is held without a key or without the microphone, and the
// key chosen in the capture window is held and kept in the options file.

#include "platform/audio/fake_audio_route.h"
#include "player/push_to_talk_menu.h"
#include "player/voice_menu.h"
#include "player_fixture.h"
#include "settings/options_file.h"
#include "shell/runtime.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace player {
namespace {

// Writes "key down <name>" / "key up" into the engine's command list, so the order of key
// and engine shows in one place, and when the key went down.
class CommandListKey final : public KeyHolder {
  public:
    CommandListKey(std::vector<std::string>& commands, std::string name)
        : commands_(commands), name_(std::move(name)) {}
    bool press() override {
        commands_.push_back("key down " + name_);
        downAt = tickClock().nowMs();
        return true;
    }
    void release() override { commands_.push_back("key up"); }
    std::int64_t downAt = -1;

  private:
    std::vector<std::string>& commands_;
    std::string name_;
};

class PushToTalkInProgram : public PlayerWindowTest {
  protected:
    void SetUp() override {
        PlayerWindowTest::SetUp();
        setClock(&clock_);
        setVoiceRouteOpener([] { return std::make_unique<audio::FakeAudioRoute>(); });
        setKeyHolderOpener([this](const std::string& name, std::string&) {
            opened_.push_back(name);
            auto key = std::make_unique<CommandListKey>(mci_.commands, name);
            key_ = key.get();
            return key;
        });
        addSongs({"一.mp3", "二.mp3"});
    }
    void TearDown() override {
        stopPushToTalk();
        setKeyHolderOpener(nullptr);
        closeVoiceRoute();
        setClock(nullptr);
        PlayerWindowTest::TearDown();
    }

    void microphone(bool on) {
        closeVoiceRoute();
        startVoiceRoute({{on, false}}, false);
        ASSERT_TRUE(QTest::qWaitFor([on] { return playsIntoVoiceRoute() == on; }, 5000));
        mci_.clear();
    }
    // The options as start-up reads them, with the default stop key F8 and lyrics key F7.
    static settings::Options withKey(std::optional<std::string> key) {
        settings::Options options;
        options.chat.pushToTalkKey = std::move(key);
        return options;
    }
    // The menu's item chosen, and `key` pressed in the capture window.
    static void chooseInMenu(Qt::Key key) {
        QMenu menu;
        addPushToTalkItem(menu);
        ASSERT_EQ(menu.actions().size(), 1);
        QTimer::singleShot(0, [key] {
            if (QWidget* window = QApplication::activeModalWidget())
                QTest::keyClick(window, key);
        });
        menu.actions().at(0)->trigger();
    }
    // The engine's command list from the first line that starts with `start` on.
    std::vector<std::string> from(const std::string& start) const {
        auto found = std::find_if(mci_.commands.begin(), mci_.commands.end(),
                                  [&](const std::string& line) { return line.starts_with(start); });
        return {found, mci_.commands.end()};
    }
    bool has(const std::string& line) const {
        return std::find(mci_.commands.begin(), mci_.commands.end(), line) != mci_.commands.end();
    }

    ManualClock clock_;
    std::vector<std::string> opened_;
    CommandListKey* key_ = nullptr;
};

TEST_F(PushToTalkInProgram, TheEngineStartsALeadAfterTheKeyGoesDown) {
    microphone(true);
    startPushToTalk(withKey("F9"));
    ASSERT_EQ(opened_, std::vector<std::string>{"F9"});

    playSong(1);
    const std::vector<std::string> seen = from("key down");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "key down F9");
    EXPECT_TRUE(seen[1].starts_with("close ")) << "the song opens after the lead";
    EXPECT_TRUE(has("play " + alias()));
    EXPECT_GE(clock_.nowMs() - key_->downAt, 150) << "the engine started within the lead";
    EXPECT_EQ(listener_.heard.back(), "playing");

    // The next song, with the key still down: no second press, no wait.
    const std::int64_t before = clock_.nowMs();
    endOfSong();
    EXPECT_EQ(clock_.nowMs(), before);
    EXPECT_EQ(std::count_if(mci_.commands.begin(), mci_.commands.end(),
                            [](const std::string& l) { return l.starts_with("key "); }),
              1);

    // 暂停: the key comes up once the tail is over.
    stop();
    EXPECT_FALSE(has("key up")) << "released before the tail";
    EXPECT_TRUE(QTest::qWaitFor([this] { return has("key up"); }, 5000));
}

// The user stops (or picks another song) while the key's lead runs: the start that waited
// is dropped, and the key comes up after the tail.
TEST_F(PushToTalkInProgram, AStopWithinTheLeadDropsTheStart) {
    microphone(true);
    startPushToTalk(withKey("F9"));
    QTimer::singleShot(0, [] { stop(); });
    playSong(1);
    EXPECT_FALSE(has("play " + alias()));
    EXPECT_EQ(listener_.heard, std::vector<std::string>{"stopped"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return has("key up"); }, 5000));
}

TEST_F(PushToTalkInProgram, NoKeyIsHeldWithoutAKeyOrWithoutTheMicrophone) {
    struct Case {
        const char* name;
        bool microphone;
        std::optional<std::string> key;
    };
    for (const Case& c :
         {Case{"no key", true, std::nullopt}, Case{"microphone off", false, "F9"}}) {
        SCOPED_TRACE(c.name);
        microphone(c.microphone);
        startPushToTalk(withKey(c.key));
        const std::int64_t before = clock_.nowMs();
        playSong(1);
        stop();
        EXPECT_TRUE(has("play " + alias()));
        EXPECT_EQ(clock_.nowMs(), before) << "waited for a key nobody presses";
        EXPECT_TRUE(from("key ").empty());
        stopPushToTalk();
    }
    EXPECT_EQ(opened_, std::vector<std::string>{"F9"}) << "a holder made for no key";
}

// A song that plays before the key is there (the command line's song starts before the
// microphone is on) has the key at its next position.
TEST_F(PushToTalkInProgram, ASongAlreadyPlayingTakesTheKeyAtItsNextPosition) {
    playSong(1);
    microphone(true);
    startPushToTalk(withKey("F9"));
    EXPECT_TRUE(from("key ").empty());
    followTick();
    EXPECT_EQ(from("key "), std::vector<std::string>{"key down F9"});
}

// The capture window: what a key press, 不使用 and Escape give.
TEST_F(PushToTalkInProgram, TheCaptureWindowNamesTheKeyPressed) {
    using Answer = std::optional<std::optional<std::string>>;
    struct Case {
        const char* name;
        std::function<void(QWidget&)> user;
        Answer expected;
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](QWidget& window) { QTest::keyClick(&window, key, modifiers); };
    };
    const Case cases[] = {
        {"F9", press(Qt::Key_F9), Answer{"F9"}},
        {"Ctrl+V", press(Qt::Key_V, Qt::ControlModifier), Answer{"Ctrl+v"}},
        {"a modifier alone waits for the key",
         [](QWidget& window) {
             QTest::keyClick(&window, Qt::Key_Shift);
             QTest::keyClick(&window, Qt::Key_F10);
         },
         Answer{"F10"}},
        {"Space goes to no button", press(Qt::Key_Space), Answer{"space"}},
        {"不使用",
         [](QWidget& window) {
             for (QPushButton* button : window.findChildren<QPushButton*>())
                 if (button->text() == toQt(kNoKeyText))
                     button->click();
         },
         Answer{std::optional<std::string>{}}},
        {"Escape", press(Qt::Key_Escape), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTimer::singleShot(0, [&c] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window)
                return;
            c.user(*window);
            // A press the window did not take would leave it open: fail, do not hang.
            if (QApplication::activeModalWidget() == window)
                window->close();
        });
        EXPECT_EQ(askPushToTalkKey(nullptr, "F9"), c.expected);
    }
}

// The menu's item: the key chosen is held from now on and kept in the options file.
TEST_F(PushToTalkInProgram, TheKeyChosenInTheMenuIsHeldAndKept) {
    microphone(true);
    startPushToTalk(withKey(std::nullopt));
    {
        QMenu menu;
        addPushToTalkItem(menu);
        EXPECT_EQ(fromQt(menu.actions().at(0)->text()), kPushToTalkText);
    }
    chooseInMenu(Qt::Key_F11);

    EXPECT_EQ(pushToTalkKey(), "F11");
    EXPECT_EQ(opened_, std::vector<std::string>{"F11"});
    EXPECT_EQ(settings::readOptions(folder_ + settings::kOptionsFileName).chat.pushToTalkKey,
              "F11");
    playSong(1);
    EXPECT_EQ(from("key ").front(), "key down F11");
}

// The script's stop key (F8) or the desktop lyrics' key (F7) held for every song would
// start and stop the script, or show and hide the lyrics: refused at the start and in the
// menu.
TEST_F(PushToTalkInProgram, TheProgramsOwnKeysAreNeverHeld) {
    microphone(true);
    startPushToTalk(withKey("f8"));
    EXPECT_TRUE(opened_.empty());
    playSong(1);
    EXPECT_TRUE(from("key ").empty());

    chooseInMenu(Qt::Key_F7);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].content, Text("按键通话：") + kProgramsOwnKeyText);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(pushToTalkKey(), "f8") << "the refused key replaced the one set";
}

} // namespace
} // namespace player
