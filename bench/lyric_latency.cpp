// How long after its time tag each lyric line becomes the shown line, over a whole song.
// Runs the whole program in this process, on the real libmpv layer, with one song whose
// lyric file lies beside it, and records the moment the current-line label paints each
// new line. The reference clock is the song's own: it starts when the play command is
// sent and runs in real time. An audio output that starts late only makes the figures
// larger, never smaller.
//
//   lyric_latency SONG            SONG.lrc beside it: lines "[mm:ss.xx]text", texts unique
//
// Prints: lines N shown M median MS worst MS earliest MS

#include "player/media_player.h"
#include "shell/controls.h"
#include "shell/files.h"
#include "shell/globals.h"
#include "startup.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The real layer, remembering when the first play command went out.
class TimedMci : public mci::Mci {
  public:
    explicit TimedMci(mci::Mci& real) : real_(real) {}
    int open(const std::string& deviceType, const std::string& element,
             const std::string& alias) override {
        return real_.open(deviceType, element, alias);
    }
    int sendString(const std::string& command, std::string* reply, int replySize) override {
        if (!playSent && command.starts_with("play "))
            playSent = Clock::now();
        return real_.sendString(command, reply, replySize);
    }
    std::optional<Clock::time_point> playSent;

  private:
    mci::Mci& real_;
};

// Records when the current-line label paints a text it did not show before.
class PaintWatch : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object == g_currentLineLabel.data()) {
            Text text = caption(g_currentLineLabel.data());
            if (text != last_) {
                shown.push_back({Clock::now(), text});
                last_ = text;
            }
        }
        return false;
    }
    std::vector<std::pair<Clock::time_point, Text>> shown;

  private:
    Text last_;
};

// Tag (ms) of each timed line of the lyric file, by text.
std::map<Text, int> readTags(const std::string& path) {
    std::map<Text, int> tags;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        int minutes = 0, seconds = 0, hundredths = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "[%d:%d.%d]%n", &minutes, &seconds, &hundredths, &consumed) ==
                3 &&
            consumed > 0)
            tags[line.substr(consumed)] = (minutes * 60 + seconds) * 1000 + hundredths * 10;
    }
    return tags;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lyric_latency SONG\n");
        return 2;
    }
    const std::string song = argv[1];
    const std::map<Text, int> tags = readTags(song.substr(0, song.rfind('.')) + ".lrc");
    if (tags.empty()) {
        std::fprintf(stderr, "lyric_latency: no timed lines beside %s\n", argv[1]);
        return 1;
    }
    int lastTag = 0;
    for (const auto& [text, tag] : tags)
        lastTag = std::max(lastTag, tag);

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The program keeps its files beside the song, not beside this benchmark.
    SetProgramDirectory(song.substr(0, song.rfind('/')));
    SetCommandLine(argc, argv);
    TimedMci timed(realMci());
    mediaPlayer().setMci(timed);
    PaintWatch watch;
    app.installEventFilter(&watch);
    startProgram();

    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!timed.playSent ||
            Clock::now() < *timed.playSent + std::chrono::milliseconds(lastTag + 1000))
            return;
        std::vector<double> late;
        for (const auto& [when, text] : watch.shown) {
            const auto tag = tags.find(text);
            if (tag != tags.end())
                late.push_back(
                    std::chrono::duration<double, std::milli>(when - *timed.playSent).count() -
                    tag->second);
        }
        if (late.empty()) {
            std::fprintf(stderr, "lyric_latency: no lyric line was shown\n");
            _exit(1);
        }
        std::printf("lines %zu shown %zu median %.1f worst %.1f earliest %.1f\n", tags.size(),
                    late.size(), median(late), *std::max_element(late.begin(), late.end()),
                    *std::min_element(late.begin(), late.end()));
        std::fflush(stdout);
        // The figures are out; the program's own ending has nothing to add to them.
        _exit(0);
    });
    done.start(100);
    return QApplication::exec();
}
