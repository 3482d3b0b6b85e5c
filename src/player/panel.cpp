#include "player/player.h"

#include "player/core.h"
#include "player/player_logic.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "shell/dialogs.h"
#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/runtime.h"

#include <QEvent>
#include <array>

namespace player {

namespace {

Panel built;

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
}

// The mode the check marks show: the first checked item in menu order.
PlayMode checkedMode() {
    const std::array<QAction*, 4> items = modeItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked())
            return static_cast<PlayMode>(i + 1);
    }
    return PlayMode::None;
}

void showMode(PlayMode mode) {
    const std::array<QAction*, 4> items = modeItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(static_cast<std::size_t>(mode) == i + 1);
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
    // Every change of a check mark, the user's or a program's, tells the core the mode.
    QObject::connect(action, &QAction::toggled, action, [] { setPlayMode(checkedMode()); });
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

void showSongName(const Text& name) {
    setCaption(built.歌曲名标签, name);
    fitSongName(built.歌曲名标签);
}

// The title with the song's name, as a start or a jump sets it.
void showTitle(const Text& lead) {
    built.window->setTitle(lead + caption(built.歌曲名标签) + " ");
}

void selectLastRow() {
    const int rows = ListCount(built.列表框1);
    if (rows > 0)
        built.列表框1->setSelection(rows - 1);
}

// What the panel shows follows the core's announcements.
class PanelView final : public PlayerListener {
    void songStarted(const SongRef& song) override {
        moveSeekBar(0);
        built.列表框1->setSelection(song.index - 1);
        showSongName(entryTitle(song.index));
        showTitle("Tovrik自动喊话 - ");
        built.歌曲进度条->setMaximum(lengthSeconds());
        setCaption(built.总时间标签, timeText(lengthSeconds()));
    }
    void songMissing(int) override { ShowMessage("歌曲文件已经不存在！"); }
    // The title moves on, and the bar and the played time follow the song.
    void positionChanged(int ms) override {
        built.window->setTitle(rotateTitle(built.window->title()));
        const int seconds = ms / 1000; // a failed query (-1) gives 0
        // Compared with the bar as it stands now, also when a new song has just started.
        if (seconds != built.歌曲进度条->value()) {
            moveSeekBar(seconds);
            setCaption(built.时间标签, timeText(seconds));
        }
    }
    void jumped(int seconds) override {
        moveSeekBar(seconds);
        showTitle("KelvoTovrik喊话 - ");
    }
    void songEnded() override { built.window->setTitle("Kelvo喊话助手"); }
    void volumeChanged() override { built.音量大小->setValue(volumePercent()); }
    void playModeChanged() override {
        if (checkedMode() != playMode())
            showMode(playMode());
    }
    void listChanged(const ListChange& change) override {
        switch (change.kind) {
        case ListChange::Kind::Appended:
            built.列表框1->addRows(change.titles);
            selectLastRow();
            break;
        case ListChange::Kind::Removed:
            ListDelete(built.列表框1, change.first - 1);
            break;
        case ListChange::Kind::Replaced:
            ListSetRows(built.列表框1, change.titles);
            break;
        }
    }
};

// The user's drag or click on the seek bar, or a program's move of it.
void seekBarMoved() {
    if (!built.programMovesSeekBar)
        seekTo(built.歌曲进度条->value());
}

void playlistActivated() {
    playSong(built.列表框1->selection() + 1);
}

void deleteSelectedRow() {
    const int row = built.列表框1->selection();
    if (row >= 0)
        deleteSong(row + 1);
}

} // namespace

void moveSeekBar(int seconds) {
    built.programMovesSeekBar = true;
    built.歌曲进度条->setValue(seconds);
    built.programMovesSeekBar = false;
}

Panel& panel() {
    return built;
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
    p.上一曲按钮 = button(&w, "上一曲按钮", 376, 120, 48, 24, "上一曲", playPrevious);
    p.播放 = button(&w, "播放", 437, 120, 45, 24, "播放", play);
    p.暂停 = button(&w, "暂停", 504, 120, 48, 24, "停止", stop);
    p.下一曲按钮 = button(&w, "下一曲按钮", 567, 117, 45, 27, "下一曲", playNext);
    p.添加按钮 = button(&w, "添加按钮", 370, 160, 70, 30, "添加歌曲",
                        [] { popUnder(built.添加按钮, built.添加); });
    p.删除按钮 = button(&w, "删除按钮", 456, 160, 72, 30, "删除歌曲",
                        [] { popUnder(built.删除按钮, built.删除); });
    p.模式按钮 = button(&w, "模式按钮", 536, 161, 64, 30, "模式选择",
                        [] { popUnder(built.模式按钮, built.模式); });
    p.列表框1 = place(new ListBox(&w), "列表框1", 367, 192, 284, 192);

    p.添加 = new QMenu(toQt("添加"), &w);
    p.删除 = new QMenu(toQt("删除"), &w);
    p.模式 = new QMenu(toQt("模式"), &w);
    p.添加文件 = menuItem(p.添加, "添加文件", [] {
        addFiles();
        selectLastRow(); // also when nothing was chosen
    });
    p.添加文件夹 = menuItem(p.添加, "添加文件夹", addFolder);
    p.删除选中项目 = menuItem(p.删除, "删除选中项目", deleteSelectedRow);
    p.删除所有项目 = menuItem(p.删除, "删除所有项目", deleteAllSongs);
    p.单曲循环 = modeItem(p.模式, "单曲循环");
    p.列表循环 = modeItem(p.模式, "列表循环");
    p.顺序播放 = modeItem(p.模式, "顺序播放");
    p.随机播放 = modeItem(p.模式, "随机播放");
    showMode(playMode());

    QObject::connect(p.关闭按钮, &QToolButton::clicked, &w, [] { endProgram(); });
    QObject::connect(p.隐藏按钮, &QToolButton::clicked, &w,
                     [&w] { w.setState(WindowState::Minimised); });
    QObject::connect(p.列表框1, &QListView::doubleClicked, &w, playlistActivated);
    QObject::connect(p.列表框1, &ListBox::enterTyped, &w, playlistActivated);
    QObject::connect(p.歌曲进度条, &QSlider::valueChanged, &w, seekBarMoved);
    p.音量大小->setValue(volumePercent());
    QObject::connect(p.音量大小, &QSlider::valueChanged, &w, setVolumePercent);
    bindEvent(FormId::Main, Event::FilesDropped,
              [](const EventArgs& args) { addDroppedFiles(args.text); });
    static PanelView view;
    subscribe(view);
}

} // namespace player
