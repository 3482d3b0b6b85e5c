// A program that holds a key through the guard and then waits to be killed: it prints
// "held <guard's process id>" once the guard was told to put the key down.

#include "platform/input/key_guard.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    KeyGuardStart failure = KeyGuardStart::Ready;
    std::unique_ptr<GuardedKey> key = GuardedKey::start(argv[1], failure);
    if (!key || !key->press()) {
        std::fprintf(stderr, "no guard: failure %d\n", static_cast<int>(failure));
        return 1;
    }
    std::printf("held %d\n", key->processId());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
