#pragma once
// The playback engine behind the main window's media control 媒体播放1: one file at a
// time, opened under an alias of its own and driven by command strings through the
// media control layer. Every operation answers at once with a plain value.

#include "platform/mci/mci.h"
#include "text/text.h"

#include <functional>

namespace player {

class MediaPlayer {
  public:
    // `mci` is the layer every command goes through; it must outlive the player.
    explicit MediaPlayer(mci::Mci& mci);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // 32 lower-case hexadecimal digits, made once.
    const Text& alias() const { return alias_; }
    const Text& path() const { return path_; }
    const Text& extension() const { return extension_; }

    [[nodiscard]] bool open(const Text& path);
    bool play(int from = -1); // milliseconds; -1 = from where the device stands
    bool stop();              // stops and rewinds to the start
    int position();           // milliseconds, -1 on failure
    int lengthSeconds();      // whole seconds, 0 on failure
    // 0..100 per channel; a value outside that range (or omitted) is not sent. True if
    // the left volume was sent and every command sent succeeded.
    bool setVolume(int left = -1, int right = -1);
    bool close();

    // `ended` is called when the open song played to its end, on the layer's thread (see
    // mci::Mci::setEndHandler); it moves with setMci to the next layer.
    void setEndHandler(std::function<void()> ended);

    // Replaces the layer (tests install a double); the open device is left behind.
    void setMci(mci::Mci& mci);
    // The layer every command goes through now.
    mci::Mci& mci() { return *mci_; }

  private:
    [[nodiscard]] int send(const Text& command, Text* reply = nullptr, int replySize = 0);
    void listenForEnd();

    mci::Mci* mci_;
    Text alias_;
    Text path_;
    Text extension_;
    std::function<void()> ended_;
};

// The device type the engine opens a file with, chosen by the file's extension.
Text deviceTypeFor(const Text& path);
// The extension that choice looks at: what follows the last ".", cut to three
// characters and lower-cased; the first three characters of a path without ".".
Text shortExtension(const Text& path);

// The one engine of the program, on the libmpv layer (created on the first open, so
// start-up does not wait for libmpv).
MediaPlayer& mediaPlayer();
// The libmpv layer behind mediaPlayer(); tests put it back after installing a double.
mci::Mci& realMci();

} // namespace player
