#include "platform/mci/mpv_device.h"

#include "platform/mci/mci.h"
#include "platform/mci/media_log.h"
#include "platform/mci/mpv_library.h"
#include "platform/mci/output_choice.h"

#include <charconv>
#include <clocale>
#include <cstring>

namespace mci {
namespace {

// How near the end libmpv is asked whether it reached it, and how long without a new
// time-pos counts as standing (the reports come about every 50 ms while playing).
constexpr long long kEndWindowMs = 1000;
constexpr std::chrono::milliseconds kReportGap{250};
// Looks at the queue closer together than this (the lyric timer's 10 ms) may take a
// report's time from libmpv's wake-up call: time-pos steps about every 50 ms, so only
// one step fits in between.
constexpr std::chrono::milliseconds kStampWindow{20};

constexpr std::pair<const char*, const char*> kOptions[] = {
    // The desktop's sound server; a machine without one (or without a sound card) still
    // plays, to nothing. ALSA is never tried on its own: on a desktop the server owns the
    // card, and on a machine without one probing it only prints errors.
    {"ao", "pipewire,pulse,null"},
    {"audio-fallback-to-null", "yes"},
    {"terminal", "no"}, // libmpv's messages come through the event queue to the log
    {"vid", "no"},      // cover art must not open a video window
    {"vo", "null"},
    {"audio-display", "no"},
    {"keep-open", "yes"}, // the end of a file holds; without it the next query blocks
    {"idle", "yes"},
    {"pause", "yes"},
    {"resume-playback", "no"},
    {"ytdl", "no"}, // a file is only ever played, nothing is fetched or run for it
    {"load-scripts", "no"},
    {"load-unsafe-playlists", "no"},
    {"osc", "no"},
    {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"cover-art-auto", "no"},
    {"audio-client-name", "Tovrik"},
};

// Numbers for libmpv's command texts, written the same under every locale.
std::string decimalText(double value) {
    char buffer[32];
    auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end);
}

// The loaded library. A handle exists only once create() has loaded it, so every call
// on a handle finds it here.
const MpvLibrary& mpv() {
    return *MpvLibrary::get();
}

// Hands a queued libmpv message to the log; false for every other event.
bool logged(const mpv_event* event) {
    if (event->event_id != MPV_EVENT_LOG_MESSAGE)
        return false;
    const auto* message = static_cast<const mpv_event_log_message*>(event->data);
    logMessage(message->prefix, message->level, message->text);
    return true;
}

} // namespace

void MpvDevice::Destroy::operator()(mpv_handle* handle) const {
    mpv().terminate_destroy(handle);
}

MpvDevice::MpvDevice(mpv_handle* handle) : handle_(handle) {}

MpvDevice::~MpvDevice() = default;

void MpvDevice::wakeUp(void* device) {
    static_cast<MpvDevice*>(device)->lastWakeUp_.store(Clock::now(), std::memory_order_relaxed);
}

std::unique_ptr<MpvDevice> MpvDevice::create(const MpvOptions& options, EndWatch::Look lookForEnd) {
    // libmpv refuses to start unless numbers are formatted the C way, and Qt adopts
    // the user's locale (zh_CN.UTF-8 for most of our users).
    std::setlocale(LC_NUMERIC, "C");
    if (MpvLibrary::get() == nullptr)
        return nullptr;
    mpv_handle* handle = mpv().create();
    if (handle == nullptr)
        return nullptr;
    std::unique_ptr<MpvDevice> device(new MpvDevice(handle));
    // An option this libmpv does not know is simply left out.
    for (const auto& [name, value] : kOptions)
        mpv().set_option_string(handle, name, value);
    for (const auto& [name, value] : options.extra)
        mpv().set_option_string(handle, name.c_str(), value.c_str());
    if (mpv().initialize(handle) < 0)
        return nullptr;
    captureSoundLibraryMessages();
    mpv().request_log_messages(handle, logLevel() == LogLevel::Verbose ? "v" : "warn");
    // time-pos is reported the moment it steps; the wake-up call only notes the time.
    mpv().set_wakeup_callback(handle, &MpvDevice::wakeUp, device.get());
    mpv().observe_property(handle, 0, "time-pos", MPV_FORMAT_DOUBLE);
    // Last: nothing after it fails, so a device that is not made never waits for it.
    device->endWatch_ = EndWatch::start(handle, std::move(lookForEnd));
    if (!device->endWatch_)
        return nullptr;
    return device;
}

void MpvDevice::drainEvents() {
    // Emptying the queue costs a round trip to libmpv's core thread once a property
    // changed, so the queue is looked at only when libmpv called since the last look.
    // It hands out a property's value when it is taken from the queue, and calls only
    // for the first of several queued changes: so the call's time is when a reported
    // time-pos became current only if that report is all there is, and the last look
    // was so recent that no second step fits in between. Otherwise the value is known
    // to be current now.
    const auto queued = lastWakeUp_.load(std::memory_order_relaxed);
    const auto now = Clock::now();
    const bool fresh = queued >= lastLook_;
    const bool recent = fresh && now - lastLook_ <= kStampWindow;
    lastLook_ = now;
    if (!fresh)
        return;
    int events = 0;
    for (mpv_event* event = mpv().wait_event(handle_.get(), 0); event->event_id != MPV_EVENT_NONE;
         event = mpv().wait_event(handle_.get(), 0)) {
        ++events;
        if (logged(event) || event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        auto* change = static_cast<mpv_event_property*>(event->data);
        if (change->format == MPV_FORMAT_DOUBLE && std::strcmp(change->name, "time-pos") == 0)
            reported_.emplace(*static_cast<double*>(change->data), now);
    }
    if (reported_ && events == 1 && recent)
        reported_->second = queued;
}

bool MpvDevice::setFlag(const char* name, bool value) {
    int flag = value ? 1 : 0;
    return mpv().set_property(handle_.get(), name, MPV_FORMAT_FLAG, &flag) >= 0;
}

bool MpvDevice::seekTo(double seconds) {
    std::string target = decimalText(seconds);
    const char* args[] = {"seek", target.c_str(), "absolute+exact", nullptr};
    return mpv().command(handle_.get(), args) >= 0;
}

int MpvDevice::load(const std::string& path, int timeoutMs) {
    unload();
    drainEvents();
    // Opened means stopped at the start; play and stop set the flag again and tell
    // their own failures.
    static_cast<void>(setFlag("pause", true));
    mpv_handle* handle = handle_.get();
    const char* args[] = {"loadfile", path.c_str(), nullptr};
    mpv_node result;
    if (mpv().command_ret(handle, args, &result) < 0)
        return kInvalidFile;
    std::int64_t id = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                id = result.u.list->values[i].u.int64;
        }
    }
    mpv().free_node_contents(&result);

    // Loading runs on libmpv's own thread. A file that replaces another first ends the
    // old one, so only events of this file's playlist entry count.
    int verdict = kDeviceNotReady;
    bool started = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (auto now = Clock::now(); now < deadline && verdict == kDeviceNotReady;
         now = Clock::now()) {
        mpv_event* event =
            mpv().wait_event(handle, std::chrono::duration<double>(deadline - now).count());
        if (logged(event)) {
            continue;
        } else if (event->event_id == MPV_EVENT_START_FILE) {
            auto* start = static_cast<mpv_event_start_file*>(event->data);
            started = started || id < 0 || start->playlist_entry_id == id;
        } else if (event->event_id == MPV_EVENT_FILE_LOADED && started) {
            verdict = kOk;
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            // An error, or a playlist whose entries would be played in its place.
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (id < 0 ? started : end->playlist_entry_id == id)
                verdict = kInvalidFile;
        } else if (event->event_id == MPV_EVENT_SHUTDOWN) {
            verdict = kHardware;
        }
    }
    if (verdict == kOk) {
        char* audio = mpv().get_property_string(handle, "current-tracks/audio/id");
        if (audio == nullptr)
            verdict = kInvalidFile; // a picture or a silent video is no song
        mpv().free(audio);
    }
    if (verdict != kOk) {
        const char* stopArgs[] = {"stop", nullptr};
        mpv().command(handle, stopArgs);
        return verdict;
    }
    state_ = State::AtStart;
    return kOk;
}

void MpvDevice::unload() {
    knownLengthMs_ = -1;
    if (state_ == State::Closed)
        return;
    const char* args[] = {"stop", nullptr};
    mpv().command(handle_.get(), args);
    state_ = State::Closed;
}

void MpvDevice::restartClock(long long fromMs) {
    drainEvents();
    reported_.reset();
    double timePos = estimate_.lastTimePos();
    mpv().get_property(handle_.get(), "time-pos", MPV_FORMAT_DOUBLE, &timePos);
    estimate_.restart(fromMs, timePos, Clock::now());
}

int MpvDevice::play() {
    switch (state_) {
    case State::Closed:
        return kInvalidDeviceName;
    case State::Playing:
        // Running already, or standing at the end: playing on ends at once, and that
        // end is told again.
        break;
    case State::AtStart:
        restartClock(0);
        break;
    case State::Paused:
        restartClock(pausedMs_);
        break;
    }
    const bool started = state_ == State::Playing || setFlag("pause", false);
    startPlay();
    return started ? kOk : kHardware;
}

int MpvDevice::playFrom(int ms) {
    long long length = 0;
    if (int error = lengthMs(length); error != kOk)
        return error;
    if (ms > length)
        return kOutOfRange;
    if (!seekTo(ms / 1000.0) || !setFlag("pause", false))
        return kHardware;
    restartClock(ms);
    startPlay();
    return kOk;
}

void MpvDevice::startPlay() {
    state_ = State::Playing;
    endTaken_ = false;
    // The watch looks now, and keeps looking while the song plays: libmpv reports only
    // a flag's latest value, so a song started at its end, which pauses again at once,
    // may show no change at all.
    endWatch_->poke();
}

int MpvDevice::stop() {
    if (state_ == State::Playing) {
        pausedMs_ = playingPositionMs();
        state_ = State::Paused;
    }
    return setFlag("pause", true) ? kOk : kHardware;
}

int MpvDevice::seekToStart() {
    if (!setFlag("pause", true) || !seekTo(0))
        return kHardware;
    state_ = State::AtStart;
    return kOk;
}

double MpvDevice::durationSeconds() {
    double seconds = 0;
    if (mpv().get_property(handle_.get(), "duration", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return -1;
    return seconds;
}

int MpvDevice::lengthMs(long long& ms) {
    // The duration can be briefly unknown while libmpv re-initialises after a seek;
    // the length of the loaded file does not change, so the last known one answers.
    double seconds = durationSeconds();
    if (seconds >= 0)
        knownLengthMs_ = static_cast<long long>(seconds * 1000.0);
    if (knownLengthMs_ < 0)
        return kDeviceNotReady;
    ms = knownLengthMs_;
    return kOk;
}

bool MpvDevice::atEnd() {
    int flag = 0;
    return mpv().get_property(handle_.get(), "eof-reached", MPV_FORMAT_FLAG, &flag) >= 0 &&
           flag != 0;
}

MpvDevice::End MpvDevice::takeEnd() {
    if (state_ != State::Playing || endTaken_)
        return End::Quiet;
    // While a song plays, only libmpv sets the pause flag: at the end, once the output
    // has played out what was decoded.
    if (!atEnd() || !pausedByLibmpv())
        return End::Playing;
    endTaken_ = true;
    return End::Reached;
}

bool MpvDevice::pausedByLibmpv() {
    int paused = 0;
    mpv().get_property(handle_.get(), "pause", MPV_FORMAT_FLAG, &paused);
    return paused != 0;
}

// Asked a hundred times a second by the lyric timer, so in steady play it reads only
// the reports libmpv queued: each direct read makes libmpv's core thread run a round of
// its loop.
long long MpvDevice::playingPositionMs() {
    mpv_handle* handle = handle_.get();
    long long length = knownLengthMs_;
    // Without a length the position is not held back at the end: `length` stays -1.
    if (length < 0)
        static_cast<void>(lengthMs(length));
    const auto now = Clock::now();

    // libmpv reports the end as soon as the last audio is decoded, while the output
    // still plays about 0.4 s of it; time-pos then shows where the audio ends. Looked at
    // only near the end, or when the reports have stopped.
    std::optional<double> decodedEnd;
    if (estimate_.floorMs() >= length - kEndWindowMs || now - estimate_.lastReport() > kReportGap) {
        if (atEnd()) {
            if (pausedByLibmpv())
                return estimate_.end(length);
            double timePos = length / 1000.0;
            mpv().get_property(handle, "time-pos", MPV_FORMAT_DOUBLE, &timePos);
            decodedEnd = timePos;
        }
    }
    // Until the first report after a start or jump libmpv is asked directly: it may
    // still be seeking, and time-pos may still show the spot before the jump.
    if (!estimate_.hasReport()) {
        double timePos = 0;
        int seeking = 0;
        const bool known = mpv().get_property(handle, "time-pos", MPV_FORMAT_DOUBLE, &timePos) >= 0;
        mpv().get_property(handle, "seeking", MPV_FORMAT_FLAG, &seeking);
        if (known && seeking) {
            // The position stands at the target playFrom recorded, and the song runs
            // on only once libmpv has taken the seek up.
            reported_.reset();
            return estimate_.holdWhileSeeking(timePos, now, length);
        }
        if (known && !decodedEnd && timePos != estimate_.lastTimePos())
            estimate_.observe(timePos, now);
    }
    if (reported_ && !decodedEnd)
        estimate_.observe(reported_->first, reported_->second);
    reported_.reset();
    return estimate_.at(now, length, decodedEnd);
}

int MpvDevice::positionMs(long long& ms) {
    drainEvents();
    switch (state_) {
    case State::Closed:
        return kInvalidDeviceName;
    case State::AtStart:
        ms = 0;
        break;
    case State::Paused:
        ms = pausedMs_;
        break;
    case State::Playing:
        ms = playingPositionMs();
        break;
    }
    return kOk;
}

int MpvDevice::setVolume(bool right, int value) {
    (right ? right_ : left_) = value;
    return applyFilters();
}

int MpvDevice::setNormalised(bool on) {
    normalised_ = on;
    return applyFilters();
}

int MpvDevice::setFullVolume(bool on) {
    fullVolume_ = on;
    return applyFilters();
}

int MpvDevice::applyFilters() {
    // The loudness is evened out first, so the volume still scales what is heard.
    // loudnorm's one-pass mode works at 192 kHz: its output goes back to 48 kHz here,
    // where the servers run, rather than making the sound server resample it.
    std::string chain;
    if (normalised_)
        chain = "@norm:lavfi=[loudnorm=I=" + decimalText(kLoudnessTarget) +
                ":TP=" + decimalText(kPeakCeiling) + ":LRA=11,aresample=48000]";
    // Full volume on both sides needs no filter, so the output keeps the file's own
    // channel layout. Otherwise the sound is made stereo and each side scaled. The
    // filters belong to the libmpv instance and so hold for the next song too.
    if (!fullVolume_ && (left_ != 1000 || right_ != 1000))
        chain += std::string(chain.empty() ? "" : ",") +
                 "@lr:lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=" +
                 decimalText(left_ / 1000.0) + "*c0|c1=" + decimalText(right_ / 1000.0) + "*c1]";
    if (chain == appliedChain_)
        return kOk; // rebuilding the same filter would only make the sound skip
    const char* args[] = {"af", "set", chain.c_str(), nullptr};
    if (mpv().command(handle_.get(), args) < 0)
        return kHardware;
    appliedChain_ = chain;
    return kOk;
}

std::vector<std::string> MpvDevice::outputNames() {
    std::vector<std::string> names;
    mpv_node list;
    if (mpv().get_property(handle_.get(), "audio-device-list", MPV_FORMAT_NODE, &list) < 0)
        return names;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& entry = list.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP)
                continue;
            for (int k = 0; k < entry.u.list->num; ++k) {
                if (std::strcmp(entry.u.list->keys[k], "name") == 0 &&
                    entry.u.list->values[k].format == MPV_FORMAT_STRING)
                    names.emplace_back(entry.u.list->values[k].u.string);
            }
        }
    }
    mpv().free_node_contents(&list);
    return names;
}

int MpvDevice::setAudioDevice(const std::string& name) {
    const std::optional<std::string> output = chooseOutput(name, outputNames());
    if (!output)
        return kInvalidDeviceName;
    // libmpv reopens its output and carries on from the same spot.
    return mpv().set_property_string(handle_.get(), "audio-device", output->c_str()) >= 0
               ? kOk
               : kHardware;
}

} // namespace mci
