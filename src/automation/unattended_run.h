#pragma once
// What holds while the unattended script runs, from its start to its end however it
// ends. Automation-internal.
//
// - An Escape that reaches the program's windows does nothing. The script's own Escape
//   is meant for the game; it comes back to the program where no window manager gives
//   the game the keyboard, and the user is not at the keyboard to give it.
// - A message that only informs becomes a note: a box would take the keyboard from the
//   game and stop the run until somebody clicks it.
// - The program's windows stand clear of the calibrated positions, so the script's
//   clicks reach the game, and go back to where they stood when the run ends.

#include "platform/input/input.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <span>
#include <vector>

class QWidget;

namespace automation {

class UnattendedRun : public QObject {
  public:
    UnattendedRun();
    ~UnattendedRun() override;
    UnattendedRun(const UnattendedRun&) = delete;
    UnattendedRun& operator=(const UnattendedRun&) = delete;

    // Moves each of the program's windows that stands over one of `points` to the
    // nearest place clear of them all. A window that no place clears stays.
    void keepWindowsClear(std::span<const ScreenPoint> points);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The windows moved, with the place each stood at first.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> moved_;
};

} // namespace automation
