#pragma once
// How a later start of the program reaches the one already running for this user: the
// first start claims a channel, a later one finds it claimed and hands its command line's
// words through it. Two ways, each a channel: the session bus and a local socket in the
// user's runtime folder. The words are data: the receiver parses them as a command line
// and executes nothing.

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

using Words = std::vector<std::string>;

class InstanceChannel {
  public:
    // Told a later start's words, on a thread of the channel's own.
    using Receiver = std::function<void(Words words)>;

    enum class Claim {
        Ours,        // this program holds the channel until the channel is destroyed
        Taken,       // another running program holds it
        Unavailable, // the channel cannot be used here (no bus, no private runtime folder)
    };

    virtual ~InstanceChannel() = default;
    // Tries to hold the channel. Ours: from now on each later start's words reach
    // `receiver`. Unavailable: `whyNot` tells why.
    virtual Claim claim(Receiver receiver, std::string& whyNot) = 0;
    // Hands `words` to the program that holds the channel; true once that program has
    // taken them. False, with the reason in `whyNot`, when no program took them.
    [[nodiscard]] virtual bool handOver(const Words& words, std::string& whyNot) = 0;
};

// The name kProgramServiceName on `bus`.
std::unique_ptr<InstanceChannel> busChannel(QDBusConnection bus);
inline constexpr char kProgramServiceName[] = "net.tovrik.Tovrik";

// A socket named kSocketName in `runtimeFolder`, which must be a folder of this user's
// that nobody else may enter (the runtime folder, $XDG_RUNTIME_DIR). A lock file beside
// it (kLockName) says whether a program holds it: the lock ends with its process, so
// the socket a killed program left is known to be stale and replaced.
std::unique_ptr<InstanceChannel> socketChannel(const std::string& runtimeFolder);
inline constexpr char kSocketName[] = "tovrik.socket";
inline constexpr char kLockName[] = "tovrik.lock";

} // namespace desktop
