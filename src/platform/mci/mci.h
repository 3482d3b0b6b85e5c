#pragma once
// The media control service the player talks to: a device is opened under an alias,
// then driven by command strings that name that alias. Texts are in the local code
// page. Every call answers 0 on success and an error code otherwise.

#include <functional>
#include <string>

namespace mci {

// Error codes, numbered as the classic media control interface numbers them.
enum Error {
    kOk = 0,
    kUnrecognizedKeyword = 259,
    kUnrecognizedCommand = 261,
    kHardware = 262,
    kInvalidDeviceName = 263,
    kCannotLoadDriver = 266,
    kMissingParameter = 273,
    kFileNotFound = 275,
    kDeviceNotReady = 276,
    kOutOfRange = 282,
    kDuplicateAlias = 289,
    kInvalidFile = 296,
};

// The loudness every song plays at while normalised (LUFS, integrated over the song), and
// the ceiling of its true peak (dBTP): a little under full scale, so a voice chat's own
// encoder never clips it.
inline constexpr double kLoudnessTarget = -16.0;
inline constexpr double kPeakCeiling = -1.5;

class Mci {
  public:
    virtual ~Mci() = default;
    // Opens `element` (a file path) as a device of `deviceType` under `alias`.
    [[nodiscard]] virtual int open(const std::string& deviceType, const std::string& element,
                                   const std::string& alias) = 0;
    // Runs one command string. On success the reply text is stored in `reply` (when
    // given), cut to `replySize` - 1 bytes as a zero-terminated buffer of that size
    // would hold it.
    [[nodiscard]] virtual int sendString(const std::string& command, std::string* reply = nullptr,
                                         int replySize = 0) = 0;
    // Sends the sound of every device, open now or opened later, to the named output: a
    // name from the media library's list of outputs (e.g. "pulse/tovrik_music"), or ""
    // for the system's default output. While a song plays it goes on where it was after
    // a short gap. A layer with a single fixed output answers kUnrecognizedCommand.
    [[nodiscard]] virtual int setAudioDevice(const std::string& name) {
        (void)name;
        return kUnrecognizedCommand;
    }
    // Evens out the loudness of every device, open now or opened later: each song then
    // plays at one loudness (kLoudnessTarget), whatever level it was mastered at, with no
    // peak above kPeakCeiling. A layer that cannot answers kUnrecognizedCommand.
    [[nodiscard]] virtual int setLoudnessNormalised(bool on) {
        (void)on;
        return kUnrecognizedCommand;
    }
    // Plays every device, open now or opened later, at full volume whatever volumes its
    // commands set, for an output whose levels are set further on; the volumes set
    // meanwhile hold again once it is switched off. A layer that cannot answers
    // kUnrecognizedCommand.
    [[nodiscard]] virtual int setFullVolume(bool on) {
        (void)on;
        return kUnrecognizedCommand;
    }
    // Told the alias of a device whose song played to its end (its sound has run out),
    // once for each play that reaches it. Called on a thread of the layer's own, while
    // the layer takes no command: the callee hands the news to its own thread and
    // returns. A layer that cannot tell never calls it.
    using EndHandler = std::function<void(const std::string& alias)>;
    virtual void setEndHandler(EndHandler handler) { (void)handler; }
};

} // namespace mci
