// The media layer's output on a real sound server (a PipeWire or a PulseAudio one that a
// CTest fixture started): a song plays through the server, switches to another sink
// while it plays and back to the default; a PipeWire output name reaches the same sink
// through the PulseAudio protocol where there is no PipeWire.

#include "platform/audio/sound_tools.h"
#include "platform/mci/end_log.h"
#include "platform/mci/mpv_mci.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const std::string kServerDir = TOVRIK_SOUND_SERVER_DIR;

// The server's index of the sink called `name`, "" when there is none.
std::string sinkIndex(const std::string& name) {
    std::istringstream lines(sound::runOutput({"pactl", "list", "short", "sinks"}).value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, sink;
        if (fields >> index >> sink && sink == name)
            return index;
    }
    return {};
}

// The sink indexes of every playing stream.
std::vector<std::string> streamSinks() {
    return sound::deviceNames("sink-inputs");
}

bool playsInto(const std::string& sink) {
    const std::vector<std::string> sinks = streamSinks();
    return sinks.size() == 1 && sinks.front() == sinkIndex(sink);
}

class MpvOutputServerTest : public testing::Test {
  protected:
    void SetUp() override {
        sound::useServer(kServerDir);
        ASSERT_TRUE(makeTone(dir_.path() + QStringLiteral("/tone.mp3"), 20));
        // A second sink beside the server's "speakers", made before libmpv lists the outputs.
        const auto module =
            sound::runOutput({"pactl", "load-module", "module-null-sink", "sink_name=elsewhere"});
        ASSERT_TRUE(module.has_value());
        module_ = *module;
        while (!module_.empty() && module_.back() == '\n')
            module_.pop_back();
        ASSERT_TRUE(QTest::qWaitFor([] { return !sinkIndex("elsewhere").empty(); }, 5000));
    }
    // The server is left as it was found: no stream of ours, no second sink. The tests
    // that follow on the same server measure what they hear.
    void TearDown() override {
        (void)media_.sendString("close s");
        EXPECT_TRUE(QTest::qWaitFor([] { return streamSinks().empty(); }, 5000));
        if (!module_.empty())
            sound::runOutput({"pactl", "unload-module", module_});
        EXPECT_TRUE(QTest::qWaitFor([] { return sinkIndex("elsewhere").empty(); }, 5000));
    }

    long long position() {
        std::string reply;
        EXPECT_EQ(media_.sendString("status s position", &reply, 32), mci::kOk);
        return std::atoll(reply.c_str());
    }
    bool positionPasses(long long ms) {
        return QTest::qWaitFor([&] { return position() >= ms; }, 15000);
    }

    QTemporaryDir dir_;
    std::string module_;
    EndLog ends_;       // outlives the layer, whose threads may tell it until they end
    mci::MpvMci media_; // the program's own output chain, no test options
};

TEST_F(MpvOutputServerTest, SwitchesBetweenSinksWhileASongPlays) {
    ASSERT_EQ(
        media_.open("MPEGvideo", (dir_.path() + QStringLiteral("/tone.mp3")).toStdString(), "s"),
        mci::kOk);
    ASSERT_EQ(media_.sendString("play s"), mci::kOk);
    ASSERT_TRUE(positionPasses(300));
    EXPECT_TRUE(QTest::qWaitFor([] { return playsInto("speakers"); }, 5000))
        << "the song plays to the default sink through the server";

    // The PipeWire name: as it is on PipeWire, its PulseAudio twin on PulseAudio.
    ASSERT_EQ(media_.setAudioDevice("pipewire/elsewhere"), mci::kOk);
    const long long switched = position();
    EXPECT_TRUE(QTest::qWaitFor([] { return playsInto("elsewhere"); }, 5000));
    EXPECT_TRUE(positionPasses(switched + 500)) << "the song goes on after the switch";

    EXPECT_EQ(media_.setAudioDevice("pipewire/nowhere"), mci::kInvalidDeviceName);
    ASSERT_EQ(media_.setAudioDevice(""), mci::kOk);
    const long long back = position();
    EXPECT_TRUE(QTest::qWaitFor([] { return playsInto("speakers"); }, 5000));
    EXPECT_TRUE(positionPasses(back + 500));
}

// The end comes once the server has played the song out.
TEST_F(MpvOutputServerTest, TellsTheEndOfASongPlayedThroughTheServer) {
    const QString song = dir_.path() + QStringLiteral("/short.mp3");
    ASSERT_TRUE(makeTone(song, 1));
    media_.setEndHandler(ends_.handler());
    ASSERT_EQ(media_.open("MPEGvideo", song.toStdString(), "s"), mci::kOk);
    const auto played = EndLog::Clock::now();
    ASSERT_EQ(media_.sendString("play s"), mci::kOk);
    ASSERT_TRUE(ends_.waitForEnds(1));
    EXPECT_GE(ends_.msTo(0, played), 1000);
    EXPECT_EQ(ends_.aliases(), std::vector<std::string>{"s"});
}

} // namespace
