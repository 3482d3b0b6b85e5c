#include "lyrics/lyrics_window.h"

#include "lyrics/docking.h"
#include "shell/form_builders.h"

namespace lyrics {

namespace {

struct Docking {
    bool docked = false;
    int offsetX = 0; // lyrics left - main left, fixed when docking
    int offsetY = 0; // lyrics top - main top, fixed when docking
};
Docking docking;
TransparentLabel* lyricsLabelBuilt = nullptr; // the main window's 歌词标签 built last

WindowBox boxOf(const Form& window) {
    return {window.left(), window.top(), window.outerWidth(), window.outerHeight()};
}

void followMainWindow() {
    LyricsForm* lyrics = lyricsForm();
    if (!docking.docked || !lyrics)
        return;
    MainForm& main = mainForm();
    MoveControl(lyrics, main.left() + docking.offsetX, main.top() + docking.offsetY);
}

void toggleLyricsWindow() {
    if (FormExists(FormId::Lyrics))
        CloseForm(FormId::Lyrics);
    else
        openLyricsWindowBeside();
}

} // namespace

LyricsForm::LyricsForm(QWidget* owner) : Form(FormId::Lyrics, owner, 297, 391) {
    setObjectName(u"歌词窗口"_qs);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle({});
    setAttribute(Qt::WA_DeleteOnClose);
    setDraggable(true);

    关联按钮 = button(this, "关联按钮", 7, 35, 64, 24, "关联歌词");
    设置按钮 = button(this, "设置按钮", 79, 35, 48, 24, "设置");
    关于按钮 = button(this, "关于按钮", 136, 35, 48, 24, "关于");
    标题标签 = tlabel(this, "标题标签", 42, 2, 48, 24, "歌词");
    关闭按钮 =
        place(new PictureButton(this, PictureButton::Picture::Close), "关闭按钮", 260, -1, 38, 18);
    static const int tops[] = {83, 108, 133, 158, 183, 208, 233, 258, 283, 308, 341};
    for (int i = 1; i <= 11; ++i) {
        Text name = "透明标签" + std::to_string(i);
        透明标签[i] = tlabel(this, name.c_str(), 6, tops[i - 1], 280, 25);
    }
    没有找到 = tlabel(this, "没有找到", 73, 173, 128, 40, "没有找到歌词\r\n单击这里匹配歌词");
    没有找到->hide();
    标签 = tlabel(this, "标签", 83, 193, 104, 24, "Sorvel音乐播放器");
    lyricTimer = new FormTimer(this, "时钟1");

    connect(关闭按钮, &QToolButton::clicked, this, &QWidget::close);
}

LyricsForm* lyricsForm() {
    return qobject_cast<LyricsForm*>(form(FormId::Lyrics));
}

void openLyricsWindowBeside() {
    MainForm& main = mainForm();
    LoadForm(FormId::Lyrics, &main, false);
    if (LyricsForm* lyrics = lyricsForm())
        MoveControl(lyrics, main.left() + main.outerWidth() + 5, main.top());
}

void openLyricsWindowDocked() {
    openLyricsWindowBeside();
    docking.docked = true;
}

void dockLyricsWindow() {
    LyricsForm* window = lyricsForm();
    if (!window)
        return;
    DockPlacement placement = dockPlacement(boxOf(*window), boxOf(mainForm()));
    docking = {placement.docked, placement.offsetX, placement.offsetY};
    // Moving raises this handler again; the snapped position then stays as it is.
    if (placement.left != window->left() || placement.top != window->top())
        MoveControl(window, placement.left, placement.top);
}

bool lyricsWindowDocked() {
    return docking.docked;
}

void resetDocking() {
    docking = {};
}

void registerLyricsWindowHandlers() {
    bindEvent(FormId::Lyrics, Event::PositionChanged, [](const EventArgs&) { dockLyricsWindow(); });
    bindEvent(FormId::Main, Event::PositionChanged, [](const EventArgs&) { followMainWindow(); });
}

void buildPanel(Form& window) {
    lyricsLabelBuilt = tlabel(&window, "歌词标签", 616, 157, 32, 24, "歌词");
    QObject::connect(lyricsLabelBuilt, &TransparentLabel::pressed, lyricsLabelBuilt,
                     toggleLyricsWindow);
}

TransparentLabel* lyricsLabel() {
    return lyricsLabelBuilt;
}

} // namespace lyrics
