#include "platform/mci/mci.h"
#include "platform/mci/mci_command.h"

#include <gtest/gtest.h>

using mci::Command;
using V = Command::Verb;

TEST(MciCommand, UnderstandsEveryCommandOfThePlayer) {
    struct Case {
        const char* text;
        V verb;
        int value;
        Command::Channel channel;
    };
    const Case cases[] = {
        {"close a1", V::Close, 0, Command::Channel::Left},
        {"play a1", V::Play, 0, Command::Channel::Left},
        {"play a1 from 245000", V::PlayFrom, 245000, Command::Channel::Left},
        {"stop a1", V::Stop, 0, Command::Channel::Left},
        {"seek a1 to start", V::SeekToStart, 0, Command::Channel::Left},
        {"status a1 position", V::StatusPosition, 0, Command::Channel::Left},
        {"status a1 length", V::StatusLength, 0, Command::Channel::Left},
        {"set a1 time format milliseconds", V::SetTimeFormat, 0, Command::Channel::Left},
        {"setaudio a1 left volume to 300", V::SetVolume, 300, Command::Channel::Left},
        {"setaudio a1 right volume to 0", V::SetVolume, 0, Command::Channel::Right},
        {"PLAY   a1 From 7", V::PlayFrom, 7, Command::Channel::Left},
        {"SetAudio a1 RIGHT volume TO 1000", V::SetVolume, 1000, Command::Channel::Right},
        {" \tstop a1\r\n", V::Stop, 0, Command::Channel::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Command command;
        ASSERT_EQ(mci::parseCommand(c.text, command), mci::kOk);
        EXPECT_EQ(command.verb, c.verb);
        EXPECT_EQ(command.alias, "a1");
        EXPECT_EQ(command.value, c.value);
        EXPECT_EQ(command.channel, c.channel);
    }
}

TEST(MciCommand, RefusesEverythingElseWithAnErrorCode) {
    struct Case {
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"", mci::kUnrecognizedCommand},
        {" \t ", mci::kUnrecognizedCommand},
        {"pause a1", mci::kUnrecognizedCommand},
        {"open c:\\x.mp3 alias a1", mci::kUnrecognizedCommand},
        {"play", mci::kMissingParameter},
        {"play a1 from", mci::kMissingParameter},
        {"play a1 to 5", mci::kUnrecognizedKeyword},
        {"play a1 from -5", mci::kOutOfRange},
        {"play a1 from 5x", mci::kOutOfRange},
        {"play a1 from 99999999999", mci::kOutOfRange},
        {"stop a1 now", mci::kUnrecognizedKeyword},
        {"seek a1 to end", mci::kUnrecognizedKeyword},
        {"status a1 mode", mci::kUnrecognizedKeyword},
        {"set a1 time format frames", mci::kUnrecognizedKeyword},
        {"setaudio a1 centre volume to 5", mci::kUnrecognizedKeyword},
        {"setaudio a1 left volume to 1001", mci::kOutOfRange},
        {"setaudio a1 left volume to", mci::kMissingParameter},
        {"close a1 wait", mci::kUnrecognizedKeyword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Command command;
        EXPECT_EQ(mci::parseCommand(c.text, command), c.error);
    }
}
