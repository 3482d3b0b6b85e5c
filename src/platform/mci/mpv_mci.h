#pragma once
// The media control layer on libmpv. Each alias gets its own libmpv instance, created
// on the first open of that alias (so a program that never plays never starts
// libmpv) and kept until this object goes. Every call is serialised, so the lyric
// search may ask for the position from its own thread; libmpv's events are drained
// by whichever thread is calling, never from libmpv's threads.

#include "platform/mci/mci.h"
#include "platform/mci/mpv_device.h"

#include <map>
#include <memory>
#include <mutex>

namespace mci {

class MpvMci : public Mci {
  public:
    explicit MpvMci(MpvOptions options = {});
    ~MpvMci() override;

    // Device types are those of the classic interface ("MPEGvideo", "waveaudio", ...);
    // libmpv plays every one of them. The element must be an existing file.
    int open(const std::string& deviceType, const std::string& element,
             const std::string& alias) override;
    int sendString(const std::string& command, std::string* reply = nullptr,
                   int replySize = 0) override;

  private:
    MpvDevice* openDevice(const std::string& alias);

    std::mutex mutex_;
    MpvOptions options_;
    std::map<std::string, std::unique_ptr<MpvDevice>> devices_; // by lower-case alias
};

} // namespace mci
