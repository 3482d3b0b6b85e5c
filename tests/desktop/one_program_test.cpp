// Which start is the program: the channels claimed in order, a hand-over through the one
// another program holds, and the later starts' words kept until the program takes them.

#include "desktop/one_program.h"

#include <QCoreApplication>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

namespace {

using desktop::InstanceChannel;
using desktop::Start;
using desktop::Words;
using Claim = InstanceChannel::Claim;

// A channel that answers claims and hand-overs from a script, and notes what it was asked.
class ScriptedChannel : public InstanceChannel {
  public:
    struct Log {
        std::vector<std::string> calls;
        InstanceChannel::Receiver receiver; // of the claim that was answered Ours
    };

    ScriptedChannel(Log& log, std::deque<Claim> claims, std::deque<bool> handOvers = {})
        : log_(log), claims_(std::move(claims)), handOvers_(std::move(handOvers)) {}
    ~ScriptedChannel() override { log_.calls.push_back("released"); }

    Claim claim(Receiver receiver, std::string& whyNot) override {
        const Claim claim = claims_.front();
        claims_.pop_front();
        log_.calls.push_back("claim");
        if (claim == Claim::Ours)
            log_.receiver = std::move(receiver);
        if (claim == Claim::Unavailable)
            whyNot = "scripted";
        return claim;
    }
    bool handOver(const Words& words, std::string& whyNot) override {
        log_.calls.push_back("hand over " + std::to_string(words.size()));
        const bool taken = handOvers_.front();
        handOvers_.pop_front();
        if (!taken)
            whyNot = "holder gone";
        return taken;
    }

  private:
    Log& log_;
    std::deque<Claim> claims_;
    std::deque<bool> handOvers_;
};

class OneProgramTest : public testing::Test {
  protected:
    void TearDown() override { desktop::releaseClaim(); }

    Start start(std::vector<std::unique_ptr<InstanceChannel>> channels) {
        message_.clear();
        return desktop::claimOrHandOver(std::move(channels), {"--", "/a.mp3"}, message_);
    }
    template <class... Channels>
    static std::vector<std::unique_ptr<InstanceChannel>>
    list(std::unique_ptr<Channels>... channels) {
        std::vector<std::unique_ptr<InstanceChannel>> all;
        (all.push_back(std::move(channels)), ...);
        return all;
    }

    ScriptedChannel::Log bus_, socket_;
    std::string message_;
};

TEST_F(OneProgramTest, TheFirstStartHoldsEveryChannelItCanUntilItLetsThemGo) {
    EXPECT_EQ(start(list(std::make_unique<ScriptedChannel>(bus_, std::deque{Claim::Unavailable}),
                         std::make_unique<ScriptedChannel>(socket_, std::deque{Claim::Ours}))),
              Start::First);
    EXPECT_TRUE(message_.empty()) << message_;
    EXPECT_EQ(bus_.calls, (std::vector<std::string>{"claim", "released"}));
    EXPECT_EQ(socket_.calls, std::vector<std::string>{"claim"}) << "held";
    desktop::releaseClaim();
    EXPECT_EQ(socket_.calls, (std::vector<std::string>{"claim", "released"}));
}

TEST_F(OneProgramTest, WithoutAnyChannelTheProgramRunsAloneAndSaysWhy) {
    EXPECT_EQ(start(list(std::make_unique<ScriptedChannel>(bus_, std::deque{Claim::Unavailable}))),
              Start::First);
    EXPECT_NE(message_.find("second program"), std::string::npos) << message_;
    EXPECT_NE(message_.find("scripted"), std::string::npos) << message_;
}

TEST_F(OneProgramTest, ALaterStartHandsOverAndHoldsNothing) {
    EXPECT_EQ(start(list(std::make_unique<ScriptedChannel>(bus_, std::deque{Claim::Ours}),
                         std::make_unique<ScriptedChannel>(socket_, std::deque{Claim::Taken},
                                                           std::deque{true}))),
              Start::HandedOver);
    EXPECT_EQ(bus_.calls, (std::vector<std::string>{"claim", "released"}));
    EXPECT_EQ(socket_.calls, (std::vector<std::string>{"claim", "hand over 2", "released"}));
}

TEST_F(OneProgramTest, AHolderThatEndsMeanwhileLeavesTheChannelToThisStart) {
    EXPECT_EQ(start(list(std::make_unique<ScriptedChannel>(
                  bus_, std::deque{Claim::Taken, Claim::Ours}, std::deque{false}))),
              Start::First);
    EXPECT_EQ(bus_.calls, (std::vector<std::string>{"claim", "hand over 2", "claim"}));
}

TEST_F(OneProgramTest, AHolderThatNeverTakesTheWordsFailsTheStart) {
    EXPECT_EQ(start(list(std::make_unique<ScriptedChannel>(
                  bus_, std::deque{Claim::Taken, Claim::Taken, Claim::Taken},
                  std::deque{false, false, false}))),
              Start::Failed);
    EXPECT_NE(message_.find("holder gone"), std::string::npos) << message_;
    EXPECT_EQ(bus_.calls.back(), "released");
}

TEST_F(OneProgramTest, LaterStartsWaitUntilTheProgramTakesThemInOrder) {
    ASSERT_EQ(start(list(std::make_unique<ScriptedChannel>(bus_, std::deque{Claim::Ours}))),
              Start::First);
    // The channel tells from a thread of its own.
    std::thread([&] {
        bus_.receiver({"--", "/1.mp3"});
        bus_.receiver({"--"});
    }).join();
    QCoreApplication::processEvents();
    std::vector<Words> taken;
    desktop::takeLaterStarts([&](const Words& words) { taken.push_back(words); });
    EXPECT_EQ(taken, (std::vector<Words>{{"--", "/1.mp3"}, {"--"}}));
    std::thread([&] { bus_.receiver({"--", "/2.mp3"}); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return taken.size() == 3; }));
    EXPECT_EQ(taken.back(), (Words{"--", "/2.mp3"}));
}

} // namespace
