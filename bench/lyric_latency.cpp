// How long after its time tag each lyric line becomes the shown line, over a whole song.
// Runs the whole program in this process, on the real libmpv layer, with one song whose
// lyric file lies beside it, and records the moment the current-line label paints each
// new line. The layer plays through libmpv's null audio output, which starts the moment
// it is unpaused and then runs in real time (libmpv's time-pos trails that clock by
// about 1 ms), so the song's clock is taken as 0 when the last play command is sent
// (start-up may open and play the song more than once). A probed sound output starts
// tens of milliseconds later, by a delay no program can see, so it is not used here.
//
//   lyric_latency SONG            SONG.lrc beside it: lines "[mm:ss.xx]text", texts unique
//
// Prints: lines N shown M median MS worst MS earliest MS behind MEDIAN-MS WORST-MS
// (the last two: how far the position answers the lyric timer read lagged the song).

#include "lyrics/lyric_display.h"
#include "platform/input/x11_hotkey.h"
#include "platform/mci/mpv_mci.h"
#include "platform/paths/program_folders.h"
#include "player/media_player.h"
#include "shell/controls.h"
#include "startup.h"
#include "text/files.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The real layer, remembering when the last play command went out and how far each
// position answer since then fell behind the song's clock (ms).
class TimedMci : public mci::Mci {
  public:
    explicit TimedMci(mci::Mci& real) : real_(real) {}
    int open(const std::string& deviceType, const std::string& element,
             const std::string& alias) override {
        return real_.open(deviceType, element, alias);
    }
    int sendString(const std::string& command, std::string* reply, int replySize) override {
        if (command.starts_with("play ")) {
            playSent = Clock::now();
            behind.clear();
        }
        const int result = real_.sendString(command, reply, replySize);
        if (result == mci::kOk && playSent && reply && command.ends_with(" position"))
            behind.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - *playSent).count() -
                std::atof(reply->c_str()));
        return result;
    }
    std::optional<Clock::time_point> playSent;
    std::vector<double> behind;

  private:
    mci::Mci& real_;
};

// Records when the current-line label paints a text it did not show before.
class PaintWatch : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object == lyrics::lyricLabels().current.data()) {
            Text text = caption(lyrics::lyricLabels().current.data());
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
        if (line.ends_with('\r'))
            line.pop_back();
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
    mci::MpvMci layer({{{"ao", "null"}}, 5000});
    TimedMci timed(layer);
    player::mediaPlayer().setMci(timed);
    PaintWatch watch;
    app.installEventFilter(&watch);
    X11Hotkey stopKey, lyricsKey;
    startProgram(stopKey, lyricsKey);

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
        std::printf("lines %zu shown %zu median %.1f worst %.1f earliest %.1f behind %.1f %.1f\n",
                    tags.size(), late.size(), median(late),
                    *std::max_element(late.begin(), late.end()),
                    *std::min_element(late.begin(), late.end()), median(timed.behind),
                    *std::max_element(timed.behind.begin(), timed.behind.end()));
        std::fflush(stdout);
        // The figures are out; the program's own ending has nothing to add to them.
        _exit(0);
    });
    done.start(100);
    return QApplication::exec();
}
