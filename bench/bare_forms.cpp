// A start-up baseline of the windows themselves: the program's main and lyrics windows
// with every control, built by their owners' panels as the program builds them (the
// panels connect their controls' handlers, which run only when used), and the built-in
// skin attached; none of the program's own start-up work (settings, playlist, lyrics,
// command line). Set beside the bare window, it shows what showing these two windows
// costs in Qt before the program does anything.
//
//   bare_forms

#include "appearance/skin.h"
#include "lyrics/lyrics_window.h"
#include "shell/forms.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    appearance::loadSkinEngine();
    registerMainWindowPanels();
    LoadForm(FormId::Main, nullptr, false);
    lyrics::openLyricsWindowDocked();
    appearance::attachBuiltInSkin();
    return QApplication::exec();
}
