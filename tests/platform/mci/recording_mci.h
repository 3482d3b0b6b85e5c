#pragma once
// A media control double: records every call in order and answers from a table.

#include "platform/mci/mci.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class RecordingMci : public mci::Mci {
  public:
    struct Answer {
        int code = 0;
        std::string reply;
    };

    // Every call; an open is written as "open <type> <element> <alias>".
    std::vector<std::string> commands;
    // The reply buffer size of each call (0 for none, -1 for an open).
    std::vector<int> replySizes;
    int openResult = 0;
    // Answers by exact command text; any other command answers 0 with an empty reply.
    std::map<std::string, Answer> answers;

    int open(const std::string& deviceType, const std::string& element,
             const std::string& alias) override {
        commands.push_back("open " + deviceType + " " + element + " " + alias);
        replySizes.push_back(-1);
        return openResult;
    }

    int sendString(const std::string& command, std::string* reply, int replySize) override {
        commands.push_back(command);
        replySizes.push_back(reply != nullptr ? replySize : 0);
        const auto found = answers.find(command);
        const Answer answer = found == answers.end() ? Answer{} : found->second;
        if (answer.code == 0 && reply != nullptr)
            *reply = answer.reply.substr(0, static_cast<std::size_t>(std::max(replySize - 1, 0)));
        return answer.code;
    }

    // Recorded as "audio device <name>", answered from the table by that line.
    int setAudioDevice(const std::string& name) override {
        commands.push_back("audio device " + name);
        replySizes.push_back(0);
        const auto found = answers.find(commands.back());
        return found == answers.end() ? 0 : found->second.code;
    }

    // Each switch of the loudness normaliser, in order, apart from the commands.
    int setLoudnessNormalised(bool on) override {
        normalisations.push_back(on);
        return 0;
    }
    std::vector<bool> normalisations;
    // Each switch of full volume, likewise.
    int setFullVolume(bool on) override {
        fullVolumes.push_back(on);
        return 0;
    }
    std::vector<bool> fullVolumes;

    // The handler the player installed; endOfFile tells it the end of `alias`'s song, as
    // a layer's own thread would.
    void setEndHandler(EndHandler handler) override { endHandler = std::move(handler); }
    void endOfFile(const std::string& alias) const {
        if (endHandler)
            endHandler(alias);
    }
    EndHandler endHandler;

    void clear() {
        commands.clear();
        replySizes.clear();
    }
};
