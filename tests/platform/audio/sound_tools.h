#pragma once
// Tests against a real sound server: reaching the server a CTest fixture started (see
// sound_server.sh), asking it with pactl, playing a tone into a device and recording one
// with parecord, and measuring a recording with sox.

#include "platform/mci/tone.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sound {

// Points the sound libraries of this process, and of the tools it starts, at the server
// kept in `dir`. The test's own runtime folder stays as it is.
inline void useServer(const std::string& dir) {
    setenv("PIPEWIRE_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + dir + "/runtime/pulse/native").c_str(), 1);
}

// A program started in the background, killed (if still running) and reaped at the end.
class Child {
  public:
    // Starts `args` (the first is the program, found on the PATH) with its output in
    // `output` (or /dev/null).
    explicit Child(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // Sends `signal`, then waits for the end.
    int stop(int signal) {
        if (pid_ > 0)
            kill(pid_, signal);
        return wait();
    }

    // Waits for the end; the wait status, or -1 if nothing was started.
    int wait() {
        if (pid_ <= 0)
            return -1;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
};

inline std::string readFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs `args` to its end; its output (stdout and stderr), or nothing if it failed.
inline std::optional<std::string> runOutput(const std::vector<std::string>& args) {
    char path[] = "/tmp/tovrik-sound-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return std::nullopt;
    close(fd);
    Child child(args, path);
    const int status = child.wait();
    std::string text = readFile(path);
    unlink(path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// The second column of pactl's short list of `kind`: the names of the "sinks" or
// "sources", the sink of each of the "sink-inputs".
inline std::vector<std::string> deviceNames(const std::string& kind) {
    std::vector<std::string> names;
    std::istringstream lines(runOutput({"pactl", "list", "short", kind}).value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, name;
        if (fields >> index >> name)
            names.push_back(name);
    }
    return names;
}

inline bool hasDevice(const std::string& kind, const std::string& name) {
    for (const std::string& n : deviceNames(kind)) {
        if (n == name)
            return true;
    }
    return false;
}

// How many sinks carry `name`, also with a number added (`name.2`).
inline int sinksNamed(const std::string& name) {
    int count = 0;
    for (const std::string& n : deviceNames("sinks"))
        count += n == name || n.rfind(name + ".", 0) == 0 ? 1 : 0;
    return count;
}

// How many of the server's playing streams ("sink-inputs") go into the sink `name`.
inline int streamsInto(const std::string& name) {
    std::string sinkIndex;
    std::istringstream sinks(runOutput({"pactl", "list", "short", "sinks"}).value_or(""));
    for (std::string line; std::getline(sinks, line);) {
        std::istringstream fields(line);
        std::string index, sink;
        if (fields >> index >> sink && sink == name)
            sinkIndex = index;
    }
    if (sinkIndex.empty())
        return 0;
    int count = 0;
    std::istringstream streams(runOutput({"pactl", "list", "short", "sink-inputs"}).value_or(""));
    for (std::string line; std::getline(streams, line);) {
        std::istringstream fields(line);
        std::string index, sink;
        if (fields >> index >> sink && sink == sinkIndex)
            ++count;
    }
    return count;
}

// The server's modules, devices and streams, for a failure's message.
inline std::string serverState() {
    std::string text;
    for (const char* kind : {"modules", "sinks", "sink-inputs", "sources", "source-outputs"})
        text += std::string(kind) + ":\n" +
                runOutput({"pactl", "list", "short", kind}).value_or("(no answer)\n");
    return text;
}

// Unloads what a run of the program left on a PulseAudio server, the modules that name
// one of its devices, newest first; a PipeWire server drops a run's nodes by itself.
inline void unloadLeftRoute() {
    std::vector<std::string> indices;
    std::istringstream lines(runOutput({"pactl", "list", "short", "modules"}).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index;
        if (line.find("tovrik_") != std::string::npos && fields >> index)
            indices.push_back(index);
    }
    for (auto index = indices.rbegin(); index != indices.rend(); ++index)
        runOutput({"pactl", "unload-module", *index});
}

// The server's default "sink" or "source" by name; "" without an answer.
inline std::string defaultDevice(const std::string& kind) {
    std::string name = runOutput({"pactl", "get-default-" + kind}).value_or("");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    return name;
}

inline std::string defaultSource() {
    return defaultDevice("source");
}

// Records `seconds` of `device` into the WAV file `path`. parecord asks for a short
// fragment size (it would otherwise hold back seconds of audio) and is stopped with
// SIGINT, since SIGTERM cuts the file's header short.
inline bool record(const std::string& device, const std::string& path, double seconds) {
    unlink(path.c_str()); // the size of an older recording must not end this one
    Child recorder({"parecord", "--latency-msec=50", "--rate=44100", "--channels=2",
                    "--format=s16le", "--file-format=wav", "-d", device, path});
    if (!recorder.started())
        return false;
    const off_t enough = 44 + static_cast<off_t>(seconds * 44100) * 4;
    const bool full = QTest::qWaitFor(
        [&] {
            struct stat info {};
            return stat(path.c_str(), &info) == 0 && info.st_size >= enough;
        },
        15000);
    const int status = recorder.stop(SIGINT);
    return full && WIFEXITED(status);
}

struct Measure {
    double frequency = 0; // sox's rough frequency of the first channel, Hz
    double rms = 0;       // RMS amplitude, 1.0 = full scale
};

// Where the measured span starts: 0.5 s after the first sound (past the route's latency
// and the start of freshly linked streams, which PipeWire's PulseAudio service stutters
// in once), or 0.3 s in, when whatever was under way when the recording started has
// passed.
enum class From { FirstSound, Settled };

// The first channel of a WAV file (sox reads a wrong rough frequency of stereo), or
// nothing if sox failed or the file has no sound where the window lies.
inline std::optional<Measure> measureWindow(const std::string& path, From from, double start,
                                            double length) {
    std::vector<std::string> args{"sox", path, "-n", "remix", "1"};
    if (from == From::FirstSound)
        args.insert(args.end(), {"silence", "1", "0.01", "1%"});
    args.insert(args.end(), {"trim", std::to_string(start + (from == From::FirstSound ? 0.5 : 0.3)),
                             std::to_string(length), "stat"});
    const std::optional<std::string> report = runOutput(args);
    if (!report)
        return std::nullopt;
    Measure m;
    bool haveFrequency = false, haveRms = false;
    std::istringstream lines(*report);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        const double value = std::atof(line.c_str() + colon + 1);
        if (key.rfind("Rough", 0) == 0)
            m.frequency = value, haveFrequency = true;
        else if (key.rfind("RMS     amplitude", 0) == 0)
            m.rms = value, haveRms = true;
    }
    if (!haveFrequency || !haveRms || std::isnan(m.rms))
        return std::nullopt;
    return m;
}

// The recording in `path` cut into quarter seconds over `seconds` of the measured span:
// a single stutter then spoils one window instead of the whole figure. Empty if any
// window could not be measured.
inline std::vector<Measure> measureWindows(const std::string& path, From from, double seconds) {
    constexpr double kWindow = 0.25;
    std::vector<Measure> windows;
    for (double start = 0; start + kWindow <= seconds + 1e-9; start += kWindow) {
        const auto m = measureWindow(path, from, start, kWindow);
        if (!m)
            return {};
        windows.push_back(*m);
    }
    return windows;
}

// Records 5 s of `device` into the WAV file `path` and measures 1.5 s of it in quarter
// seconds (empty if recording or measuring failed). The recording is longer than the
// span: PulseAudio's loopback (which buffers 200 ms towards the speakers) starts to carry
// sound about 1 s after its source does, and up to 3 s later on a loaded machine.
inline std::vector<Measure> listen(const std::string& device, const std::string& path, From from) {
    if (!record(device, path, 5))
        return {};
    return measureWindows(path, from, 1.5);
}

// The level (dBFS) of the band `low`..`high` Hz of the first channel in the span of the
// WAV file at `path`; nothing if sox could not measure it. Digital silence gives -infinity.
inline std::optional<double> bandLevel(const std::string& path, double low, double high,
                                       double start, double length) {
    const std::optional<std::string> report =
        runOutput({"sox", path, "-n", "remix", "1", "trim", std::to_string(start),
                   std::to_string(length), "sinc", "-t", "40", // a steep edge: the bands lie close
                   std::to_string(low) + "-" + std::to_string(high), "stat"});
    if (!report)
        return std::nullopt;
    const size_t at = report->find("RMS     amplitude:");
    if (at == std::string::npos)
        return std::nullopt;
    const double rms = std::atof(report->c_str() + at + 18);
    return std::isnan(rms) ? std::nullopt : std::optional(20 * std::log10(rms));
}

// How many windows hold a tone of `frequency` (± 2 Hz) louder than `minRms`. A few
// windows, not all: the servers' real-time threads drop buffers when the machine is
// loaded, and PipeWire's PulseAudio service stutters about every two seconds on headless
// null sinks even when idle. A tone against silence or noise is what the tests tell
// apart, and a dropped buffer cannot turn that over.
inline int windowsHolding(const std::vector<Measure>& windows, double frequency, double minRms) {
    int count = 0;
    for (const Measure& m : windows)
        count += std::abs(m.frequency - frequency) <= 2 && m.rms > minRms ? 1 : 0;
    return count;
}

inline double loudest(const std::vector<Measure>& windows) {
    double rms = 0;
    for (const Measure& m : windows)
        rms = std::max(rms, m.rms);
    return rms;
}

} // namespace sound
