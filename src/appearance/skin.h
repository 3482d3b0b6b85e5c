#pragma once
// The program's current skin, from start-up to clean-up: the skin engine that draws the
// windows' frames and controls, and the picture that the windows wearing the skin show as
// their background. The windows share the picture's bytes and each decodes it for its own
// size. User-interface thread only.

#include "appearance/memory_library.h"

#include <memory>

class Form;

namespace appearance {

// Start-up: maps the embedded skin engine. A failure is not reported: attaching a skin
// then does nothing.
void loadSkinEngine();
// The main window's last created step: the built-in skin, no password, no shift.
void attachBuiltInSkin();
// The engine as it stands: mapped from start-up to clean-up, empty otherwise.
const MemoryLibrary& skinEngine();

// Shows the picture on every window that wears the skin if the main window can decode
// it, and keeps it as the current skin. Otherwise nothing changes and false is returned.
[[nodiscard]] bool showSkinPicture(const std::shared_ptr<const Bytes>& picture);
// The shell's dresser: a window that wears the skin shows the current picture from the
// start, and every later one.
void dressWindow(Form& window);

// Clean-up: the engine's destroy operation (its mapping stays until the process ends) and
// the picture let go; a later start begins with neither.
void releaseSkin();

} // namespace appearance
