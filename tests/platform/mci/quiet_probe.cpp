// A child for the log test: plays a song through the real output chain (no sound server
// in the test's private runtime folder, so libmpv falls back to null), lists the outputs
// while it plays (which probes every sound library), then exits.
// Usage: quiet_probe SONG quiet|verbose

#include "platform/mci/media_log.h"
#include "platform/mci/mpv_mci.h"

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    std::setlocale(LC_NUMERIC, "C");
    mci::setLogLevel(std::string(argv[2]) == "verbose" ? mci::LogLevel::Verbose
                                                       : mci::LogLevel::Quiet);
    mci::MpvMci media;
    if (media.open("MPEGvideo", argv[1], "song") != mci::kOk || media.sendString("play song") != 0)
        return 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string reply;
    while (std::atoll(reply.c_str()) < 300) {
        if (std::chrono::steady_clock::now() > deadline ||
            media.sendString("status song position", &reply, 32) != mci::kOk)
            return 4;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (media.setAudioDevice("") != mci::kOk)
        return 5;
    return media.sendString("close song") == mci::kOk ? 0 : 6;
}
