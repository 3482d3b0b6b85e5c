// The latency the virtual microphone adds between the player and a voice chat, on the
// sound server the environment names (PULSE_SERVER, PIPEWIRE_RUNTIME_DIR).
//
//   voice_latency BURSTS_WAV RUNS
//
// One libmpv instance with the program's audio outputs plays BURSTS_WAV (short 1 kHz
// bursts, one every kBurstSpacing seconds, made by this program when the file is missing)
// while a PulseAudio record stream with 5 ms fragments listens:
//   baseline: the default output, recorded from its monitor `speakers.monitor`;
//   measured: the voice route's sink, recorded from the microphone `tovrik_mic`.
// Each burst's latency is the wall-clock time its onset reached the recording minus the
// time it was due (the playback start plus its place in the file); a run gives the median
// over its bursts, the figure is the median over RUNS runs. The start-up of playback is in
// both, so the difference is what the route adds. The first burst heard must be the
// first played (the record stream runs before playback starts). Prints
//   baseline MS measured MS added MS

#include "platform/audio/audio_route.h"
#include "platform/mci/output_choice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mpv/client.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kBursts = 20;
constexpr double kBurstSpacing = 0.5; // seconds from one onset to the next
constexpr double kBurstLength = 0.02;
constexpr double kLead = 0.5;          // silence before the first burst
constexpr int kFragment = kRate / 200; // 5 ms

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? NAN : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A mono 16-bit WAV file of the bursts, with a second of silence after the last.
bool writeBursts(const std::string& path) {
    const auto frames = static_cast<uint32_t>((kLead + kBursts * kBurstSpacing + 1) * kRate);
    std::vector<int16_t> samples(frames, 0);
    for (int k = 0; k < kBursts; ++k) {
        const auto start = static_cast<size_t>((kLead + k * kBurstSpacing) * kRate);
        for (size_t i = 0; i < static_cast<size_t>(kBurstLength * kRate); ++i)
            samples[start + i] =
                static_cast<int16_t>(16000 * std::sin(2 * M_PI * 1000 * double(i) / kRate));
    }
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = frames * 2;
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(kRate), u32(kRate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return bool(out);
}

// A record stream of `device` read on a thread of its own, which notes the wall time
// each burst's onset (the first loud sample after a quiet stretch) was captured: the
// time its block was read, less the stream's latency then and the samples after the
// onset in the block. Each onset is timed on its own: a stream that drops data under load
// does not shift the later ones.
class Recorder {
  public:
    explicit Recorder(const std::string& device) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kFragment * sizeof(float);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "voice_latency", PA_STREAM_RECORD, device.c_str(), "bench",
                                &spec, nullptr, &attr, &error);
        if (!stream_) {
            std::fprintf(stderr, "voice_latency: cannot record %s: %s\n", device.c_str(),
                         pa_strerror(error));
            return;
        }
        thread_ = std::thread([this] { read(); });
    }
    ~Recorder() {
        finish();
        if (stream_)
            pa_simple_free(stream_);
    }
    bool ok() const { return stream_ != nullptr; }

    // Stops reading; then onsets() holds every onset heard.
    void finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    const std::vector<Clock::time_point>& onsets() const { return onsets_; }

  private:
    void read() {
        std::vector<float> block(kFragment);
        const auto quiet = static_cast<long long>(0.2 * kRate);
        long long position = 0, lastLoud = -quiet - 1;
        while (!stop_) {
            int error = 0;
            if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0)
                return;
            const Clock::time_point now = Clock::now();
            for (size_t i = 0; i < block.size(); ++i, ++position) {
                if (std::fabs(block[i]) < 0.02)
                    continue;
                if (position - lastLoud > quiet) {
                    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
                    const double after = double(block.size() - i) / kRate;
                    onsets_.push_back(now - std::chrono::microseconds(latency) -
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(after)));
                }
                lastLoud = position;
            }
        }
    }

    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<Clock::time_point> onsets_;
};

struct Player {
    std::unique_ptr<mpv_handle, void (*)(mpv_handle*)> mpv{mpv_create(), mpv_terminate_destroy};

    // The outputs libmpv offers now, by name.
    std::vector<std::string> devices() {
        std::vector<std::string> names;
        mpv_node list{};
        if (mpv_get_property(mpv.get(), "audio-device-list", MPV_FORMAT_NODE, &list) < 0)
            return names;
        for (int i = 0; list.format == MPV_FORMAT_NODE_ARRAY && i < list.u.list->num; ++i) {
            const mpv_node& entry = list.u.list->values[i];
            for (int j = 0; entry.format == MPV_FORMAT_NODE_MAP && j < entry.u.list->num; ++j)
                if (std::string(entry.u.list->keys[j]) == "name")
                    names.emplace_back(entry.u.list->values[j].u.string);
        }
        mpv_free_node_contents(&list);
        return names;
    }
};

// One run: the bursts played to `output` ("" = the default) and recorded from `device`;
// the median latency in ms, NaN if the run failed.
double run(const std::string& bursts, const std::string& output, const std::string& device) {
    Recorder recorder(device);
    Player player;
    if (!recorder.ok() || !player.mpv)
        return NAN;
    for (const auto& [name, value] : {std::pair{"ao", "pipewire,pulse,null"},
                                      {"audio-fallback-to-null", "yes"},
                                      {"vid", "no"},
                                      {"vo", "null"},
                                      {"terminal", "no"}})
        mpv_set_option_string(player.mpv.get(), name, value);
    if (mpv_initialize(player.mpv.get()) < 0)
        return NAN;
    const auto chosen = mci::chooseOutput(output, player.devices());
    if (!chosen) {
        std::fprintf(stderr, "voice_latency: libmpv offers no output for %s\n", output.c_str());
        return NAN;
    }
    mpv_set_property_string(player.mpv.get(), "audio-device", chosen->c_str());
    // Let the record stream settle before the music starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const char* load[] = {"loadfile", bursts.c_str(), nullptr};
    if (mpv_command(player.mpv.get(), load) < 0)
        return NAN;
    Clock::time_point started{};
    bool playing = false;
    for (;;) {
        const mpv_event* event = mpv_wait_event(player.mpv.get(), 20);
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && !playing) {
            started = Clock::now();
            playing = true;
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            break;
        }
    }
    recorder.finish();
    if (!playing)
        return NAN;
    // The first onset is the first burst's; each later one belongs to the burst due
    // nearest to it, counted from there.
    std::vector<double> latencies;
    const std::vector<Clock::time_point>& found = recorder.onsets();
    const auto at = [&](Clock::time_point onset) { return seconds(onset - started) - kLead; };
    for (const Clock::time_point onset : found) {
        const double k = std::round((at(onset) - at(found.front())) / kBurstSpacing);
        if (k < kBursts)
            latencies.push_back((at(onset) - k * kBurstSpacing) * 1000);
    }
    if (latencies.size() < kBursts / 2) {
        std::fprintf(stderr, "voice_latency: %zu of %d bursts reached %s\n", latencies.size(),
                     kBursts, device.c_str());
        return NAN;
    }
    return median(latencies);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: voice_latency BURSTS_WAV RUNS\n");
        return 2;
    }
    std::setlocale(LC_NUMERIC, "C");
    const std::string bursts = argv[1];
    const int runs = std::max(1, std::atoi(argv[2]));
    if (!std::ifstream(bursts) && !writeBursts(bursts)) {
        std::fprintf(stderr, "voice_latency: cannot write %s\n", bursts.c_str());
        return 1;
    }
    auto route = audio::openAudioRoute();
    if (!route->create(true)) {
        std::fprintf(stderr, "voice_latency: no voice route: %s\n", route->lastError().c_str());
        return 1;
    }
    std::vector<double> baseline, measured;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(run(bursts, "", "speakers.monitor"));
        measured.push_back(run(bursts, route->playbackDevice(), "tovrik_mic"));
        if (std::isnan(baseline.back()) || std::isnan(measured.back()))
            return 1;
    }
    const double b = median(baseline), m = median(measured);
    std::printf("baseline %.1f measured %.1f added %.1f\n", b, m, m - b);
    return 0;
}
