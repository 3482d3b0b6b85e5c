#include "startup.h"

#include "appearance/skin_engine.h"
#include "appearance/skins.h"
#include "automation/automation.h"
#include "desktop/media_keys.h"
#include "lyrics/lyrics.h"
#include "lyrics/lyrics_window.h"
#include "platform/input/x11_hotkey.h"
#include "platform/paths/program_folders.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/transport.h"
#include "player/voice_menu.h"
#include "settings/about.h"
#include "settings/options_file.h"
#include "settings/settings_file.h"
#include "shell/forms.h"
#include "shell/runtime.h"
#include "shell/translations.h"
#include "text/files.h"

#include <QApplication>
#include <cstdio>

namespace {

// The main window's created handler; `line` is the program's command line.
void mainWindowCreated(const CommandLine& line, Hotkey& stopKey) {
    RegisterDropTarget(mainForm());
    // The stop key before any window shows, so that it works from the moment they do.
    automation::bindScriptHotkey(stopKey,
                                 settings::readOptions(settings::optionsFilePath()).stopKey);
    // Media keys and the desktop's media widgets, from the first song on; without a
    // session bus the program runs as before.
    if (QString whyNot; !desktop::startMediaKeys(whyNot))
        std::fprintf(stderr, "tovrik: no media keys: %s\n", qPrintable(whyNot));
    // What a run killed while saving left behind.
    RemoveStaleTempFiles(ConfigDirectory());
    RemoveStaleTempFiles(DataDirectory());
    appearance::showDefaultSkin();
    lyrics::applySettings(settings::readSettings(lyrics::settings().folder));
    lyrics::openLyricsWindowDocked();
    const Array<Text> args = CommandLineArgs();
    if (!args.empty()) {
        for (const Text& arg : args)
            addDroppedFile(arg);
        playSong(player::playlist().count());
    }
    appearance::attachBuiltInSkin();
    player::startVoiceRoute(line.virtualMicrophone);
}

void cleanUp() {
    desktop::stopMediaKeys();
    // The voice route's modules leave the sound server with the program.
    player::closeVoiceRoute();
    // The last change of the playlist reaches the disk before the program ends.
    waitForListSaved();
    appearance::g_skinEngine.destroy();
    lyrics::clearLyricTimeline();
    lyrics::resetState();
    player::resetState();
}

} // namespace

void registerMainWindowPanels() {
    // In the order the main window's controls were always made: the script's panel
    // with 按钮3 after 启动 fixes the tab order. The player's panel is made whole and
    // the two labels of appearance and lyrics after it; they overlap no other control,
    // so their place in the stacking shows nowhere.
    setMainWindowPanels({automation::buildPanel, settings::buildPanel, player::buildPanel,
                         appearance::buildPanel, lyrics::buildPanel});
}

void startProgram(Hotkey& stopKey, const CommandLine& line) {
    installChineseTranslations();
    player::resetState();
    lyrics::resetState();
    setCleanup(cleanUp);
    // The list file is read while the windows are built; its songs arrive through the
    // event loop, or at the first use of the playlist if that comes sooner.
    startListLoad();
    appearance::loadSkinEngine();

    appearance::registerHandlers();
    lyrics::registerHandlers();
    // The lyrics window follows the player's songs.
    player::subscribe(lyrics::playerListener());
    registerMainWindowPanels();
    bindEvent(FormId::Main, Event::Created,
              [line, &stopKey](const EventArgs&) { mainWindowCreated(line, stopKey); });

    LoadForm(FormId::Main, nullptr, false);
}

int runProgram(const CommandLine& line) {
    // Made once the application exists; its presses are read in the event loop.
    X11Hotkey stopKey;
    startProgram(stopKey, line);
    QApplication::exec();
    return 0;
}
