// The floor under a word-timed song: a bare Qt 6 window the size of the lyrics window,
// none of this program's code, whose one line of text is filled in a second colour from
// the left. The fill moves on by a pixel every 10 ms and only the strip it moved over is
// repainted, as a sung line's fill does at its fastest. What it costs is what any Qt
// program pays for such a fill, whatever else it does.
//
//   bare_karaoke

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// One line of text: unsung in grey, sung in blue up to `fill` pixels from the left.
class Line : public QWidget {
  public:
    explicit Line(QWidget* parent) : QWidget(parent) {}

    // Moves the fill on by a pixel (back to the start past the end) and repaints the strip
    // that changed.
    void advance() {
        const int before = fill_;
        fill_ = fill_ >= width() ? 0 : fill_ + 1;
        if (fill_ == 0)
            update();
        else
            update(before, 0, fill_ - before, height());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::gray);
        painter.drawText(rect(), Qt::AlignCenter, text_);
        painter.setClipRect(0, 0, fill_, height());
        painter.setPen(Qt::blue);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

  private:
    QString text_ = u"word1 word2 word3 word4 一句被唱着的歌词"_qs;
    int fill_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"歌词"_qs);
    window.resize(297, 391);
    Line line(&window);
    line.setGeometry(6, 173, 280, 25);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &line, &Line::advance);
    timer.start(10);
    window.show();
    return QApplication::exec();
}
