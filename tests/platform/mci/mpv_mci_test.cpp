// The libmpv media layer on real, generated songs, played to the null audio output.

#include "platform/codepage/codepage.h"
#include "platform/mci/end_log.h"
#include "platform/mci/mpv_mci.h"
#include "platform/mci/mpv_test_options.h"
#include "platform/mci/tone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Polls until the condition holds; false after a generous bound.
template <class Condition> bool waitFor(Condition condition, int timeoutMs = 15000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Milliseconds since `start`: a played song can be no further on than that from where
// it was started, however slowly the machine runs.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class MpvMciTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(makeTone(file("tone.mp3"), 3));
        ASSERT_TRUE(
            makeTone(file("tone.wav"), 3, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
        ASSERT_TRUE(makeTone(file("short.mp3"), 1));
        // Long enough that a slow machine does not reach its end between the steps of a test.
        ASSERT_TRUE(
            makeTone(file("long.wav"), 10, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
        hasWma_ = makeTone(file("tone.wma"), 1, {QStringLiteral("-c:a"), QStringLiteral("wmav2")});
        ASSERT_TRUE(makePaddedTone(file("padded.mp3")));
        QFile text(file("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a song\r\n");
        text.close();
        QDir(dir_->path()).mkdir(QStringLiteral("folder.mp3"));
    }
    static void TearDownTestSuite() { delete dir_; }

    static QString file(const char* name) {
        return dir_->path() + QLatin1Char('/') + QLatin1String(name);
    }
    // The element as the player passes it: in the local code page.
    static std::string element(const char* name) {
        return codepage::utf8ToLocal(file(name).toUtf8().toStdString());
    }

    int send(const std::string& command) { return mci_.sendString(command); }
    long long query(const std::string& command) {
        std::string reply;
        EXPECT_EQ(mci_.sendString(command, &reply, 255), mci::kOk) << command;
        return std::atoll(reply.c_str());
    }
    long long position() { return query("status s position"); }
    long long length() { return query("status s length"); }

    static QTemporaryDir* dir_;
    static bool hasWma_;
    EndLog ends_; // outlives the layer, whose threads may tell it until they end
    mci::MpvMci mci_{mpvTestOptions()};
};

QTemporaryDir* MpvMciTest::dir_ = nullptr;
bool MpvMciTest::hasWma_ = false;

TEST_F(MpvMciTest, OpensSongsAndRefusesWhatCannotBePlayed) {
    struct Case {
        const char* name;
        const char* type;
        int result;
    };
    const Case cases[] = {
        {"tone.mp3", "MPEGvideo", mci::kOk},
        {"tone.wav", "waveaudio", mci::kOk},
        {"tone.wma", "MPEGvideo2", mci::kOk},
        {"tone.wav", "mpegvideo", mci::kOk},
        {"notes.txt", "MPEGvideo", mci::kInvalidFile},
        {"missing.mp3", "MPEGvideo", mci::kFileNotFound},
        {"folder.mp3", "MPEGvideo", mci::kFileNotFound},
        {"tone.mp3", "gramophone", mci::kInvalidDeviceName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::strcmp(c.name, "tone.wma") == 0 && !hasWma_)
            continue;
        EXPECT_EQ(mci_.open(c.type, element(c.name), "s"), c.result);
        const int expectedStatus = c.result == mci::kOk ? mci::kOk : mci::kInvalidDeviceName;
        std::string reply;
        EXPECT_EQ(mci_.sendString("status s position", &reply, 255), expectedStatus);
        if (c.result == mci::kOk) {
            EXPECT_EQ(reply, "0");
        }
        send("close s");
    }
}

TEST_F(MpvMciTest, OpensAChineseFileNameWithSpaces) {
    const QString name = dir_->path() + QString::fromUtf16(u"/歌曲 一.mp3");
    ASSERT_TRUE(QFile::copy(file("short.mp3"), name));
    EXPECT_EQ(mci_.open("MPEGvideo", codepage::utf8ToLocal(name.toUtf8().toStdString()), "s"),
              mci::kOk);
}

TEST_F(MpvMciTest, ReportsTheLengthInMilliseconds) {
    ASSERT_EQ(mci_.open("waveaudio", element("tone.wav"), "s"), mci::kOk);
    EXPECT_EQ(send("set s time format milliseconds"), mci::kOk);
    EXPECT_EQ(length(), 3000);
    ASSERT_EQ(send("close s"), mci::kOk);
    ASSERT_EQ(mci_.open("MPEGvideo", element("tone.mp3"), "s"), mci::kOk);
    EXPECT_GE(length(), 3000);
    EXPECT_LT(length(), 3100); // the encoder's padding, no more
}

TEST_F(MpvMciTest, PlayingMovesThePositionOnWithTheClock) {
    ASSERT_EQ(mci_.open("waveaudio", element("tone.wav"), "s"), mci::kOk);
    const auto started = Clock::now();
    ASSERT_EQ(send("play s"), mci::kOk);
    long long last = 0;
    bool forwards = true;
    ASSERT_TRUE(waitFor([&] {
        const long long now = position();
        forwards = forwards && now >= last;
        last = now;
        return now >= 1000;
    }));
    EXPECT_TRUE(forwards) << "the position ran backwards";
    // Under load playback may lag the clock, but it never runs ahead of it.
    EXPECT_LE(last, msSince(started));
}

TEST_F(MpvMciTest, StopHoldsAndSeekToStartRewinds) {
    ASSERT_EQ(mci_.open("MPEGvideo", element("tone.mp3"), "s"), mci::kOk);
    ASSERT_EQ(send("play s"), mci::kOk);
    ASSERT_TRUE(waitFor([&] { return position() >= 500; }));
    ASSERT_EQ(send("stop s"), mci::kOk);
    const long long stopped = position();
    EXPECT_GE(stopped, 500);
    EXPECT_EQ(send("seek s to start"), mci::kOk);
    EXPECT_EQ(position(), 0);
    const auto played = Clock::now();
    ASSERT_EQ(send("play s"), mci::kOk);
    const long long rewound = position(); // read before the time it is held against
    EXPECT_LE(rewound, msSince(played)) << "play after a rewind starts from the beginning";
    EXPECT_TRUE(waitFor([&] { return position() >= 200; }));
}

TEST_F(MpvMciTest, PlaysFromAPosition) {
    ASSERT_EQ(mci_.open("waveaudio", element("tone.wav"), "s"), mci::kOk);
    const auto played = Clock::now();
    ASSERT_EQ(send("play s from 2000"), mci::kOk);
    const long long first = position();
    EXPECT_GE(first, 2000);
    EXPECT_LE(first, 2000 + msSince(played));
    EXPECT_TRUE(waitFor([&] { return position() >= 2300; }));
    EXPECT_EQ(send("play s from 3001"), mci::kOutOfRange);
}

TEST_F(MpvMciTest, TheEndOfTheFileStandsUntilPlayedFromAPosition) {
    ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "s"), mci::kOk);
    const long long end = length();
    ASSERT_EQ(send("play s"), mci::kOk);
    ASSERT_TRUE(waitFor([&] { return position() == end; }));
    EXPECT_EQ(send("play s"), mci::kOk);
    EXPECT_EQ(position(), end) << "playing on from the end ends at once";
    const auto played = Clock::now();
    ASSERT_EQ(send("play s from 0"), mci::kOk);
    const long long restarted = position(); // read before the time it is held against
    EXPECT_LE(restarted, msSince(played));
    EXPECT_TRUE(waitFor([&] { return position() == end; }));
    ASSERT_EQ(send("stop s"), mci::kOk);
    ASSERT_EQ(send("seek s to start"), mci::kOk);
    EXPECT_EQ(position(), 0);
}

// The audio in padded.mp3 and short.mp3: no play of them can end sooner.
constexpr long long kShortAudioMs = 1000;

TEST_F(MpvMciTest, TellsTheEndOnceWhenTheAudioRunsOutBeforeTheClaimedLength) {
    mci_.setEndHandler(ends_.handler());
    ASSERT_EQ(mci_.open("MPEGvideo", element("padded.mp3"), "Song"), mci::kOk);
    // Longer than the wait for the end: a song told ended within it ended by its audio.
    const long long claimed = query("status song length");
    ASSERT_GT(claimed, 20000);
    const auto played = Clock::now();
    ASSERT_EQ(send("play song"), mci::kOk);
    ASSERT_TRUE(ends_.waitForEnds(1));
    EXPECT_GE(ends_.msTo(0, played), kShortAudioMs);
    // Changing the sound while the song stands at its end makes libmpv report its state
    // again; that is no new play.
    EXPECT_EQ(send("setaudio song left volume to 500"), mci::kOk);
    EXPECT_EQ(mci_.setAudioDevice(""), mci::kOk);
    // A second song played to its end afterwards: a second telling of the first end
    // would have come by then.
    ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "other"), mci::kOk);
    ASSERT_EQ(send("play other"), mci::kOk);
    ASSERT_TRUE(ends_.waitForEnds(2));
    EXPECT_EQ(ends_.aliases(), (std::vector<std::string>{"Song", "other"}));
}

TEST_F(MpvMciTest, ASongStoppedOrClosedBeforeItsEndIsNotTold) {
    mci_.setEndHandler(ends_.handler());
    const char* const commands[] = {"stop s", "seek s to start", "close s"};
    std::size_t told = 0;
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "s"), mci::kOk);
        ASSERT_EQ(send("play s"), mci::kOk);
        ASSERT_TRUE(waitFor([&] { return position() >= 300; }));
        ASSERT_EQ(send(command), mci::kOk);
        // The other song plays for longer than this one had left.
        ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "other"), mci::kOk);
        ASSERT_EQ(send("play other"), mci::kOk);
        ASSERT_TRUE(ends_.waitForEnds(++told));
        send("close other");
        send("close s");
    }
    EXPECT_EQ(ends_.aliases(), std::vector<std::string>(told, "other"));
}

TEST_F(MpvMciTest, EachPlayThatReachesTheEndIsToldAgain) {
    mci_.setEndHandler(ends_.handler());
    ASSERT_EQ(mci_.open("MPEGvideo", element("padded.mp3"), "s"), mci::kOk);
    ASSERT_EQ(send("play s"), mci::kOk);
    ASSERT_TRUE(ends_.waitForEnds(1));
    struct Case {
        const char* before; // sent at the end, before the play
        const char* play;
        bool fromStart; // the whole audio plays again
    };
    const Case cases[] = {
        {nullptr, "play s", false}, // standing at the end: ends at once
        {nullptr, "play s from 0", true},
        {"seek s to start", "play s", true},
        {"stop s", "play s", false},
        // Past the audio, within the length the file claims.
        {nullptr, "play s from 5000", false},
    };
    std::size_t told = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        if (c.before != nullptr) {
            ASSERT_EQ(send(c.before), mci::kOk);
        }
        const auto played = Clock::now();
        ASSERT_EQ(send(c.play), mci::kOk);
        ASSERT_TRUE(ends_.waitForEnds(++told));
        if (c.fromStart) {
            EXPECT_GE(ends_.msTo(told - 1, played), kShortAudioMs);
        }
    }
    EXPECT_EQ(ends_.aliases(), std::vector<std::string>(told, "s"));
}

TEST_F(MpvMciTest, CloseEndsTheAliasAndAnOpenAliasIsNotOpenedTwice) {
    ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "Song"), mci::kOk);
    EXPECT_EQ(mci_.open("MPEGvideo", element("tone.mp3"), "song"), mci::kDuplicateAlias);
    EXPECT_EQ(mci_.sendString("status SONG position"), mci::kOk) << "aliases ignore case";
    EXPECT_EQ(send("close song"), mci::kOk);
    for (const char* command : {"close song", "play song", "status song position",
                                "status song length", "setaudio song left volume to 5"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(send(command), mci::kInvalidDeviceName);
    }
    EXPECT_EQ(mci_.open("MPEGvideo", element("tone.mp3"), "song"), mci::kOk);
}

TEST_F(MpvMciTest, SwitchingTheOutputDuringASongKeepsThePositionGoing) {
    ASSERT_EQ(mci_.open("waveaudio", element("long.wav"), "s"), mci::kOk);
    ASSERT_EQ(send("play s"), mci::kOk);
    ASSERT_TRUE(waitFor([&] { return position() >= 300; }));
    // The null output lists no named outputs: the default one is reopened live.
    ASSERT_EQ(mci_.setAudioDevice(""), mci::kOk);
    const long long switched = position();
    EXPECT_GE(switched, 300) << "the song did not start over";
    EXPECT_TRUE(waitFor([&] { return position() >= switched + 500; }))
        << "stood at " << position() << " of " << length() << " ms";
    // An output libmpv does not list is refused, and the song plays on.
    EXPECT_EQ(mci_.setAudioDevice("pipewire/no_such_output"), mci::kInvalidDeviceName);
    const long long refused = position();
    EXPECT_TRUE(waitFor([&] { return position() >= refused + 300; }))
        << "stood at " << position() << " of " << length() << " ms";
}

TEST_F(MpvMciTest, AnOutputChosenBeforeTheFirstSongIsTriedWhenItOpens) {
    // Not checked until libmpv runs; a missing one leaves the new song on the default.
    EXPECT_EQ(mci_.setAudioDevice("pulse/no_such_output"), mci::kOk);
    ASSERT_EQ(mci_.open("MPEGvideo", element("short.mp3"), "s"), mci::kOk);
    ASSERT_EQ(send("play s"), mci::kOk);
    EXPECT_TRUE(waitFor([&] { return position() >= 200; }));
}

TEST_F(MpvMciTest, CutsTheReplyToItsBuffer) {
    ASSERT_EQ(mci_.open("waveaudio", element("tone.wav"), "s"), mci::kOk);
    std::string reply = "old";
    EXPECT_EQ(mci_.sendString("status s length", &reply, 3), mci::kOk);
    EXPECT_EQ(reply, "30");
    EXPECT_EQ(mci_.sendString("play s", &reply, 50), mci::kOk);
    EXPECT_EQ(reply, "");
}

TEST_F(MpvMciTest, AnswersPositionQueriesFromAnotherThread) {
    ASSERT_EQ(mci_.open("MPEGvideo", element("tone.mp3"), "s"), mci::kOk);
    const long long end = length();
    std::atomic<bool> done = false;
    std::atomic<int> bad = 0;
    std::thread reader([&] {
        while (!done) {
            std::string reply;
            if (mci_.sendString("status s position", &reply, 255) != mci::kOk ||
                std::atoll(reply.c_str()) > end)
                ++bad;
        }
    });
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(send("play s from 1000"), mci::kOk);
        EXPECT_EQ(send("setaudio s left volume to 500"), mci::kOk);
        EXPECT_EQ(send("stop s"), mci::kOk);
        EXPECT_EQ(send("seek s to start"), mci::kOk);
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

// Loudness (root mean square) of each channel of a WAV file of 16-bit or float
// samples, as libmpv's file output writes it.
struct Loudness {
    double left = 0;
    double right = 0;
};
bool readLoudness(const QString& path, Loudness& loudness) {
    QFile wav(path);
    if (!wav.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = wav.readAll();
    const auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const qsizetype fmt = bytes.indexOf("fmt ");
    const qsizetype data = bytes.indexOf("data");
    if (fmt < 0 || data < 0 || u16(fmt + 10) != 2)
        return false; // not stereo
    int format = u16(fmt + 8);
    if (format == 0xFFFE)
        format = u16(fmt + 32); // extensible: the sub-format tells

    const int bits = u16(fmt + 22);
    const qsizetype frameBytes = bits / 8 * 2;
    double sums[2] = {0, 0};
    qsizetype frames = 0;
    for (qsizetype at = data + 8; at + frameBytes <= bytes.size(); at += frameBytes, ++frames) {
        for (int channel = 0; channel < 2; ++channel) {
            const char* sample = bytes.constData() + at + channel * (bits / 8);
            double value = 0;
            if (format == 1 && bits == 16) {
                std::int16_t raw;
                std::memcpy(&raw, sample, 2);
                value = raw / 32768.0;
            } else if (format == 3 && bits == 32) {
                float raw;
                std::memcpy(&raw, sample, 4);
                value = raw;
            } else {
                return false;
            }
            sums[channel] += value * value;
        }
    }
    if (frames == 0)
        return false;
    loudness = {std::sqrt(sums[0] / frames), std::sqrt(sums[1] / frames)};
    return true;
}

// Plays the short song to its end through libmpv's file output at the given channel
// volumes and measures what came out. The file output runs far ahead of the clock, so
// a volume set while a song is loaded would reach only what was not yet decoded: the
// volumes are set on a first opening and must hold for the next song. The output file
// is complete once libmpv has shut down.
Loudness playThrough(const std::string& song, const QString& output, int left, int right) {
    QFile::remove(output);
    {
        mci::MpvMci recorder(
            mpvTestOptions({{"ao", "pcm"}, {"ao-pcm-file", output.toStdString()}}));
        EXPECT_EQ(recorder.open("MPEGvideo", song, "s"), mci::kOk);
        EXPECT_EQ(recorder.sendString("setaudio s left volume to " + std::to_string(left)),
                  mci::kOk);
        EXPECT_EQ(recorder.sendString("setaudio s right volume to " + std::to_string(right)),
                  mci::kOk);
        EXPECT_EQ(recorder.sendString("close s"), mci::kOk);
        EXPECT_EQ(recorder.open("MPEGvideo", song, "s"), mci::kOk);
        EXPECT_EQ(recorder.sendString("play s"), mci::kOk);
        std::string end;
        EXPECT_EQ(recorder.sendString("status s length", &end, 50), mci::kOk);
        EXPECT_TRUE(waitFor([&] {
            std::string reply;
            recorder.sendString("status s position", &reply, 255);
            return reply == end;
        }));
    }
    Loudness loudness;
    EXPECT_TRUE(readLoudness(output, loudness));
    return loudness;
}

TEST_F(MpvMciTest, VolumeScalesEachChannelOnItsOwn) {
    const QString output = file("output.wav");
    const Loudness full = playThrough(element("short.mp3"), output, 1000, 1000);
    ASSERT_GT(full.left, 0.01);
    struct Case {
        int left;
        int right;
    };
    const Case cases[] = {{1000, 300}, {0, 1000}, {500, 500}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
        const Loudness loudness = playThrough(element("short.mp3"), output, c.left, c.right);
        EXPECT_NEAR(loudness.left / full.left, c.left / 1000.0, 0.05);
        EXPECT_NEAR(loudness.right / full.right, c.right / 1000.0, 0.05);
    }
}

// Qt adopts the user's locale, and under zh_CN.UTF-8 libmpv refuses to start unless
// the layer resets the number format first.
TEST_F(MpvMciTest, StartsUnderAChineseLocale) {
    QTemporaryDir locales;
    if (!runCommand({QStringLiteral("localedef"), QStringLiteral("-i"), QStringLiteral("zh_CN"),
                     QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locales.path() + QStringLiteral("/zh_CN.UTF-8")}))
        GTEST_SKIP() << "localedef cannot build zh_CN.UTF-8 here";
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    qputenv("LOCPATH", locales.path().toUtf8());
    const bool chinese = std::setlocale(LC_ALL, "zh_CN.UTF-8") != nullptr;
    int result = -1;
    if (chinese) {
        mci::MpvMci fresh(mpvTestOptions());
        result = fresh.open("MPEGvideo", element("short.mp3"), "s");
    }
    std::setlocale(LC_ALL, saved.c_str());
    qunsetenv("LOCPATH");
    ASSERT_TRUE(chinese);
    EXPECT_EQ(result, mci::kOk);
}

} // namespace
