// The baselines for start-up and for the lyric timer: a bare Qt 6 program showing one
// empty window the size of the program's main window, with a timer firing every
// TIMER_MS and doing nothing when that is given.
//
//   bare_window [TIMER_MS]

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer timer;
    if (argc > 1)
        timer.start(std::atoi(argv[1]));
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.resize(663, 431);
    window.show();
    return QApplication::exec();
}
