#include "startup.h"

#include "appearance/skin.h"
#include "appearance/skins.h"
#include "automation/automation.h"
#include "desktop/media_keys.h"
#include "desktop/one_program.h"
#include "lyrics/desktop_lyrics.h"
#include "lyrics/lyrics.h"
#include "lyrics/lyrics_window.h"
#include "platform/codepage/file_names.h"
#include "platform/input/x11_hotkey.h"
#include "platform/mci/media_log.h"
#include "platform/paths/program_folders.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/push_to_talk_menu.h"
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

// A later start's command line, handed over: its songs as if named on this program's
// own, or without songs its windows brought to the front.
void laterStart(const desktop::Words& words) {
    const CommandLine line = parseCommandLine(words);
    if (line.action != CommandLine::Action::Run)
        return; // the later start answers --help and the like itself
    if (line.verbose)
        mci::setLogLevel(mci::LogLevel::Verbose);
    if (line.virtualMicrophone)
        player::turnOnVoiceRouteAtStart();
    if (line.songs.empty()) {
        desktop::raiseWindows();
        return;
    }
    Array<Text> songs;
    for (const std::string& song : line.songs)
        songs.add(codepage::fileNameFromUtf8(song));
    player::openSongs(songs, player::WithoutSongs::KeepPlaying);
}

// The main window's created handler; `line` is the program's command line.
void mainWindowCreated(const CommandLine& line, Hotkey& stopKey, Hotkey& lyricsKey) {
    RegisterDropTarget(mainForm());
    // Read once; each part goes to the subsystem it sets.
    const settings::Options options = settings::loadOptions();
    // The stop key before any window shows, so that it works from the moment they do.
    automation::bindScriptHotkey(stopKey, options.automation.stopKey);
    lyrics::startDesktopLyrics(options.desktopLyrics, lyricsKey);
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
    if (const Array<Text> args = CommandLineArgs(); !args.empty())
        player::openSongs(args, player::WithoutSongs::PlayLastEntry);
    appearance::attachBuiltInSkin();
    player::startVoiceRoute(options, line.virtualMicrophone);
    player::startPushToTalk(options);
    // Later starts that came meanwhile, and those to come.
    desktop::takeLaterStarts(laterStart);
}

void cleanUp() {
    // A start from now on becomes the program itself.
    desktop::releaseClaim();
    desktop::stopMediaKeys();
    // The voice route's modules leave the sound server with the program.
    player::closeVoiceRoute();
    // The last change of the playlist reaches the disk before the program ends.
    player::waitForListSaved();
    appearance::releaseSkin();
    lyrics::stopDesktopLyrics();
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

void startProgram(Hotkey& stopKey, Hotkey& lyricsKey, const CommandLine& line) {
    installChineseTranslations();
    player::resetState();
    lyrics::resetState();
    setCleanup(cleanUp);
    // The list file is read while the windows are built; its songs arrive through the
    // event loop, or at the first use of the playlist if that comes sooner.
    player::startListLoad();
    appearance::loadSkinEngine();

    appearance::registerHandlers();
    lyrics::registerHandlers();
    // The lyrics window follows the player's songs.
    player::subscribe(lyrics::playerListener());
    registerMainWindowPanels();
    bindEvent(FormId::Main, Event::Created, [line, &stopKey, &lyricsKey](const EventArgs&) {
        mainWindowCreated(line, stopKey, lyricsKey);
    });

    LoadForm(FormId::Main, nullptr, false);
}

std::optional<int> handToRunningProgram(const CommandLine& line) {
    std::string message;
    switch (desktop::claimOrHandOver(handOverWords(line), message)) {
    case desktop::Start::First:
        if (!message.empty())
            std::fprintf(stderr, "tovrik: %s\n", message.c_str());
        return std::nullopt;
    case desktop::Start::HandedOver:
        return 0;
    case desktop::Start::Failed:
        break;
    }
    std::fprintf(stderr, "tovrik: %s\n", message.c_str());
    return 1;
}

int runProgram(const CommandLine& line) {
    // Made once the application exists; its presses are read in the event loop.
    X11Hotkey stopKey, lyricsKey;
    startProgram(stopKey, lyricsKey, line);
    QApplication::exec();
    return 0;
}
