// The floor under a stopped song: a bare Qt 6 window, none of this program's code, whose
// 500 ms timer moves its Chinese title one character to the left, as a title marquee
// does. What it costs is what any program pays for such a marquee, whatever else it does.
//
//   bare_marquee

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"正在播放 - 一首歌的名字 "_qs);
    window.resize(663, 431);
    QTimer marquee;
    QObject::connect(&marquee, &QTimer::timeout, [&window] {
        const QString title = window.windowTitle();
        window.setWindowTitle(title.mid(1) + title.left(1));
    });
    marquee.start(500);
    window.show();
    return QApplication::exec();
}
