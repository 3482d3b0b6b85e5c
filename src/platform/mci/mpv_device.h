#pragma once
// One media device played by libmpv: a file is loaded into it, then it is started,
// stopped, rewound and asked for its position. Not thread-safe; MpvMci serialises
// every call.

#include "platform/mci/end_watch.h"
#include "platform/mci/mpv_mci.h"
#include "platform/mci/position_estimate.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct mpv_handle;

namespace mci {

class MpvDevice {
  public:
    // Creates the libmpv instance; nullptr if libmpv cannot be started. `lookForEnd`
    // runs on a thread of the device's own whenever its song may have run out, and
    // while a song plays; it asks takeEnd(), serialised with the device's other calls,
    // and answers whether the song still plays. The device is destroyed while that
    // thread waits for nothing the destroying thread holds.
    static std::unique_ptr<MpvDevice> create(const MpvOptions& options, EndWatch::Look lookForEnd);
    ~MpvDevice();

    bool isOpen() const { return state_ != State::Closed; }

    // Loads a local file (absolute UTF-8 path), stopped at its start. Waits at most
    // `timeoutMs` for libmpv's verdict; a file without an audio stream is refused.
    [[nodiscard]] int load(const std::string& path, int timeoutMs);
    void unload();

    [[nodiscard]] int play();
    [[nodiscard]] int playFrom(int ms);
    [[nodiscard]] int stop();
    [[nodiscard]] int seekToStart();
    [[nodiscard]] int positionMs(long long& ms);
    [[nodiscard]] int lengthMs(long long& ms);
    // Channel volume 0..1000, applied as a linear gain.
    [[nodiscard]] int setVolume(bool right, int value);
    // Evens out the loudness (see MpvMci::setLoudnessNormalised), before the volume.
    [[nodiscard]] int setNormalised(bool on);
    // Full volume whatever setVolume set (see MpvMci::setFullVolume).
    [[nodiscard]] int setFullVolume(bool on);
    // Switches the output (see MpvMci::setAudioDevice); live while a song plays.
    [[nodiscard]] int setAudioDevice(const std::string& name);
    // Where the song is since the last play (play, playFrom): Reached once it has run
    // out (libmpv has played out the last audio and paused by itself), answered once
    // for each play; Quiet after that, and while no song plays.
    enum class End { Quiet, Playing, Reached };
    End takeEnd();

  private:
    using Clock = std::chrono::steady_clock;
    // AtStart: rewound, answers 0. Paused: stopped where it was, answers that spot.
    // Playing: running, or standing at the end once libmpv reached it.
    enum class State { Closed, AtStart, Paused, Playing };

    explicit MpvDevice(mpv_handle* handle);
    static void wakeUp(void* device);
    void drainEvents();
    std::vector<std::string> outputNames();
    [[nodiscard]] bool setFlag(const char* name, bool value);
    [[nodiscard]] bool seekTo(double seconds);
    bool atEnd();
    bool pausedByLibmpv();
    double durationSeconds();
    long long playingPositionMs();
    void restartClock(long long fromMs);
    void startPlay(); // the song runs (or stands at its end) since now
    [[nodiscard]] int applyFilters();

    struct Destroy {
        void operator()(mpv_handle* handle) const;
    };
    // When libmpv last called to say it queued an event, written from libmpv's thread.
    // Declared before the handle, which is destroyed first and ends those calls.
    std::atomic<Clock::time_point> lastWakeUp_{};
    std::unique_ptr<mpv_handle, Destroy> handle_;
    State state_ = State::Closed;
    bool endTaken_ = false; // takeEnd() has answered true since the last play
    long long pausedMs_ = 0;
    long long knownLengthMs_ = -1; // of the loaded file; -1 until libmpv reports it
    PositionEstimate estimate_;
    Clock::time_point lastLook_; // when libmpv's event queue was last looked at
    std::optional<std::pair<double, Clock::time_point>> reported_; // last event's time-pos
    int left_ = 1000;
    int right_ = 1000;
    bool normalised_ = false;
    bool fullVolume_ = false;
    std::string appliedChain_; // the audio filter libmpv runs now; "" = none
    // Declared after the handle: it is destroyed first, as libmpv destroys a core only
    // once every other client of it has gone.
    std::unique_ptr<EndWatch> endWatch_;
};

} // namespace mci
