#pragma once
// The lyrics window: its controls, and where it stands: opened beside the main window,
// snapped and docked to it when dragged near, carried along while docked, and shown or
// hidden by the main window's 歌词标签. User-interface thread only.

#include "shell/forms.h"

#include <QPoint>
#include <array>
#include <deque>

namespace lyrics {

class LyricsForm : public Form {
    Q_OBJECT
  public:
    explicit LyricsForm(QWidget* owner);

    QPushButton *关联按钮, *设置按钮, *关于按钮;
    TransparentLabel* 标题标签;
    PictureButton* 关闭按钮;
    // 透明标签[1] .. 透明标签[11]: the lyric lines, top to bottom ([0] is unused).
    std::array<TransparentLabel*, 12> 透明标签{};
    TransparentLabel *没有找到, *标签;
    FormTimer* lyricTimer; // form name 时钟1: fires when the lyric lines next change
    CommonDialog 通用对话框1;

    // The last move came from the window system (the window manager or the user's drag),
    // not from a call of the program.
    bool movedByWindowSystem() const { return movedByWindowSystem_; }

    // The places the program has asked for lately, newest last. The window system answers
    // each move on its own time, an older answer possibly after a newer request (while
    // the main window is dragged). An answer that is none of them, while the user is not
    // moving the window, is the window manager's own choice: it would not put the window
    // there (a screen edge, a tiling layout, a compositor that centres new windows). That
    // is no move of the user: it changes neither the docking nor its offsets.
    struct Placing {
        static constexpr std::size_t kRemembered = 16;
        std::deque<QPoint> asked;
        bool inOwnMove = false;  // the program's own move, whose event comes at once
        bool userMoving = false; // from the user's press on the window to the next placing
        bool retried = false;    // a refused place was answered once since the last placing
    };
    Placing placing;

  protected:
    void moveEvent(QMoveEvent* event) override;
    // "[" shows the lyrics earlier, "]" later (lyric_shift.h).
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool movedByWindowSystem_ = false;
};

// The lyrics window while it is open, nullptr otherwise.
LyricsForm* lyricsForm();

// Opens the lyrics window owned by the main window, beside its right edge with a
// 5-pixel gap, top edges aligned, docked: it follows the main window from then on.
void openLyricsWindowDocked();
// Snaps the lyrics window that the user (or a caller) moved to the main window and records
// the docking offsets; a place the window manager chose instead of the one the program
// asked for changes neither (the lyrics window's position-changed handler).
void dockLyricsWindow();
// True while the lyrics window follows the main window.
bool lyricsWindowDocked();
// Not docked, no offsets, no places asked for.
void resetDocking();

// Binds the lyrics window's position handler and the main window's, which carries a
// docked lyrics window along: the main window's position-changed event is lyrics'
// alone, the event table holding one handler per window and event.
void registerLyricsWindowHandlers();
// Builds the main window's 歌词标签, whose press shows or hides the lyrics window (the
// main window's panel builder).
void buildPanel(Form& window);

} // namespace lyrics
