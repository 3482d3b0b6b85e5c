// The built program heard through a real voice-chat client: run by the voice-chat script,
// beside a Mumble server with a talker whose microphone is the program's virtual
// microphone and a listener whose output is recorded here. What the listener hears is
// measured in two frequency bands: the songs' notes and the notes of the user's own
// microphone (a sink's monitor that is the server's default source).
//
// The sounds are melodies, notes that change four times a second, not steady tones: a
// client's noise suppression takes a steady tone for noise, and one with it on still
// passes a melody.

#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "automation/running_program.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Long enough for a start on a loaded machine: two clients and a server share the cores.
constexpr int kWaitMs = 30000;
// A band at or over this level (dBFS) is heard; under kSilent it is not. The songs reach
// the listener at about -29 dBFS (the player's volume slider starts below full).
constexpr double kHeard = -45;
constexpr double kSilent = -60;
// The server's default source: what the talker uses while the virtual microphone is not
// there, and what the program mixes in as the user's own microphone.
const std::string kOwnSink = "voice_own";
const std::string kListener = "voice_listener.monitor";

// Frequencies (Hz) of a melody's notes, and the band that holds them.
struct Melody {
    double low;
    double high;
    double note(int i) const { return low + i * (high - low) / 2; }
    double bandLow() const { return low * 0.85; }
    double bandHigh() const { return high * 1.15; }
};
constexpr Melody kMusic{440, 660};
// Below the music: its band then holds none of the harmonics the codec leaves of the songs.
constexpr Melody kOwnVoice{200, 300};

// Writes `seconds` of `melody` (its three notes in turn, a quarter second each) with
// peaks at `amplitude` (1 = full scale) to `path`; the extension chooses the container.
// Each note swells from silence and fades back to it: a note that started or stopped
// abruptly would click, and a click spreads over every band.
bool makeMelody(const QString& path, const Melody& melody, double seconds, double amplitude) {
    const QString notes =
        QStringLiteral("%1*sin(PI*mod(t*4,1))*sin(2*PI*t*(%2+%3*mod(floor(t*4),3)))")
            .arg(amplitude)
            .arg(melody.note(0))
            .arg(melody.note(1) - melody.note(0));
    return runCommand({QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"),
                       QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("aevalsrc='%1':s=44100:d=%2").arg(notes).arg(seconds),
                       QStringLiteral("-ac"), QStringLiteral("2"), path});
}

// The level (dBFS) of `melody`'s band in the span of the recording at `path`.
std::optional<double> bandLevel(const std::string& path, const Melody& melody, double start,
                                double length) {
    return sound::bandLevel(path, melody.bandLow(), melody.bandHigh(), start, length);
}

// The integrated loudness (LUFS) of the span of the recording at `path`, by ffmpeg's
// EBU R128 meter (its lines per frame at the verbose level, which is not shown); nothing
// if it could not be measured.
std::optional<double> loudness(const std::string& path, double start, double length) {
    const std::optional<std::string> report =
        sound::runOutput({"ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af",
                          "atrim=start=" + std::to_string(start) +
                              ":duration=" + std::to_string(length) + ",ebur128=framelog=40",
                          "-f", "null", "-"});
    if (!report)
        return std::nullopt;
    const size_t at = report->rfind("I:");
    if (at == std::string::npos)
        return std::nullopt;
    return std::atof(report->c_str() + at + 2);
}

// What the listener heard of each melody, dBFS.
struct Heard {
    double music = -INFINITY;
    double ownVoice = -INFINITY;
};

std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << "the listener heard the music at " << heard.music
               << " dBFS and the own microphone at " << heard.ownVoice << " dBFS";
}

// The push-to-talk key, F9, on the X server: whether the core keyboard has it down, and
// XTest presses of it from here.
class Key {
  public:
    Key()
        : display_(XOpenDisplay(nullptr), XCloseDisplay),
          code_(display_ ? XKeysymToKeycode(display_.get(), XK_F9) : 0) {}
    bool down() const {
        char keys[32] = {};
        XQueryKeymap(display_.get(), keys);
        return (keys[code_ / 8] >> (code_ % 8)) & 1;
    }
    void set(bool down) const {
        XTestFakeKeyEvent(display_.get(), code_, down ? True : False, CurrentTime);
        XFlush(display_.get());
    }

  private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
    KeyCode code_;
};

class VoiceChatTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        songs_ = new QTemporaryDir;
        ASSERT_TRUE(makeMelody(song(), kMusic, 60, 0.5));
        ASSERT_TRUE(makeMelody(shortSong(), kMusic, 8, 0.5));
        ASSERT_TRUE(makeMelody(ownVoice(), kOwnVoice, 120, 0.5));
        // Mastered 12 dB apart: about -18 and -30 LUFS, both below where the chat's own
        // encoder starts to squeeze (the program plays into the channel at full volume).
        ASSERT_TRUE(makeMelody(loudSong(), kMusic, 60, 0.25));
        ASSERT_TRUE(makeMelody(quietSong(), kMusic, 60, 0.25 / 4));
    }
    static void TearDownTestSuite() {
        delete songs_;
        songs_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(std::getenv("VOICE_CHAT_DIR"))
            << "run through the voice-chat script, which starts the chat";
        // The last program's microphone leaves the server a moment after it ended.
        ASSERT_TRUE(waitFor([] { return !sound::hasDevice("sources", "tovrik_mic"); }));
    }
    // A failed test may leave the key down: released, so that one failure stays one.
    void TearDown() override {
        if (key_.down())
            key_.set(false);
    }

    static QString song() { return songs_->filePath(QStringLiteral("melody.mp3")); }
    static QString shortSong() { return songs_->filePath(QStringLiteral("short.mp3")); }
    static QString ownVoice() { return songs_->filePath(QStringLiteral("own.wav")); }
    static QString loudSong() { return songs_->filePath(QStringLiteral("loud.mp3")); }
    static QString quietSong() { return songs_->filePath(QStringLiteral("quiet.mp3")); }
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, kWaitMs);
    }

    // The program started with `song`, the virtual microphone on through its options file
    // with `voiceChat` lines under [VoiceChat].
    static std::unique_ptr<RunningProgram> start(const QString& song, const char* voiceChat) {
        return std::make_unique<RunningProgram>(
            QStringList{song},
            std::map<QString, QByteArray>{
                {QStringLiteral(u"Tovrik选项.ini"),
                 QByteArrayLiteral("[VirtualMicrophone]\nEnabled=true\n\n[VoiceChat]\n") +
                     voiceChat}});
    }
    // The player's stream plays into the microphone's sink.
    static bool playsIntoMicrophone() { return sound::streamsInto("tovrik_music") >= 1; }
    static std::string stateOf(RunningProgram& program) {
        return "the program's output:\n" + program.process().readAllStandardError().toStdString() +
               sound::serverState();
    }

    // Plays the user's own microphone (its melody into the default source) until the
    // result is destroyed.
    static std::unique_ptr<sound::Child> speak() {
        return std::make_unique<sound::Child>(
            std::vector<std::string>{"paplay", "--device=" + kOwnSink, ownVoice().toStdString()});
    }

    // What the listener hears over the next `seconds`, measured from 0.5 s in (the
    // client's jitter buffer and a source that changed under the talker settle by then).
    Heard hear(double seconds = 2) {
        const std::string path = recordings_.filePath(QStringLiteral("heard.wav")).toStdString();
        Heard heard;
        if (!sound::record(kListener, path, seconds)) {
            ADD_FAILURE() << "the listener's output could not be recorded";
            return heard;
        }
        const auto music = bandLevel(path, kMusic, 0.5, seconds - 0.5);
        const auto own = bandLevel(path, kOwnVoice, 0.5, seconds - 0.5);
        if (!music || !own)
            ADD_FAILURE() << "the recording could not be measured";
        heard.music = music.value_or(heard.music);
        heard.ownVoice = own.value_or(heard.ownVoice);
        return heard;
    }

    // Listens in short spans until `melody` is heard; false if it was not within kWaitMs.
    // A client changes its microphone a moment after a source comes or goes.
    bool waitToHear(const Melody& melody) {
        return waitFor([&] {
            const Heard heard = hear(1);
            return (&melody == &kMusic ? heard.music : heard.ownVoice) >= kHeard;
        });
    }

    static QTemporaryDir* songs_;
    QTemporaryDir recordings_;
    Key key_;
};

QTemporaryDir* VoiceChatTest::songs_ = nullptr;

// Each group of tests runs in a chat of its own (see CMakeLists.txt): the name of the
// group chooses it.
using VirtualMicrophone = VoiceChatTest;
using PushToTalk = VoiceChatTest;
using Loudness = VoiceChatTest;
using OwnMicrophone = VoiceChatTest;

// ---- the virtual microphone

TEST_F(VirtualMicrophone, TheListenerHearsTheMusicWithTheVirtualMicrophoneOn) {
    struct Case {
        const char* how;
        QStringList arguments;
        std::map<QString, QByteArray> files;
    };
    const Case cases[] = {
        {"the options file",
         {song()},
         {{QStringLiteral(u"Tovrik选项.ini"), "[VirtualMicrophone]\nEnabled=true\n"}}},
        {"the command line", {QStringLiteral("--virtual-microphone"), song()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RunningProgram program(c.arguments, c.files);
        ASSERT_TRUE(program.ready()) << program.startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(program);
        EXPECT_TRUE(waitToHear(kMusic)) << hear() << "\n" << stateOf(program);
        const Heard heard = hear();
        EXPECT_GE(heard.music, kHeard) << heard;
        ASSERT_TRUE(program.close());
    }
}

TEST_F(VirtualMicrophone, WithTheVirtualMicrophoneOffTheListenerHearsNothingOfTheProgram) {
    RunningProgram program({song()});
    ASSERT_TRUE(program.ready()) << program.startFailure();
    // The music plays, from the speakers only.
    ASSERT_TRUE(waitFor([] { return sound::streamsInto("speakers") >= 1; })) << stateOf(program);
    const Heard heard = hear(3);
    EXPECT_LT(heard.music, kSilent) << heard;
    EXPECT_FALSE(sound::hasDevice("sources", "tovrik_mic"));
    ASSERT_TRUE(program.close());
}

// ---- push-to-talk: the talker transmits only while F9 is down

// The chat itself: without the key the talker sends nothing, with it what its microphone
// has. Without the program that is the user's own microphone, so a key left down after
// the program has gone would be heard.
TEST_F(PushToTalk, TheTalkerTransmitsOnlyWhileTheKeyIsDown) {
    const auto voice = speak();
    ASSERT_FALSE(key_.down());
    Heard heard = hear();
    EXPECT_LT(heard.ownVoice, kSilent) << heard;
    key_.set(true);
    EXPECT_TRUE(waitToHear(kOwnVoice)) << hear();
    key_.set(false);
    heard = hear();
    EXPECT_LT(heard.ownVoice, kSilent) << heard;
}

TEST_F(PushToTalk, TheListenerHearsTheMusicOnlyWhileASongPlays) {
    const auto voice = speak();
    enum class End { Stop, SongsEnd, Kill };
    const struct {
        const char* how;
        End end;
    } cases[] = {{"stopped (MPRIS Stop, as the stop button)", End::Stop},
                 {"the song's end", End::SongsEnd},
                 {"kill -9", End::Kill}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto program =
            start(c.end == End::SongsEnd ? shortSong() : song(), "PushToTalkKey=F9\n");
        ASSERT_TRUE(program->ready()) << program->startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(*program);
        ASSERT_TRUE(waitFor([&] { return key_.down(); })) << stateOf(*program);
        EXPECT_TRUE(waitToHear(kMusic)) << hear() << "\n" << stateOf(*program);
        if (c.end == End::Stop) {
            ASSERT_TRUE(sound::runOutput({"playerctl", "--player=tovrik", "stop"}));
        } else if (c.end == End::Kill) {
            ::kill(static_cast<pid_t>(program->process().processId()), SIGKILL);
        }
        // The key goes up once the music has stopped, also when nothing of the program is
        // left to release it.
        EXPECT_TRUE(waitFor([&] { return !key_.down(); })) << stateOf(*program);
        const Heard heard = hear();
        EXPECT_LT(heard.music, kSilent) << heard;
        EXPECT_LT(heard.ownVoice, kSilent) << heard;
        if (c.end != End::Kill) {
            ASSERT_TRUE(program->close());
        }
    }
}

// ---- the user's own microphone beside the music

// The music at full level spills into the voice's band (the songs' and the chat's codec
// noise): 38-42 dB under the music there, where the voice itself arrives about as loud as
// the music. A voice band this far under the music holds none of the voice.
constexpr double kSpillBelowMusic = 20;

TEST_F(OwnMicrophone, TheListenerHearsTheOwnMicrophoneBesideTheMusicOnlyWithTheOptionOn) {
    const auto voice = speak();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "mixed in" : "left out");
        const auto program = start(song(), on ? "OwnMicrophone=true\n" : "OwnMicrophone=false\n");
        ASSERT_TRUE(program->ready()) << program->startFailure();
        ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(*program);
        ASSERT_TRUE(waitToHear(kMusic)) << hear() << "\n" << stateOf(*program);
        if (on) {
            EXPECT_TRUE(waitToHear(kOwnVoice)) << hear() << "\n" << stateOf(*program);
        }
        const Heard heard = hear();
        EXPECT_GE(heard.music, kHeard) << heard;
        if (on) {
            EXPECT_GE(heard.ownVoice, kHeard) << heard;
        } else {
            EXPECT_LT(heard.ownVoice, heard.music - kSpillBelowMusic) << heard;
        }
        // The speakers play the music alone: the user never hears their own voice back.
        const std::string path = recordings_.filePath(QStringLiteral("speakers.wav")).toStdString();
        ASSERT_TRUE(sound::record("speakers.monitor", path, 2));
        const Heard speakers{bandLevel(path, kMusic, 0.5, 1.5).value_or(-INFINITY),
                             bandLevel(path, kOwnVoice, 0.5, 1.5).value_or(-INFINITY)};
        EXPECT_GE(speakers.music, kHeard) << "at the speakers: " << speakers;
        EXPECT_LT(speakers.ownVoice, speakers.music - kSpillBelowMusic)
            << "at the speakers: " << speakers;
        ASSERT_TRUE(program->close());
    }
}

// ---- one loudness for every song in the channel

TEST_F(Loudness, SongsMastered12DecibelsApartArriveWithin2LoudnessUnits) {
    // Without the normaliser the chat keeps the difference: the closeness with it is the
    // program's doing.
    const struct {
        bool normalised;
        double least, most; // the difference heard (LU), loud song minus quiet one
    } cases[] = {{true, -2, 2}, {false, 9, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalised ? "normalised" : "as mastered");
        double heard[2] = {};
        for (int i = 0; i < 2; ++i) {
            const auto program =
                start(i == 0 ? loudSong() : quietSong(),
                      c.normalised ? "NormaliseLoudness=true\n" : "NormaliseLoudness=false\n");
            ASSERT_TRUE(program->ready()) << program->startFailure();
            ASSERT_TRUE(waitFor(playsIntoMicrophone)) << stateOf(*program);
            // Silence on both sides would look alike.
            ASSERT_TRUE(waitToHear(kMusic)) << hear() << "\n" << stateOf(*program);
            const std::string path =
                recordings_.filePath(QStringLiteral("loudness.wav")).toStdString();
            ASSERT_TRUE(sound::record(kListener, path, 5));
            // From 2 s in: a normaliser that follows the song has settled by then.
            const std::optional<double> lufs = loudness(path, 2, 3);
            ASSERT_TRUE(lufs);
            heard[i] = *lufs;
            ASSERT_TRUE(program->close());
        }
        const double difference = heard[0] - heard[1];
        EXPECT_GE(difference, c.least) << heard[0] << " and " << heard[1] << " LUFS";
        EXPECT_LE(difference, c.most) << heard[0] << " and " << heard[1] << " LUFS";
    }
}

} // namespace
