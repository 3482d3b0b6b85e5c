#include "player/transport.h"

#include "player/announce.h"
#include "player/media_player.h"
#include "player/player_panel.h"
#include "player/playlist.h"
#include "player/playlist_model.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "text/files.h"
#include "text/numbers.h"

namespace {

int songLength = 0; // whole seconds of the song started last
// True while the program itself moves the seek bar: its change handler then ignores
// the change.
bool programMovesSeekBar = false;

} // namespace

void moveSeekBar(int seconds) {
    programMovesSeekBar = true;
    player::panel().歌曲进度条->setValue(seconds);
    programMovesSeekBar = false;
}

void playSong(int index) {
    if (index < 1 || index > player::playlist().count())
        return;
    player::Panel& form = player::panel();
    const int volume = form.音量大小->value();
    if (!PathExists(player::playlist().path(index))) {
        ShowMessage("歌曲文件已经不存在！");
        return;
    }
    MediaPlayer& engine = mediaPlayer();
    // A song that does not open does not play either: play answers false below.
    static_cast<void>(engine.open(player::playlist().path(index)));
    const bool playing = engine.play(-1);
    form.playerTimer->setInterval(500);
    engine.setVolume(volume, volume);
    moveSeekBar(0);
    player::playlist().setCurrent(index);
    form.列表框1->setSelection(index - 1);
    player::showSongName(ListItemText(form.列表框1, index - 1));
    form.window->setTitle("Tovrik自动喊话 - " + caption(form.歌曲名标签) + " ");
    songLength = engine.lengthSeconds();
    form.歌曲进度条->setMaximum(songLength);
    setCaption(form.总时间标签, timeText(songLength));
    player::announceSongStarted(index, player::playlist().path(index));
    if (playing)
        player::announceState(player::PlayState::Playing);
}

namespace player {

// The checked item of the 模式 menu, looked at in menu order.
PlayMode playMode() {
    const Panel& form = panel();
    if (form.单曲循环->isChecked())
        return PlayMode::SingleLoop;
    if (form.列表循环->isChecked())
        return PlayMode::ListLoop;
    if (form.顺序播放->isChecked())
        return PlayMode::Sequential;
    if (form.随机播放->isChecked())
        return PlayMode::Random;
    return PlayMode::None;
}

} // namespace player

void songEnded() {
    player::Panel& form = player::panel();
    form.playerTimer->setInterval(0);
    form.window->setTitle("Kelvo喊话助手");
    player::announceSongEnded();
    const SongEnd end = songAfterEnd(player::playMode(), player::playlist().current(),
                                     player::playlist().count(), [](int low, int high) {
                                         SeedRandom();
                                         return RandomNumber(low, high);
                                     });
    player::playlist().setCurrent(end.currentSong);
    if (end.next > 0)
        playSong(end.next);
}

namespace player {

int positionMs() {
    return mediaPlayer().position();
}

int lengthSeconds() {
    return songLength;
}

void play() {
    if (mediaPlayer().play(-1))
        announceState(PlayState::Playing);
}

void stop() {
    if (mediaPlayer().stop())
        announceState(PlayState::Stopped);
}

void resetState() {
    cancelListLoad();
    playlist().clear();
    playlist().setCurrent(0);
    songLength = 0;
    programMovesSeekBar = false;
    resetPlayState();
}

} // namespace player

void previousClicked() {
    playSong(player::playlist().current() - 1);
}

void nextClicked() {
    playSong(player::playlist().current() + 1);
}

void playlistActivated() {
    playSong(player::panel().列表框1->selection() + 1);
}

void seekBarMoved() {
    if (programMovesSeekBar || player::playlist().current() <= 0)
        return;
    player::Panel& form = player::panel();
    if (mediaPlayer().play(form.歌曲进度条->value() * 1000))
        player::announceState(player::PlayState::Playing);
    form.playerTimer->setInterval(500);
    form.window->setTitle("KelvoTovrik喊话 - " + caption(form.歌曲名标签) + " ");
}
