#pragma once
// The media control layer on libmpv. Each alias gets its own libmpv instance, created
// on the first open of that alias (so a program that never plays never starts
// libmpv) and kept until this object goes. Every call is serialised, so the lyric
// search may ask for the position from its own thread; libmpv's events are drained
// by whichever thread is calling, never from libmpv's threads. Each device also has a
// thread of its own that waits for its song to run out and tells the end handler.

#include "platform/mci/mci.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mci {

class MpvDevice;

struct MpvOptions {
    // mpv options set after the layer's own, e.g. {"ao", "null"} in tests.
    std::vector<std::pair<std::string, std::string>> extra;
    // How long an open waits for libmpv to accept or refuse the file.
    int openTimeoutMs = 5000;
};

class MpvMci : public Mci {
  public:
    explicit MpvMci(MpvOptions options = {});
    ~MpvMci() override;

    // Device types are those of the classic interface ("MPEGvideo", "waveaudio", ...);
    // libmpv plays every one of them. The element must be an existing file.
    [[nodiscard]] int open(const std::string& deviceType, const std::string& element,
                           const std::string& alias) override;
    [[nodiscard]] int sendString(const std::string& command, std::string* reply = nullptr,
                                 int replySize = 0) override;
    // The name is looked up in libmpv's list of outputs (see chooseOutput); one that is
    // not there answers kInvalidDeviceName and the output stays as it was. Before any
    // song is open there is no list yet: the name is kept, and a device that cannot
    // find it plays to the default output.
    [[nodiscard]] int setAudioDevice(const std::string& name) override;
    // libmpv's loudnorm filter, in its one-pass mode: it follows the song's loudness over
    // a few seconds and limits true peaks; it works at 192 kHz and is resampled back.
    [[nodiscard]] int setLoudnessNormalised(bool on) override;
    [[nodiscard]] int setFullVolume(bool on) override;
    // The end is when libmpv has played out the last audio, whatever length the file
    // claims. A device that is stopped, rewound or closed before it is not told.
    void setEndHandler(EndHandler handler) override;

  private:
    struct Devices;
    // Switches a filter of every device through `set`, and keeps the choice in `kept`
    // for the devices made later; the first failing device's error.
    [[nodiscard]] int switchAll(bool Devices::*kept, int (MpvDevice::*set)(bool), bool on);

    std::unique_ptr<Devices> devices_;
};

} // namespace mci
