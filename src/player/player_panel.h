#pragma once
// The player's panel of the main window: the controls the player builds into it and
// holds. The panel shows what the core (player/core.h) announces and sends the user's
// actions there. Player-internal (and for the player's tests); other subsystems ask the
// player through player/player.h.

#include "shell/controls.h"

#include <QAction>
#include <QMenu>
#include <QSlider>

class Form;

namespace player {

struct Panel {
    Form* window = nullptr; // the main window the panel was built into
    PictureButton *隐藏按钮 = nullptr, *关闭按钮 = nullptr;
    TransparentLabel *歌曲名标签 = nullptr, *时间标签 = nullptr, *总时间标签 = nullptr,
                     *透明标签1 = nullptr;
    QSlider *歌曲进度条 = nullptr, *音量大小 = nullptr;
    QPushButton *上一曲按钮 = nullptr, *播放 = nullptr, *暂停 = nullptr, *下一曲按钮 = nullptr,
                *添加按钮 = nullptr, *删除按钮 = nullptr, *模式按钮 = nullptr;
    ListBox* 列表框1 = nullptr;
    // True while the program itself moves the seek bar: its change handler then ignores
    // the change.
    bool programMovesSeekBar = false;

    // The hidden menus the 添加, 删除 and 模式 buttons pop up, and their items.
    QMenu *添加 = nullptr, *删除 = nullptr, *模式 = nullptr;
    QAction *添加文件 = nullptr, *添加文件夹 = nullptr, *删除选中项目 = nullptr,
            *删除所有项目 = nullptr;
    QAction *单曲循环 = nullptr, *列表循环 = nullptr, *顺序播放 = nullptr, *随机播放 = nullptr;
};

// The panel built last (every pointer null before the first build).
Panel& panel();

// Moves the seek bar without its change handler taking it for the user's seek.
void moveSeekBar(int seconds);

} // namespace player
