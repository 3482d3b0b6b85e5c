// The baseline for start-up and for a program at rest: a bare Qt 6 program showing one
// empty window the size of the program's main window.
//
//   bare_window

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.resize(663, 431);
    window.show();
    return QApplication::exec();
}
