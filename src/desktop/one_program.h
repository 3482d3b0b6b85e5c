#pragma once
// One program per user: the first start holds the channels (desktop/instance_channel.h)
// for as long as it runs; a later start hands its command line to it and ends. The
// hand-over happens before a later start builds a window or reads a file of its own.

#include "desktop/instance_channel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

enum class Start {
    First,      // this is the program: it holds every channel it could claim
    HandedOver, // a running program took the words: this start ends (status 0)
    Failed,     // a running program holds a channel but took nothing: `message` says why
};

// Claims each of `channels` in order. Where another program holds one, `words` are handed
// to it through that channel and this start holds nothing. Where none is held, the
// channels claimed stay held until releaseClaim(); the words of later starts wait for
// takeLaterStarts. `message` tells what could not be used (a channel unavailable) or why
// the hand-over failed; empty when all went well.
Start claimOrHandOver(std::vector<std::unique_ptr<InstanceChannel>> channels, const Words& words,
                      std::string& message);
// The same with the session bus, then the socket in $XDG_RUNTIME_DIR.
Start claimOrHandOver(const Words& words, std::string& message);

// From now on each later start's words go to `handler` on the user-interface thread;
// those that came before are handed at once, in the order they came.
void takeLaterStarts(std::function<void(const Words&)> handler);
// Lets the channels go (clean-up): a later start becomes the program then.
void releaseClaim();

// Brings the program's windows to the front, the main window restored and active.
void raiseWindows();

} // namespace desktop
