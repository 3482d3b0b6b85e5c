// Saves the X screen (or a part of it) as a PNG file, for looking at the running program
// under Xvfb on machines without xwd:
//   capture_screen OUTPUT.png [X Y WIDTH HEIGHT]

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: capture_screen OUTPUT.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1); // the real screen, never an offscreen one
    QGuiApplication app(argc, argv);
    int x = 0, y = 0, width = -1, height = -1;
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, width, height);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "capture_screen: cannot capture into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
