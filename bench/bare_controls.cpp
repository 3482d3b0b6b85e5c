// A start-up floor of Qt itself: a bare Qt 6 program, none of this program's code, that
// shows two windows of the program's sizes holding as many controls of the same kinds,
// with Chinese captions of the same lengths: a titled 663 x 431 window (12 labels, 2
// group boxes, 7 edit boxes, 12 push buttons, a check box, 2 tool buttons, 6 captions
// drawn without a background, 2 sliders, a list view, 3 menus) and, owned by it, a
// frameless 297 x 391 window beside it (3 push buttons, a tool button, 14 captions, one
// of them hidden). Set beside the empty window, it shows what drawing this much Chinese
// text in Qt widgets costs before any program logic runs.
//
//   bare_controls [styled]    styled: an application-wide style sheet of a dozen rules
//                             and a palette, set after the windows are shown, as a
//                             program's skin is

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStringListModel>
#include <QToolButton>
#include <cstring>

namespace {

template <class W> W* at(W* widget, int x, int y, int width, int height, const QString& text = {}) {
    widget->setGeometry(x, y, width, height);
    if constexpr (requires { widget->setText(text); }) {
        if (!text.isEmpty())
            widget->setText(text);
    }
    return widget;
}

QLabel* caption(QWidget* parent, int x, int y, int width, int height, const QString& text,
                bool transparent) {
    auto* label = at(new QLabel(parent), x, y, width, height, text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (transparent)
        label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

void fillMainWindow(QWidget& window) {
    caption(&window, 8, 8, 296, 24, u"音乐播放与自动操作的演示窗口"_qs, false);
    auto* settings = at(new QGroupBox(u"位置设置"_qs, &window), 8, 40, 352, 156);
    caption(settings, 8, 12, 312, 24, u"横坐标从左到右增大，纵坐标从上到下增大，单位像素"_qs,
            false);
    const char16_t* rows[] = {u"第一处位置：", u"第二处位置：", u"第三处位置："};
    for (int row = 0; row < 3; ++row) {
        const int y = 45 + row * 36;
        caption(settings, 16, y, 88, 20, QString::fromUtf16(rows[row]), false);
        at(new QLineEdit(u"80"_qs, settings), 130, y, 40, 20);
        caption(settings, 112, y, 16, 24, u"横"_qs, false);
        at(new QLineEdit(u"700"_qs, settings), 200, y, 40, 20);
        caption(settings, 184, y, 16, 24, u"纵"_qs, false);
        at(new QPushButton(settings), 256, y, 72, 24, u"试一下位置"_qs);
    }
    at(new QCheckBox(settings), 263, 229, 101, 24, u"显示指针轨迹"_qs);
    at(new QLineEdit(u"1.0"_qs, &window), 256, 104, 48, 16);
    auto* notes = at(new QGroupBox(u"怎样使用"_qs, &window), 8, 216, 344, 128);
    auto* help = caption(notes, 8, 16, 328, 104,
                         u"使用方法如下：\n\n一、先把三个位置调到合适的地方\n\n"
                         "二、挑选想听的歌曲，双击开始后再停下来\n\n三、按下开始按钮"_qs,
                         false);
    help->setWordWrap(true);
    at(new QPushButton(&window), 32, 352, 96, 24, u"开始运行"_qs);
    at(new QPushButton(&window), 248, 352, 88, 24, u"交流群组"_qs);
    at(new QToolButton(&window), 593, 0, 25, 18)->setAutoRaise(true);
    at(new QToolButton(&window), 620, 0, 38, 18)->setAutoRaise(true);
    caption(&window, 553, 4, 32, 16, u"外观"_qs, true);
    caption(&window, 383, 26, 248, 16, u"尚未播放"_qs, true);
    caption(&window, 485, 40, 48, 24, u"00:00"_qs, true);
    caption(&window, 616, 64, 32, 16, u"00:00"_qs, true);
    at(new QSlider(Qt::Horizontal, &window), 365, 72, 288, 16);
    caption(&window, 520, 88, 40, 24, u"音量："_qs, true);
    at(new QSlider(Qt::Horizontal, &window), 560, 94, 88, 16);
    const struct {
        int x, y, width, height;
        const char16_t* text;
    } buttons[] = {{376, 120, 48, 24, u"前一首"},   {437, 120, 45, 24, u"开始"},
                   {504, 120, 48, 24, u"停下"},     {567, 117, 45, 27, u"后一首"},
                   {370, 160, 70, 30, u"加入歌曲"}, {456, 160, 72, 30, u"移除歌曲"},
                   {536, 161, 64, 30, u"播放顺序"}};
    for (const auto& b : buttons)
        at(new QPushButton(&window), b.x, b.y, b.width, b.height, QString::fromUtf16(b.text));
    caption(&window, 616, 157, 32, 24, u"歌词"_qs, true);
    auto* list = at(new QListView(&window), 367, 192, 284, 192);
    list->setModel(new QStringListModel(list));
    for (const char16_t* title : {u"加入", u"移除", u"顺序"}) {
        auto* menu = new QMenu(QString::fromUtf16(title), &window);
        menu->addAction(u"第一项"_qs);
        menu->addAction(u"第二项"_qs);
    }
}

void fillSideWindow(QWidget& window) {
    at(new QPushButton(&window), 7, 35, 64, 24, u"选择歌词"_qs);
    at(new QPushButton(&window), 79, 35, 48, 24, u"选项"_qs);
    at(new QPushButton(&window), 136, 35, 48, 24, u"说明"_qs);
    caption(&window, 42, 2, 48, 24, u"歌词"_qs, true);
    at(new QToolButton(&window), 260, -1, 38, 18)->setAutoRaise(true);
    const int tops[] = {83, 108, 133, 158, 183, 208, 233, 258, 283, 308, 341};
    for (int top : tops)
        caption(&window, 6, top, 280, 25, {}, true);
    caption(&window, 73, 173, 128, 40, u"暂无歌词\n点这里查找"_qs, true)->hide();
    caption(&window, 83, 193, 104, 24, u"简单的音乐播放器"_qs, true);
}

// A skin of the usual kind: the palette's colours and a style sheet that takes them up.
void applyStyle() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(236, 240, 232));
    palette.setColor(QPalette::Button, QColor(220, 230, 210));
    palette.setColor(QPalette::Highlight, QColor(90, 140, 80));
    QApplication::setPalette(palette);
    qApp->setStyleSheet(uR"(
QPushButton { background-color: palette(button); border: 1px solid palette(dark);
              border-radius: 3px; padding: 2px 6px; }
QPushButton:hover { background-color: palette(midlight); }
QPushButton:pressed { background-color: palette(mid); }
QLineEdit { background-color: palette(base); border: 1px solid palette(mid); }
QLineEdit:focus { border-color: palette(highlight); }
QListView { background-color: palette(base); border: 1px solid palette(dark); }
QSlider::groove:horizontal { height: 4px; background: palette(mid); }
QSlider::handle:horizontal { width: 10px; margin: -4px 0; background: palette(button); }
QGroupBox { border: 1px solid palette(mid); border-radius: 4px; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; }
QMenu { background-color: palette(base); border: 1px solid palette(dark); }
QToolTip { border: 1px solid palette(dark); }
)"_qs);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"bare Qt controls"_qs);
    window.resize(663, 431);
    fillMainWindow(window);
    window.show();
    QWidget side(&window, Qt::Window | Qt::FramelessWindowHint);
    side.resize(297, 391);
    fillSideWindow(side);
    side.move(window.frameGeometry().right() + 6, window.frameGeometry().top());
    side.show();
    if (argc > 1 && std::strcmp(argv[1], "styled") == 0)
        applyStyle();
    return QApplication::exec();
}
