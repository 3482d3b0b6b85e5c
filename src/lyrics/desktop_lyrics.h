#pragma once
// The desktop lyrics bar: a frameless window above every other, a full-screen game's
// included, with the current lyric line (filled as it is sung) over the next one, or
// the song's title where there are no lines. It shows what the lyrics window shows, at
// the same updates, also while that window is closed. Unlocked, the user drags it by
// its middle, sizes it by its edges and sets its font with the wheel or its menu;
// locked, it takes neither the pointer nor the focus, so that clicks reach the game
// under it. Its global key (F7 unless the options name another) shows and hides it;
// where it stands, its size, lock, font size and colours are kept in the options file.
// User-interface thread only.

#include "lyrics/desktop_lyrics_layout.h"
#include "lyrics/lyric_display.h"
#include "settings/options_file.h"
#include "shell/controls.h"

#include <QLabel>
#include <QWidget>
#include <memory>

class Hotkey;
class KeepAbove;
class QMenu;

namespace lyrics {

class DesktopLyricsBar : public QWidget, public LyricLinesView {
    Q_OBJECT
  public:
    explicit DesktopLyricsBar(const settings::DesktopLyricsOptions& options);
    ~DesktopLyricsBar() override;

    NextChange showEntry(const LyricTimeline& timeline, int k, int position) override;
    void showNoLines() override;
    FormTimer& lyricTimer() override { return *timer_; }

    // The song's title, shown where there are no lines.
    void setTitle(const Text& title);
    // Takes the pointer and the focus again, or lets them through to what lies under it.
    void setLocked(bool locked);
    void setFontSize(int size);
    // True when the window behind the bar shows through it (a compositor draws it).
    bool seeThrough() const { return seeThrough_; }

    QLabel* currentLine() const { return current_; }
    QLabel* nextLine() const { return next_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    Qt::WindowFlags flagsFor(bool locked) const;
    // The pointer let through while locked.
    void applyClickThrough();
    void layOut();
    void showLines(const Text& current, const Text& next);
    // Keeps a new place or size in the options, written soon.
    void rememberGeometry();

    QLabel* current_;
    QLabel* next_;
    FormTimer* timer_;
    Text title_;
    bool showingLines_ = false; // else the title
    bool locked_;
    bool seeThrough_;
    // The user's drag: where it began, on which edges (none: the whole bar moves).
    struct Drag {
        QPoint pressedAt; // global
        QRect started;
        BarEdges edges;
    };
    std::optional<Drag> drag_;
    std::unique_ptr<KeepAbove> keepAbove_; // while shown
};

// Start-up: the bar as the options left it (shown or not, its place, lock, font and
// colours), and its show/hide key grabbed on `key`; a key that cannot be had is told in
// a note. The bar follows the player's songs from now on.
void startDesktopLyrics(const settings::DesktopLyricsOptions& options, Hotkey& key);
// Clean-up: the key given back, the bar gone (its place was saved when it changed).
void stopDesktopLyrics();

bool desktopLyricsShown();
void showDesktopLyrics(bool shown);
bool desktopLyricsLocked();
void lockDesktopLyrics(bool locked);
// The items 桌面歌词 and 锁定桌面歌词, checked as things stand, for a context menu.
void addDesktopLyricsItems(QMenu& menu);
// A right-click on `widget` (or on a child that has no menu of its own) offers them.
void bindDesktopLyricsMenu(QWidget* widget);
// The bar while it exists, nullptr before it was first shown.
DesktopLyricsBar* desktopLyricsBar();
// The options as they stand now.
const settings::DesktopLyricsOptions& desktopLyricsOptions();

} // namespace lyrics
