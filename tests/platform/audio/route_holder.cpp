// Opens a route through the protocol named by the argument ("pipewire" or "pulseaudio"),
// builds it with the loopback to the speakers, and holds it until killed: the tests kill
// it with SIGKILL to see what a killed run leaves behind.

#include "platform/audio/audio_route.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const audio::Server protocol =
        std::strcmp(argv[1], "pipewire") == 0 ? audio::Server::PipeWire : audio::Server::PulseAudio;
    auto route = audio::openAudioRoute(protocol);
    if (!route->create(true))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        pause();
}
