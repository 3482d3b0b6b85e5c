// The push-to-talk key against the player's announcements, over a recording key and a
// timer the test fires by hand: the lead before the music, the tail after it, songs that
// follow each other, and nothing held while the music does not go into the microphone.

#include "player/push_to_talk.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace player {
namespace {

using Lines = std::vector<std::string>;

class RecordingKey : public KeyHolder {
  public:
    bool press() override {
        said.push_back("down");
        return works;
    }
    void release() override { said.push_back("up"); }
    Lines said;
    bool works = true;
};

class HandTimer : public ReleaseTimer {
  public:
    void start(int ms) override { pending = ms; }
    void stop() override { pending.reset(); }
    std::optional<int> pending;
};

class PushToTalkTest : public testing::Test {
  protected:
    // The tail's timer runs out.
    void fire() {
        ASSERT_TRUE(timer_.pending) << "no release is due";
        timer_.pending.reset();
        ptt_.releaseDue();
    }
    // A start as the core makes it: the gate asked, then the engine plays.
    int start() {
        const int lead = ptt_.beforeEngineStarts();
        ptt_.stateChanged(PlayState::Playing);
        return lead;
    }

    RecordingKey key_;
    HandTimer timer_;
    bool intoMicrophone_ = true;
    PushToTalk ptt_{key_, timer_, [this] { return intoMicrophone_; }, {150, 300}};
};

TEST_F(PushToTalkTest, TheKeyGoesDownALeadBeforeTheMusic) {
    EXPECT_EQ(ptt_.beforeEngineStarts(), 150);
    EXPECT_EQ(key_.said, Lines{"down"});
    EXPECT_TRUE(ptt_.holding());
    ptt_.stateChanged(PlayState::Playing);
    EXPECT_FALSE(timer_.pending) << "nothing is released while the music plays";
    ptt_.positionChanged(500);
    EXPECT_EQ(key_.said, Lines{"down"});
}

// The music stops by 暂停 (the unattended script's stop is the same), or the song plays
// to its end with nothing after it: the key comes up a tail later, not at once.
TEST_F(PushToTalkTest, TheKeyComesUpATailAfterTheMusicStops) {
    struct Case {
        const char* how;
        void (*stop)(PushToTalk&);
    };
    const Case cases[] = {
        {"stop", [](PushToTalk& p) { p.stateChanged(PlayState::Stopped); }},
        {"end of the song", [](PushToTalk& p) { p.songEnded(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        key_.said.clear();
        start();
        c.stop(ptt_);
        EXPECT_EQ(timer_.pending, 300);
        EXPECT_EQ(key_.said, Lines{"down"}) << "released before the tail is over";
        fire();
        EXPECT_EQ(key_.said, (Lines{"down", "up"}));
        EXPECT_FALSE(ptt_.holding());
    }
}

// Songs of a list that follow each other: the next starts within the tail, the release is
// taken back and the music goes on without a new lead.
TEST_F(PushToTalkTest, AFollowingSongKeepsTheKeyDownWithoutANewLead) {
    start();
    ptt_.songEnded();
    ASSERT_TRUE(timer_.pending);
    EXPECT_EQ(start(), 0);
    EXPECT_FALSE(timer_.pending);
    EXPECT_EQ(key_.said, Lines{"down"});
    // A jump while the song plays asks no lead either.
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(key_.said, Lines{"down"});
    // And once the tail is over, the next start needs the lead again.
    ptt_.stateChanged(PlayState::Stopped);
    fire();
    EXPECT_EQ(start(), 150);
    EXPECT_EQ(key_.said, (Lines{"down", "up", "down"}));
}

// A start the engine refuses announces nothing; the key must not stay down for it.
TEST_F(PushToTalkTest, AStartThatNeverPlaysLetsTheKeyGo) {
    EXPECT_EQ(ptt_.beforeEngineStarts(), 150);
    EXPECT_EQ(timer_.pending, 150 + 300);
    fire();
    EXPECT_EQ(key_.said, (Lines{"down", "up"}));
}

TEST_F(PushToTalkTest, NothingIsHeldWhileTheMusicMissesTheMicrophone) {
    intoMicrophone_ = false;
    EXPECT_EQ(start(), 0) << "no lead without the microphone";
    ptt_.positionChanged(500);
    ptt_.stateChanged(PlayState::Stopped);
    EXPECT_TRUE(key_.said.empty());
    EXPECT_FALSE(timer_.pending);

    // Switched on while a song plays: held at the next position, with no lead to give.
    start();
    intoMicrophone_ = true;
    ptt_.positionChanged(1000);
    EXPECT_EQ(key_.said, Lines{"down"});
    // Switched off again: let go at once, the music no longer reaches the chat.
    intoMicrophone_ = false;
    ptt_.positionChanged(1500);
    EXPECT_EQ(key_.said, (Lines{"down", "up"}));
    EXPECT_FALSE(ptt_.holding());
    // And a key held when the microphone went off meanwhile comes up at the next start.
    intoMicrophone_ = true;
    ptt_.stateChanged(PlayState::Stopped);
    EXPECT_EQ(start(), 150);
    intoMicrophone_ = false;
    ptt_.stateChanged(PlayState::Stopped);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(key_.said, (Lines{"down", "up", "down", "up"}));
}

TEST_F(PushToTalkTest, AKeyThatWouldNotGoDownIsNeitherWaitedForNorReleased) {
    key_.works = false;
    EXPECT_EQ(ptt_.beforeEngineStarts(), 0);
    EXPECT_FALSE(ptt_.holding());
    ptt_.stateChanged(PlayState::Playing);
    ptt_.stateChanged(PlayState::Stopped);
    EXPECT_FALSE(timer_.pending);
    EXPECT_EQ(key_.said, Lines{"down"});
}

// The tail that runs out while another song has started meanwhile lets nothing go.
TEST_F(PushToTalkTest, ALateTailLeavesPlayingMusicAlone) {
    start();
    ptt_.stateChanged(PlayState::Stopped);
    ptt_.stateChanged(PlayState::Playing); // 播放 again, as the script's next round does
    ptt_.releaseDue();
    EXPECT_TRUE(ptt_.holding());
    EXPECT_EQ(key_.said, Lines{"down"});
}

TEST(PushToTalkEnd, AHeldKeyComesUpWhenPushToTalkEnds) {
    RecordingKey key;
    HandTimer timer;
    {
        PushToTalk ptt(key, timer, [] { return true; }, {150, 300});
        ptt.beforeEngineStarts();
        ptt.stateChanged(PlayState::Playing);
    }
    EXPECT_EQ(key.said, (Lines{"down", "up"}));
    EXPECT_FALSE(timer.pending);
}

} // namespace
} // namespace player
