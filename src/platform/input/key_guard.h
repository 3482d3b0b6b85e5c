#pragma once
// The key holder on an X server: a small process of ours (tovrik-key-guard) holds the key
// through XTest on its own X connection and takes one-byte commands over a socket. A key
// pressed through XTest stays down after the process that pressed it ends, and the
// server's auto-repeat then sends it on to whatever window has the focus; the guard lets
// the key go when the socket closes, which the kernel does however the program ends
// (kill -9 included), and on SIGTERM, SIGHUP and SIGINT, and when its parent dies. At its
// start it lets go the key if an earlier run left it down.

#include "platform/input/key_holder.h"

#include <memory>
#include <string>
#include <string_view>

// The guard's commands and its one answer, a byte each.
inline constexpr char kGuardPress = 'd';
inline constexpr char kGuardRelease = 'u';
inline constexpr char kGuardReady = 'r';

// How the guard ends when it cannot hold the key.
inline constexpr int kGuardUnknownKey = 2; // the name is no key, or the keyboard has none
inline constexpr int kGuardNoDisplay = 3;  // no X display, or no XTest extension

// How a guard's start went.
enum class KeyGuardStart {
    Ready,
    NotFound,   // no guard program beside the program nor where it is installed
    NotStarted, // the system refused to start it
    UnknownKey,
    NoDisplay,
};

class GuardedKey final : public KeyHolder {
  public:
    // Starts the guard for the key setting `name` (hotkey.h's names, modifiers included)
    // and waits, a few seconds at most, until it answers that it holds the X connection.
    // `outcome` tells how it went; nullptr when the guard is not ready.
    static std::unique_ptr<GuardedKey> start(std::string_view name, KeyGuardStart& outcome);
    // Closes the socket: the guard lets the key go and ends; it is waited for.
    ~GuardedKey() override;
    GuardedKey(const GuardedKey&) = delete;
    GuardedKey& operator=(const GuardedKey&) = delete;

    [[nodiscard]] bool press() override;
    void release() override;
    int processId() const { return pid_; }

  private:
    GuardedKey(int pid, int socket) : pid_(pid), socket_(socket) {}
    bool send(char command);

    int pid_;
    int socket_;
};

// Where the guard program is: beside the running program first, then where it is
// installed, then where it was built; empty when none of them holds it.
std::string keyGuardPath();
