#include "lyrics/lyrics_window.h"

#include "lyrics/desktop_lyrics.h"
#include "lyrics/docking.h"
#include "lyrics/lyric_line_look.h"
#include "lyrics/lyric_shift.h"
#include "lyrics/lyrics.h"
#include "platform/window/compositor_placement.h"
#include "shell/form_builders.h"

#include <QKeyEvent>
#include <QMoveEvent>
#include <QTimer>
#include <algorithm>

namespace lyrics {

namespace {

struct Docking {
    bool docked = false;
    int offsetX = 0; // lyrics left - main left, taken at the user's last move
    int offsetY = 0; // lyrics top - main top, taken at the user's last move
};
Docking docking;

WindowBox boxOf(const Form& window) {
    return {window.left(), window.top(), window.outerWidth(), window.outerHeight()};
}

// Where the docked lyrics window belongs now.
WindowBox dockedPlace(const LyricsForm& lyrics) {
    return followPlacement(boxOf(mainForm()), docking.offsetX, docking.offsetY, lyrics.outerWidth(),
                           lyrics.outerHeight());
}

void askFor(LyricsForm& lyrics, const WindowBox& box) {
    LyricsForm::Placing& placing = lyrics.placing;
    placing.asked.emplace_back(box.left, box.top);
    if (placing.asked.size() > LyricsForm::Placing::kRemembered)
        placing.asked.pop_front();
    // Where the compositor moves a shown window only at the word of its control socket;
    // its answer then comes as the window manager's does.
    if (lyrics.isVisible() && compositorPlacesWindows() &&
        compositorMoveWindow(lyrics.winId(), box.left, box.top))
        return;
    placing.inOwnMove = true;
    MoveControl(&lyrics, box.left, box.top);
    placing.inOwnMove = false;
}

void followMainWindow() {
    LyricsForm* lyrics = lyricsForm();
    if (!docking.docked || !lyrics)
        return;
    lyrics->placing.userMoving = false;
    lyrics->placing.retried = false;
    askFor(*lyrics, dockedPlace(*lyrics));
}

// The window manager put the docked lyrics window elsewhere than asked. Over the main
// window it goes to the nearest place that leaves the main window free, the other side
// (a compositor that centred it is asked through its control socket once more); anywhere
// else it stays. The next move of the main window asks for the docked place again.
void placeRefused(LyricsForm& lyrics) {
    const WindowBox main = boxOf(mainForm());
    LyricsForm::Placing& placing = lyrics.placing;
    if (placing.retried || !covers(boxOf(lyrics), main))
        return;
    placing.retried = true;
    const QPoint asked = placing.asked.back();
    const WindowBox wanted{asked.x(), asked.y(), lyrics.outerWidth(), lyrics.outerHeight()};
    askFor(lyrics, compositorPlacesWindows() ? wanted : otherSide(wanted, main));
}

// How long the note of a shift stays up.
constexpr int kShiftNoteMs = 1500;

// Shows `text` for a moment between the buttons and the lines, in the highlight colour.
void showShiftNote(LyricsForm& window, const Text& text) {
    auto* note = window.findChild<TransparentLabel*>(u"偏移提示"_qs);
    if (!note) {
        note = tlabel(&window, "偏移提示", 6, 60, 280, 22);
        note->setAlignment(Qt::AlignCenter);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* hide = new QTimer(note);
        hide->setSingleShot(true);
        hide->setInterval(kShiftNoteMs);
        QObject::connect(hide, &QTimer::timeout, note, &QWidget::hide);
        LyricLineLook::of(note).setOutlined(true);
    }
    note->setTextColour(settings().highlightColour);
    setCaption(note, text);
    note->show();
    note->findChild<QTimer*>()->start();
}

void toggleLyricsWindow() {
    if (FormExists(FormId::Lyrics))
        CloseForm(FormId::Lyrics);
    else
        openLyricsWindowDocked();
}

} // namespace

LyricsForm::LyricsForm(QWidget* owner) : Form(FormId::Lyrics, owner, 297, 391) {
    setObjectName(u"歌词窗口"_qs);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle({});
    setWearsSkin(true);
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
    bindDesktopLyricsMenu(this);
    // From the user's own move on, the window stands where the user puts it.
    connect(this, &Form::userMoveStarted, this, [this] { placing.userMoving = true; });
    if (docking.docked)
        askFor(*this, dockedPlace(*this));
}

void LyricsForm::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (!plain || (key != Qt::Key_BracketLeft && key != Qt::Key_BracketRight)) {
        Form::keyPressEvent(event);
        return;
    }
    event->accept();
    const int step = key == Qt::Key_BracketLeft ? kLyricShiftStepMs : -kLyricShiftStepMs;
    if (const std::optional<int> shift = shiftLyrics(step))
        showShiftNote(*this, lyricShiftNote(*shift));
}

LyricsForm* lyricsForm() {
    return qobject_cast<LyricsForm*>(form(FormId::Lyrics));
}

void LyricsForm::moveEvent(QMoveEvent* event) {
    movedByWindowSystem_ = event->spontaneous();
    Form::moveEvent(event);
}

void openLyricsWindowDocked() {
    MainForm& main = mainForm();
    if (FormExists(FormId::Lyrics))
        return;
    // The window is built in its place (LyricsForm), so the window manager sees it
    // there from the start.
    docking = {true, main.outerWidth() + 5, 0};
    LoadForm(FormId::Lyrics, &main, false);
}

void dockLyricsWindow() {
    LyricsForm* window = lyricsForm();
    if (!window || window->placing.inOwnMove)
        return;
    const LyricsForm::Placing& placing = window->placing;
    if (window->movedByWindowSystem() && !placing.userMoving && !placing.asked.empty()) {
        const QPoint at(window->left(), window->top());
        if (std::find(placing.asked.begin(), placing.asked.end(), at) != placing.asked.end())
            return;
        if (docking.docked) {
            placeRefused(*window);
            return;
        }
    }
    const DockPlacement placement = dockPlacement(boxOf(*window), boxOf(mainForm()));
    docking = {placement.docked, placement.offsetX, placement.offsetY};
    if (placement.left != window->left() || placement.top != window->top())
        askFor(*window,
               {placement.left, placement.top, window->outerWidth(), window->outerHeight()});
}

bool lyricsWindowDocked() {
    return docking.docked;
}

void resetDocking() {
    docking = {};
    if (LyricsForm* window = lyricsForm())
        window->placing = {};
}

void registerLyricsWindowHandlers() {
    bindEvent(FormId::Lyrics, Event::PositionChanged, [](const EventArgs&) { dockLyricsWindow(); });
    bindEvent(FormId::Main, Event::PositionChanged, [](const EventArgs&) { followMainWindow(); });
}

void buildPanel(Form& window) {
    TransparentLabel* label = tlabel(&window, "歌词标签", 616, 157, 32, 24, "歌词");
    QObject::connect(label, &TransparentLabel::pressed, label, toggleLyricsWindow);
    bindDesktopLyricsMenu(label);
}

} // namespace lyrics
