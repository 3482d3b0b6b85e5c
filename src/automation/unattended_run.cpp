#include "automation/unattended_run.h"

#include "automation/automation.h"
#include "automation/clear_place.h"
#include "shell/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace automation {

UnattendedRun::UnattendedRun() {
    qApp->installEventFilter(this);
    setUnattendedCheck(afkScriptRunning);
}

UnattendedRun::~UnattendedRun() {
    setUnattendedCheck(nullptr);
    // Back the other way round: a window that follows another (the docked lyrics
    // window) is put back before the one it follows.
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it)
        if (it->first)
            it->first->move(it->second);
}

bool UnattendedRun::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Taken here: no shortcut, control or window sees it.
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UnattendedRun::keepWindowsClear(std::span<const ScreenPoint> points) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized() ||
            (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog))
            continue;
        const QRect outer = window->frameGeometry();
        QScreen* screen = window->screen();
        if (!screen)
            continue;
        const QRect desktop = screen->virtualGeometry();
        const std::optional<ScreenPoint> place =
            clearPlace({outer.x(), outer.y(), outer.width(), outer.height()},
                       {desktop.x(), desktop.y(), desktop.width(), desktop.height()}, points);
        if (!place)
            continue;
        const bool movedBefore = std::any_of(moved_.begin(), moved_.end(),
                                             [&](const auto& m) { return m.first == window; });
        if (!movedBefore)
            moved_.emplace_back(window, outer.topLeft());
        window->move(place->x, place->y);
    }
}

} // namespace automation
