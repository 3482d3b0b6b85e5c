// The voice route where the sound server is missing, and where it goes away and comes
// back: each test starts and stops a private server of its own (sound_server.sh).

#include "platform/audio/audio_route.h"
#include "platform/audio/fake_audio_route.h"
#include "platform/audio/sound_tools.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using audio::Server;
using audio::ServerChange;

bool serverScript(const QStringList& args) {
    return runCommand(QStringList{QStringLiteral(TOVRIK_SOUND_SERVER_SCRIPT)} + args);
}

// The real route without a server, and the test double standing in for it: the code that
// drives the route must not be able to tell them apart.
TEST(AudioRoute, WithoutServerIsUnavailableAndSaysWhy) {
    QTemporaryDir empty;
    sound::useServer(empty.path().toStdString());
    std::unique_ptr<audio::AudioRoute> routes[] = {
        audio::openAudioRoute(), std::make_unique<audio::FakeAudioRoute>(Server::None)};
    for (const auto& route : routes) {
        SCOPED_TRACE(route.get() == routes[0].get() ? "real route" : "test double");
        EXPECT_EQ(route->server(), Server::None);
        EXPECT_EQ(route->unavailableReason(), "没有找到PipeWire或PulseAudio");
        EXPECT_EQ(route->playbackDevice(), "");
        EXPECT_FALSE(route->create(true));
        EXPECT_EQ(route->lastError(), route->unavailableReason());
        EXPECT_FALSE(route->active());
    }
}

class AudioRouteRestart : public testing::TestWithParam<const char*> {};

TEST_P(AudioRouteRestart, RouteIsBuiltAgainWhenTheServerComesBack) {
    QTemporaryDir dir;
    const QString server = QString::fromLatin1(GetParam());
    const QStringList start{QStringLiteral("start"), server, dir.path() + "/server"};
    const QStringList stop{QStringLiteral("stop"), dir.path() + "/server"};
    ASSERT_TRUE(serverScript(start));
    sound::useServer(dir.path().toStdString() + "/server");

    auto route = audio::openAudioRoute();
    ASSERT_NE(route->server(), Server::None);
    std::atomic<int> lost{0}, restored{0};
    route->setServerWatcher(
        [&](ServerChange change) { (change == ServerChange::Lost ? lost : restored)++; });
    ASSERT_TRUE(route->create(true)) << route->lastError();

    ASSERT_TRUE(serverScript(stop));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost.load() == 1; }, 10000));
    EXPECT_FALSE(route->active());
    // While the server is away, switching the speakers is remembered for the rebuild.
    EXPECT_TRUE(route->setAlsoToSpeakers(false));

    ASSERT_TRUE(serverScript(start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.load() == 1; }, 10000));
    EXPECT_TRUE(route->active());
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::hasDevice("sources", "tovrik_mic"); }, 5000));
    EXPECT_EQ(lost.load(), 1);

    route->remove();
    EXPECT_TRUE(QTest::qWaitFor([] { return sound::sinksNamed("tovrik_music") == 0; }, 5000));
    route.reset();
    serverScript(stop);
}

INSTANTIATE_TEST_SUITE_P(Servers, AudioRouteRestart, testing::Values("pipewire", "pulseaudio"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
