#include "player/player.h"

#include "player/announce.h"
#include "player/media_player.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "player/transport.h"
#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/runtime.h"

#include <QEvent>
#include <array>

namespace player {

namespace {

Panel built;

void volumeMoved() {
    const int volume = built.音量大小->value();
    mediaPlayer().setVolume(volume, volume);
}

// Opens the button's menu below the button's left edge.
void popUnder(QWidget* button, QMenu* menu) {
    const Form& window = *built.window;
    PopupMenu(menu, window.left() + button->x(), window.top() + button->y() + button->height());
}

// The mode items in the order of PlayMode, after None.
std::array<QAction*, 4> modeItems() {
    return {built.单曲循环, built.列表循环, built.顺序播放, built.随机播放};
}

// The mode items are checkable, and Qt inverts the check mark of the clicked item
// itself before the item reports its click: all that is left is to clear the other
// three. Clicking the checked mode thus leaves no mode at all.
void keepOnlyMode(QAction* clicked) {
    for (QAction* mode : modeItems()) {
        if (mode != clicked)
            mode->setChecked(false);
    }
    announcePlayModeChanged();
}

QAction* item(QMenu* menu, const Text& text) {
    QAction* action = menu->addAction(toQt(text));
    action->setObjectName(toQt(text));
    return action;
}

QAction* menuItem(QMenu* menu, const Text& text, void (*handler)()) {
    QAction* action = item(menu, text);
    QObject::connect(action, &QAction::triggered, action, handler);
    return action;
}

QAction* modeItem(QMenu* menu, const Text& text) {
    QAction* action = item(menu, text);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action, [action] { keepOnlyMode(action); });
    return action;
}

// Shows the label's caption in whole characters: a name wider than the label ends in
// "…" instead of a character cut in half at its edge, and the whole name is its tooltip.
void fitSongName(TransparentLabel* label) {
    const QString whole = toQt(caption(label));
    const QString shown =
        label->fontMetrics().elidedText(whole, Qt::ElideRight, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == whole ? QString() : whole);
}

// Fits the name again when the label's font or width changes (a skin's style sheet).
class SongNameFitter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::Resize)
            fitSongName(static_cast<TransparentLabel*>(watched));
        return false;
    }
};

} // namespace

void showSongName(const Text& name) {
    setCaption(built.歌曲名标签, name);
    fitSongName(built.歌曲名标签);
}

Panel& panel() {
    return built;
}

void setPlayMode(PlayMode mode) {
    if (mode == playMode())
        return;
    const std::array<QAction*, 4> items = modeItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(static_cast<std::size_t>(mode) == i + 1);
    announcePlayModeChanged();
}

void buildPanel(Form& w) {
    Panel& p = built;
    p.window = &w;
    p.隐藏按钮 =
        place(new PictureButton(&w, PictureButton::Picture::Minimise), "隐藏按钮", 593, 0, 25, 18);
    p.关闭按钮 =
        place(new PictureButton(&w, PictureButton::Picture::Close), "关闭按钮", 620, 0, 38, 18);
    p.歌曲名标签 = tlabel(&w, "歌曲名标签", 383, 26, 248, 16, "等待播放");
    p.歌曲名标签->installEventFilter(new SongNameFitter(p.歌曲名标签));
    p.时间标签 = tlabel(&w, "时间标签", 485, 40, 48, 24, "00:00");
    p.总时间标签 = tlabel(&w, "总时间标签", 616, 64, 32, 16, "00:00");
    p.歌曲进度条 = slider(&w, "歌曲进度条", 365, 72, 288, 16, 0);
    p.透明标签1 = tlabel(&w, "透明标签1", 520, 88, 40, 24, "音量：");
    p.音量大小 = slider(&w, "音量大小", 560, 94, 88, 16, 30);
    p.上一曲按钮 = button(&w, "上一曲按钮", 376, 120, 48, 24, "上一曲", previousClicked);
    p.播放 = button(&w, "播放", 437, 120, 45, 24, "播放", play);
    p.暂停 = button(&w, "暂停", 504, 120, 48, 24, "停止", stop);
    p.下一曲按钮 = button(&w, "下一曲按钮", 567, 117, 45, 27, "下一曲", nextClicked);
    p.添加按钮 = button(&w, "添加按钮", 370, 160, 70, 30, "添加歌曲",
                        [] { popUnder(built.添加按钮, built.添加); });
    p.删除按钮 = button(&w, "删除按钮", 456, 160, 72, 30, "删除歌曲",
                        [] { popUnder(built.删除按钮, built.删除); });
    p.模式按钮 = button(&w, "模式按钮", 536, 161, 64, 30, "模式选择",
                        [] { popUnder(built.模式按钮, built.模式); });
    p.列表框1 = place(new ListBox(&w), "列表框1", 367, 192, 284, 192);
    p.playerTimer = new FormTimer(&w, "时钟1");

    p.添加 = new QMenu(toQt("添加"), &w);
    p.删除 = new QMenu(toQt("删除"), &w);
    p.模式 = new QMenu(toQt("模式"), &w);
    p.添加文件 = menuItem(p.添加, "添加文件", addFiles);
    p.添加文件夹 = menuItem(p.添加, "添加文件夹", addFolder);
    p.删除选中项目 = menuItem(p.删除, "删除选中项目", deleteSelectedSong);
    p.删除所有项目 = menuItem(p.删除, "删除所有项目", deleteAllSongs);
    p.单曲循环 = modeItem(p.模式, "单曲循环");
    p.列表循环 = modeItem(p.模式, "列表循环");
    p.顺序播放 = modeItem(p.模式, "顺序播放");
    p.随机播放 = modeItem(p.模式, "随机播放");
    p.顺序播放->setChecked(true);

    QObject::connect(p.关闭按钮, &QToolButton::clicked, &w, [] { endProgram(); });
    QObject::connect(p.隐藏按钮, &QToolButton::clicked, &w,
                     [&w] { w.setState(WindowState::Minimised); });
    QObject::connect(p.列表框1, &QListView::doubleClicked, &w, playlistActivated);
    QObject::connect(p.列表框1, &ListBox::enterTyped, &w, playlistActivated);
    QObject::connect(p.歌曲进度条, &QSlider::valueChanged, &w, seekBarMoved);
    QObject::connect(p.歌曲进度条, &QAbstractSlider::actionTriggered, &w, announceUserSeeked);
    QObject::connect(p.音量大小, &QSlider::valueChanged, &w, [] {
        volumeMoved();
        announceVolumeChanged();
    });
    QObject::connect(p.playerTimer, &FormTimer::ticked, &w, playerTick);
    bindEvent(FormId::Main, Event::FilesDropped,
              [](const EventArgs& args) { addDroppedFiles(args.text); });
}

int volumePercent() {
    return built.音量大小->value();
}

void setVolumePercent(int percent) {
    built.音量大小->setValue(percent);
}

int entryCount() {
    return built.列表框1->count();
}

Text entryTitle(int index) {
    return ListItemText(built.列表框1, index - 1);
}

} // namespace player

void playerTick() {
    player::Panel& p = player::panel();
    p.window->setTitle(rotateTitle(p.window->title()));
    const int seconds = mediaPlayer().position() / 1000; // a failed query (-1) gives 0
    if (seconds >= player::lengthSeconds())
        songEnded();
    // Compared with the bar as it stands now, also when a new song has just started.
    if (seconds != p.歌曲进度条->value()) {
        moveSeekBar(seconds);
        setCaption(p.时间标签, timeText(seconds));
    }
}
