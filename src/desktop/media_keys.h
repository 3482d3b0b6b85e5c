#pragma once
// The program's player on the session bus: media keys and the desktop's media widgets
// see the song it plays and drive it as the main window's own buttons do.

#include <QString>

namespace desktop {

// Puts the player on the session bus; call it once the main window exists. False, with
// the reason in `whyNot`, when there is no session bus or another program holds the
// name: the program then runs without it. While it runs, calling it again does nothing.
[[nodiscard]] bool startMediaKeys(QString& whyNot);
// Takes the player off the bus (clean-up); nothing when it is not on it.
void stopMediaKeys();

} // namespace desktop
