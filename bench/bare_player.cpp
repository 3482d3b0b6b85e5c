// The baseline for memory while a song plays: a bare Qt 6 window and one libmpv instance
// playing the file named on the command line, with the audio options the program uses.
//
//   bare_player SONG

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <memory>
#include <mpv/client.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_player SONG\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt player"));
    window.resize(663, 431);
    window.show();

    std::unique_ptr<mpv_handle, void (*)(mpv_handle*)> mpv(mpv_create(), mpv_terminate_destroy);
    if (!mpv) {
        std::fprintf(stderr, "bare_player: libmpv did not start\n");
        return 1;
    }
    for (const auto& [name, value] : {std::pair{"audio-fallback-to-null", "yes"},
                                      {"vid", "no"},
                                      {"vo", "null"},
                                      {"keep-open", "yes"}})
        mpv_set_option_string(mpv.get(), name, value);
    const char* load[] = {"loadfile", argv[1], nullptr};
    if (mpv_initialize(mpv.get()) < 0 || mpv_command(mpv.get(), load) < 0) {
        std::fprintf(stderr, "bare_player: cannot play %s\n", argv[1]);
        return 1;
    }
    // Events are drained at the pace of the program's player timer.
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&mpv] {
        while (mpv_wait_event(mpv.get(), 0)->event_id != MPV_EVENT_NONE) {
        }
    });
    drain.start(500);
    return QApplication::exec();
}
