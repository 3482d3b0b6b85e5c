#include "player/player.h"

#include "player/media_player.h"
#include "player/playlist.h"
#include "player/transport.h"
#include "shell/controls.h"
#include "shell/events.h"
#include "shell/forms.h"

namespace {

void volumeMoved() {
    const int volume = mainForm().音量大小->value();
    mediaPlayer().setVolume(volume, volume);
}

// Opens the button's menu below the button's left edge.
void popUnder(QWidget* button, QMenu* menu) {
    const MainForm& form = mainForm();
    PopupMenu(menu, form.left() + button->x(), form.top() + button->y() + button->height());
}

// The mode items are checkable, and Qt inverts the check mark of the clicked item
// itself before the item reports its click: all that is left is to clear the other
// three. Clicking the checked mode thus leaves no mode at all.
void keepOnlyMode(QAction* clicked) {
    MainForm& form = mainForm();
    for (QAction* mode : {form.单曲循环, form.列表循环, form.顺序播放, form.随机播放}) {
        if (mode != clicked)
            mode->setChecked(false);
    }
}

} // namespace

void playerTick() {
    MainForm& form = mainForm();
    form.setTitle(rotateTitle(form.title()));
    const int seconds = mediaPlayer().position() / 1000; // a failed query (-1) gives 0
    if (seconds >= player::lengthSeconds())
        songEnded();
    // Compared with the bar as it stands now, also when a new song has just started.
    if (seconds != form.歌曲进度条->value()) {
        moveSeekBar(seconds);
        setCaption(form.时间标签, timeText(seconds));
    }
}

void player::registerHandlers() {
    const auto on = [](const Text& control, Event event, void (*handler)()) {
        bindEvent(FormId::Main, control, event, [handler](const EventArgs&) { handler(); });
    };
    on("播放", Event::Click, player::play);
    on("暂停", Event::Click, player::stop);
    on("上一曲按钮", Event::Click, previousClicked);
    on("下一曲按钮", Event::Click, nextClicked);
    on("列表框1", Event::DoubleClick, playlistActivated);
    bindEvent(FormId::Main, "列表框1", Event::KeyTyped, [](const EventArgs& args) {
        if (args.code == kEnterKey)
            playlistActivated();
    });
    on("歌曲进度条", Event::PositionChanged, seekBarMoved);
    on("音量大小", Event::PositionChanged, volumeMoved);
    on("时钟1", Event::Tick, playerTick);
    bindEvent(FormId::Main, "拖放对象1", Event::FilesDropped,
              [](const EventArgs& args) { addDroppedFile(args.text); });

    on("添加按钮", Event::Click, [] { popUnder(mainForm().添加按钮, mainForm().添加); });
    on("删除按钮", Event::Click, [] { popUnder(mainForm().删除按钮, mainForm().删除); });
    on("模式按钮", Event::Click, [] { popUnder(mainForm().模式按钮, mainForm().模式); });
    on("隐藏按钮", Event::Click, [] { mainForm().setState(WindowState::Minimised); });

    on("添加文件", Event::Selected, addFiles);
    on("添加文件夹", Event::Selected, addFolder);
    on("删除选中项目", Event::Selected, deleteSelectedSong);
    on("删除所有项目", Event::Selected, deleteAllSongs);
    on("单曲循环", Event::Selected, [] { keepOnlyMode(mainForm().单曲循环); });
    on("列表循环", Event::Selected, [] { keepOnlyMode(mainForm().列表循环); });
    on("顺序播放", Event::Selected, [] { keepOnlyMode(mainForm().顺序播放); });
    on("随机播放", Event::Selected, [] { keepOnlyMode(mainForm().随机播放); });
}
