#include "lyrics/desktop_lyrics.h"

#include "lyrics/desktop_lyrics_layout.h"
#include "lyrics/line_follower.h"
#include "lyrics/lyric_line_look.h"
#include "platform/input/hotkey.h"
#include "platform/window/overlay_window.h"
#include "player/player.h"
#include "shell/notes.h"
#include "shell/qt_text.h"
#include "text/files.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace lyrics {

namespace {

// How near an edge a press takes hold of it rather than of the whole bar.
constexpr int kGripPixels = 8;
// A change of place or size is written once the user has left the bar alone this long.
constexpr int kSaveDelayMs = 1000;
// The font sizes the bar's menu offers; the wheel steps by two.
constexpr int kFontSizes[] = {16, 20, 24, 28, 32, 40, 48, 64};
constexpr int kWheelFontStep = 2;
// Without a compositor nothing shows through: a dark band behind the lines instead.
const QColor kOpaqueBand(24, 24, 24);
// While unlocked a faint band shows where the bar is, to take hold of.
const QColor kUnlockedBand(0, 0, 0, 96);

const Text kBarTitle = "桌面歌词";
const Text kShowItem = "桌面歌词";
const Text kLockItem = "锁定桌面歌词";
const Text kFontSizeMenu = "字体大小";

struct State {
    settings::DesktopLyricsOptions options;
    settings::DesktopLyricsOptions saved; // as the file holds them
    Hotkey* key = nullptr;
    QPointer<DesktopLyricsBar> bar;
    Text title = kBarTitle; // of the song started last; the bar's own name before one
    QTimer* saveTimer = nullptr;
};

State& state() {
    static State s;
    return s;
}

void saveNow() {
    State& s = state();
    if (s.saveTimer)
        s.saveTimer->stop();
    if (s.options == s.saved)
        return;
    if (const int error = settings::saveOptions(&settings::Options::desktopLyrics, s.options)) {
        ShowNote("桌面歌词的设置无法保存：" + ErrorText(error) + "。");
        return;
    }
    s.saved = s.options;
}

// Soon, once: a drag sends many changes.
void saveSoon() {
    State& s = state();
    if (!s.saveTimer) {
        s.saveTimer = new QTimer(qApp);
        s.saveTimer->setSingleShot(true);
        QObject::connect(s.saveTimer, &QTimer::timeout, saveNow);
    }
    s.saveTimer->start(kSaveDelayMs);
}

QColor colourOr(const std::string& name, const QColor& otherwise) {
    const QColor colour(QString::fromStdString(name));
    return colour.isValid() ? colour : otherwise;
}

void setWindowTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

Array<WindowBox> screenBoxes() {
    Array<WindowBox> boxes;
    auto add = [&](const QScreen* screen) {
        const QRect r = screen->geometry();
        boxes.add({r.left(), r.top(), r.width(), r.height()});
    };
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        add(primary);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            add(screen);
    return boxes;
}

// The X11 services work on the program's own windows only when they are X windows (not
// on Qt's offscreen platform, whose window numbers are its own).
bool onX11() {
    return QGuiApplication::platformName() == u"xcb";
}

class SongTitles final : public player::PlayerListener {
    void songStarted(const player::SongRef& song) override {
        State& s = state();
        s.title = player::entryTitle(song.index);
        if (s.bar) {
            s.bar->setTitle(s.title);
            // Until this song's lines are found.
            s.bar->showNoLines();
        }
    }
};

SongTitles& songTitles() {
    static SongTitles titles;
    return titles;
}

void toggleShown() {
    showDesktopLyrics(!desktopLyricsShown());
}

} // namespace

DesktopLyricsBar::DesktopLyricsBar(const settings::DesktopLyricsOptions& options)
    : locked_(options.locked), seeThrough_(onX11() && compositingManagerRunning()) {
    setObjectName(u"桌面歌词"_qs);
    setWindowTitle(toQt(kBarTitle));
    setWindowFlags(flagsFor(locked_));
    // Shown over a game, it never takes the focus from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, seeThrough_);
    setMouseTracking(true);

    const QColor unsung = colourOr(options.textColour, Qt::white);
    current_ = new QLabel(this);
    next_ = new QLabel(this);
    for (QLabel* label : {current_, next_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setWindowTextColour(current_, colourOr(options.fillColour, QColor(0xFF, 0xC4, 0x00)));
    setWindowTextColour(next_, unsung);
    LyricLineLook::of(current_).setUnsungColour(unsung);
    LyricLineLook::of(next_);

    timer_ = new FormTimer(this, "桌面歌词时钟");
    connect(timer_, &FormTimer::ticked, this, updateFollowedLyrics);

    setFontSize(options.fontSize);
    const WindowBox box =
        barPlace(options.x, options.y, options.width, options.height, screenBoxes());
    setGeometry(box.left, box.top, box.width, box.height);
}

DesktopLyricsBar::~DesktopLyricsBar() = default;

Qt::WindowFlags DesktopLyricsBar::flagsFor(bool locked) const {
    // No window manager places, frames, focuses or stacks it: it stands where the user put
    // it, and KeepAbove keeps it over full-screen windows.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
    if (locked)
        flags |= Qt::WindowTransparentForInput;
    return flags;
}

NextChange DesktopLyricsBar::showEntry(const LyricTimeline& timeline, int k, int position) {
    const BarLines lines = barLines(timeline, k, title_);
    showLines(lines.current, lines.next);
    LyricLineLook& look = LyricLineLook::of(current_);
    look.setProgress(lines.sung ? barProgress(timeline, k, position) : std::nullopt);
    if (!lines.sung)
        return {};
    const std::optional<NextWord> fill = nextBarFill(timeline, k, position);
    return fill ? nextFillChange(*fill, look) : NextChange{};
}

void DesktopLyricsBar::showNoLines() {
    showLines(title_, {});
    LyricLineLook::of(current_).setProgress(std::nullopt);
    showingLines_ = false;
}

void DesktopLyricsBar::showLines(const Text& current, const Text& next) {
    showingLines_ = true;
    if (caption(current_) != current)
        setCaption(current_, current);
    if (caption(next_) != next)
        setCaption(next_, next);
}

void DesktopLyricsBar::setTitle(const Text& title) {
    title_ = title;
    if (!showingLines_)
        showNoLines();
}

void DesktopLyricsBar::setLocked(bool locked) {
    if (locked == locked_)
        return;
    locked_ = locked;
    drag_.reset();
    unsetCursor();
    const Qt::WindowFlags flags = flagsFor(locked);
    if (!windowHandle()) {
        setWindowFlags(flags);
        return;
    }
    // Changed on the window as it stands: made anew, it would be shown again, and a
    // window manager could place it elsewhere.
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    applyClickThrough();
    update();
}

void DesktopLyricsBar::applyClickThrough() {
    if (windowHandle() && onX11())
        static_cast<void>(setClickThrough(winId(), locked_)); // without a display, no pointer
}

void DesktopLyricsBar::setFontSize(int size) {
    QFont font = this->font();
    font.setPixelSize(clampedFontSize(size));
    for (QLabel* label : {current_, next_})
        label->setFont(font);
}

void DesktopLyricsBar::layOut() {
    const int half = height() / 2;
    current_->setGeometry(0, 0, width(), half);
    next_->setGeometry(0, half, width(), height() - half);
}

void DesktopLyricsBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
    rememberGeometry();
}

void DesktopLyricsBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyClickThrough();
    if (!keepAbove_ && onX11())
        keepAbove_ = std::make_unique<KeepAbove>(winId());
}

void DesktopLyricsBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    keepAbove_.reset(); // hidden, it need not hear of every window that moves
}

void DesktopLyricsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!seeThrough_)
        painter.fillRect(rect(), kOpaqueBand);
    else if (!locked_)
        painter.fillRect(rect(), kUnlockedBand);
}

void DesktopLyricsBar::mousePressEvent(QMouseEvent* event) {
    if (locked_ || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const BarEdges edges = edgesAt(at.x(), at.y(), width(), height(), kGripPixels);
    drag_ = Drag{event->globalPosition().toPoint(), geometry(), edges};
}

void DesktopLyricsBar::mouseMoveEvent(QMouseEvent* event) {
    if (locked_)
        return;
    if (!drag_) {
        const QPoint at = event->position().toPoint();
        const BarEdges edges = edgesAt(at.x(), at.y(), width(), height(), kGripPixels);
        if (edges == BarEdges{})
            setCursor(Qt::SizeAllCursor);
        else if (edges.horizontal == 0)
            setCursor(Qt::SizeVerCursor);
        else if (edges.vertical == 0)
            setCursor(Qt::SizeHorCursor);
        else
            setCursor(edges.horizontal == edges.vertical ? Qt::SizeFDiagCursor
                                                         : Qt::SizeBDiagCursor);
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - drag_->pressedAt;
    const QRect& s = drag_->started;
    const WindowBox box =
        draggedBox({s.x(), s.y(), s.width(), s.height()}, drag_->edges, moved.x(), moved.y());
    setGeometry(box.left, box.top, box.width, box.height);
}

void DesktopLyricsBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_.reset();
}

void DesktopLyricsBar::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    rememberGeometry();
}

void DesktopLyricsBar::rememberGeometry() {
    settings::DesktopLyricsOptions& options = state().options;
    if (!isVisible() || state().bar != this)
        return;
    const QRect g = geometry();
    if (options.x == g.x() && options.y == g.y() && options.width == g.width() &&
        options.height == g.height())
        return;
    options.x = g.x();
    options.y = g.y();
    options.width = g.width();
    options.height = g.height();
    saveSoon();
}

void DesktopLyricsBar::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (locked_ || steps == 0)
        return;
    settings::DesktopLyricsOptions& options = state().options;
    options.fontSize = clampedFontSize(options.fontSize + steps * kWheelFontStep);
    setFontSize(options.fontSize);
    saveSoon();
}

void DesktopLyricsBar::contextMenuEvent(QContextMenuEvent* event) {
    if (locked_)
        return;
    QMenu menu(this);
    QMenu* sizes = menu.addMenu(toQt(kFontSizeMenu));
    for (const int size : kFontSizes) {
        QAction* item = sizes->addAction(QString::number(size));
        item->setCheckable(true);
        item->setChecked(size == state().options.fontSize);
        connect(item, &QAction::triggered, this, [this, size] {
            state().options.fontSize = size;
            setFontSize(size);
            saveNow();
        });
    }
    menu.addSeparator();
    addDesktopLyricsItems(menu);
    menu.exec(event->globalPos());
}

void startDesktopLyrics(const settings::DesktopLyricsOptions& options, Hotkey& key) {
    State& s = state();
    s.options = s.saved = options;
    s.options.fontSize = clampedFontSize(options.fontSize);
    s.key = &key;
    player::subscribe(songTitles());
    const Text problem = hotkeyProblem(key.grab(options.key, toggleShown), options.key);
    if (!problem.empty())
        ShowNote(problem + "，桌面歌词仍可从歌词窗口的右键菜单打开；可在" +
                 settings::kOptionsFileName + "中换一个键。");
    if (options.shown)
        showDesktopLyrics(true);
}

void stopDesktopLyrics() {
    State& s = state();
    saveNow();
    if (s.key)
        s.key->release();
    s.key = nullptr;
    player::unsubscribe(songTitles());
    if (lyricLinesView() == s.bar)
        setLyricLinesView(nullptr);
    delete s.bar;
    s.title = kBarTitle;
}

bool desktopLyricsShown() {
    const State& s = state();
    return s.bar && s.bar->isVisible();
}

void showDesktopLyrics(bool shown) {
    State& s = state();
    s.options.shown = shown;
    if (shown) {
        if (!s.bar)
            s.bar = new DesktopLyricsBar(s.options);
        s.bar->setTitle(s.title);
        s.bar->showNoLines();
        setLyricLinesView(s.bar);
        s.bar->show();
    } else if (s.bar) {
        setLyricLinesView(nullptr);
        s.bar->lyricTimer().setInterval(0);
        s.bar->hide();
    }
    // The lines at once, and the timer of whichever window follows them now.
    lyricsPlayStateChanged();
    saveNow();
}

bool desktopLyricsLocked() {
    return state().options.locked;
}

void lockDesktopLyrics(bool locked) {
    State& s = state();
    s.options.locked = locked;
    if (s.bar)
        s.bar->setLocked(locked);
    saveNow();
}

void addDesktopLyricsItems(QMenu& menu) {
    QAction* shown = menu.addAction(toQt(kShowItem));
    shown->setCheckable(true);
    shown->setChecked(desktopLyricsShown());
    QObject::connect(shown, &QAction::triggered, &menu, [](bool on) { showDesktopLyrics(on); });
    QAction* locked = menu.addAction(toQt(kLockItem));
    locked->setCheckable(true);
    locked->setChecked(desktopLyricsLocked());
    QObject::connect(locked, &QAction::triggered, &menu, [](bool on) { lockDesktopLyrics(on); });
}

void bindDesktopLyricsMenu(QWidget* widget) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget](const QPoint& at) {
                         QMenu menu(widget);
                         addDesktopLyricsItems(menu);
                         menu.exec(widget->mapToGlobal(at));
                     });
}

DesktopLyricsBar* desktopLyricsBar() {
    return state().bar;
}

const settings::DesktopLyricsOptions& desktopLyricsOptions() {
    return state().options;
}

} // namespace lyrics
