// How the push-to-talk key and the music meet in the virtual microphone, with the built
// program on the sound server the environment names (PULSE_SERVER, PIPEWIRE_RUNTIME_DIR)
// and the X server of DISPLAY.
//
//   push_to_talk_latency PROGRAM SONG RUNS
//
// PROGRAM is a copy of the program in a folder of its own, with its key guard beside it
// and an options file that turns the microphone on and names F9 as the push-to-talk key;
// SONG is loud from its first sample to its last. The program starts without a song; once
// its microphone `tovrik_mic` is there, a record stream with 5 ms fragments listens to it,
// and each run hands SONG to the program as a later start does, which plays it from a
// stopped player. Meanwhile F9's state is read from the X server every 0.2 ms:
//   lead: from the key going down to the song's first sample heard in the microphone;
//   tail: from the song's last sample heard there to the key coming up (its end).
// A sample's time is the time its block was read less the stream's latency then and the
// samples after it in the block. Each figure is the median over RUNS runs. Prints
//   lead MS tail MS

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kFragment = kRate / 200; // 5 ms
constexpr auto kDeadline = std::chrono::seconds(30);
// The microphone carries digital silence between songs; the player's volume slider starts
// at 30 (libmpv's cubic volume: under 3 % of the song's level), so anything above this is
// the song.
constexpr float kHeard = 0.0005f;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? NAN : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// When the song was first and last heard in the microphone.
struct Heard {
    std::optional<Clock::time_point> first, last;
};

pa_simple* openMicrophone() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = kFragment * sizeof(float);
    int error = 0;
    return pa_simple_new(nullptr, "push_to_talk_latency", PA_STREAM_RECORD, "tovrik_mic", "bench",
                         &spec, nullptr, &attr, &error);
}

// Reads `microphone` until `done` has held for half a second (what the microphone still
// carries after the key is up belongs to the figures too) or the deadline passed.
Heard hear(pa_simple* microphone, const std::atomic<bool>& done) {
    Heard heard;
    std::vector<float> block(kFragment);
    const Clock::time_point deadline = Clock::now() + kDeadline;
    std::optional<Clock::time_point> end;
    while (Clock::now() < (end ? *end : deadline)) {
        if (!end && done)
            end = Clock::now() + std::chrono::milliseconds(500);
        int error = 0;
        if (pa_simple_read(microphone, block.data(), block.size() * sizeof(float), &error) < 0)
            break;
        const Clock::time_point now = Clock::now();
        const auto latency = std::chrono::microseconds(pa_simple_get_latency(microphone, &error));
        for (size_t i = 0; i < block.size(); ++i) {
            if (std::fabs(block[i]) < kHeard)
                continue;
            const auto after = std::chrono::duration<double>(double(block.size() - i) / kRate);
            heard.last = now - latency - std::chrono::duration_cast<Clock::duration>(after);
            if (!heard.first)
                heard.first = heard.last;
        }
    }
    return heard;
}

class KeyWatch {
  public:
    KeyWatch() : display_(XOpenDisplay(nullptr), XCloseDisplay) {
        if (display_)
            code_ = XKeysymToKeycode(display_.get(), XK_F9);
    }
    bool ok() const { return code_ != 0; }
    // The time the key was seen `down` (or up); nothing when it was not within the deadline.
    std::optional<Clock::time_point> waitUntil(bool down) {
        const Clock::time_point end = Clock::now() + kDeadline;
        while (Clock::now() < end) {
            char keys[32];
            XQueryKeymap(display_.get(), keys);
            if (((keys[code_ / 8] >> (code_ % 8)) & 1) == down)
                return Clock::now();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

  private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
    KeyCode code_ = 0;
};

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// A record stream asked for a source that is not there records the default one instead:
// the server's list says whether the program's microphone is up.
bool microphoneThere() {
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen("pactl list short sources", "r"), pclose);
    char line[512];
    while (list && std::fgets(line, sizeof line, list.get()))
        if (std::string(line).find("\ttovrik_mic\t") != std::string::npos)
            return true;
    return false;
}

struct Run {
    double lead;
    double tail;
};

std::optional<Run> run(const std::string& program, const std::string& song, KeyWatch& key) {
    std::unique_ptr<pa_simple, void (*)(pa_simple*)> microphone(openMicrophone(), pa_simple_free);
    if (!microphone) {
        std::fprintf(stderr, "push_to_talk_latency: cannot record tovrik_mic\n");
        return std::nullopt;
    }
    // F9 watched on a thread of its own while this one listens.
    std::optional<Clock::time_point> down, up;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        down = key.waitUntil(true);
        if (down)
            up = key.waitUntil(false);
        done = true;
    });
    // A later start hands the song over and ends.
    const pid_t later = spawn({program, song});
    if (later > 0)
        waitpid(later, nullptr, 0);
    const Heard heard = hear(microphone.get(), done);
    watcher.join();
    if (!down || !up || !heard.first) {
        std::fprintf(stderr, "push_to_talk_latency: %s\n",
                     !down ? "F9 never went down"
                     : !up ? "F9 never came up"
                           : "the microphone carried no music");
        return std::nullopt;
    }
    return Run{ms(*heard.first - *down), ms(*up - *heard.last)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: push_to_talk_latency PROGRAM SONG RUNS\n");
        return 2;
    }
    std::setlocale(LC_NUMERIC, "C");
    const std::string program = argv[1], song = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    KeyWatch key;
    if (!key.ok()) {
        std::fprintf(stderr, "push_to_talk_latency: no X display\n");
        return 1;
    }
    const pid_t first = spawn({program});
    if (first < 0)
        return 1;
    const Clock::time_point end = Clock::now() + kDeadline;
    while (!microphoneThere() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<double> leads, tails;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> r = run(program, song, key);
        if (!r) {
            std::fprintf(stderr, "push_to_talk_latency: run %d failed\n", i + 1);
            break;
        }
        leads.push_back(r->lead);
        tails.push_back(r->tail);
    }
    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    if (leads.size() != static_cast<size_t>(runs))
        return 1;
    std::printf("lead %.1f tail %.1f\n", median(leads), median(tails));
    return 0;
}
