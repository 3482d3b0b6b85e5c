#include "player/transport.h"

#include "player/announce.h"
#include "player/media_player.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "text/files.h"
#include "text/numbers.h"

namespace {

int songLength = 0; // whole seconds of the song started last

} // namespace

void moveSeekBar(int seconds) {
    g_progressUpdating = 1;
    mainForm().歌曲进度条->setValue(seconds);
    g_progressUpdating = 0;
}

void playSong(int index) {
    if (index < 1 || index > g_songPaths.count())
        return;
    MainForm& form = mainForm();
    const int volume = form.音量大小->value();
    if (!PathExists(g_songPaths[index])) {
        ShowMessage("歌曲文件已经不存在！");
        return;
    }
    MediaPlayer& engine = mediaPlayer();
    engine.open(g_songPaths[index]);
    const bool playing = engine.play(-1);
    form.时钟1->setInterval(500);
    engine.setVolume(volume, volume);
    moveSeekBar(0);
    g_currentSong = index;
    form.列表框1->setSelection(index - 1);
    setCaption(form.歌曲名标签, ListItemText(form.列表框1, index - 1));
    form.setTitle("Tovrik自动喊话 - " + caption(form.歌曲名标签) + " ");
    songLength = engine.lengthSeconds();
    form.歌曲进度条->setMaximum(songLength);
    setCaption(form.总时间标签, timeText(songLength));
    player::announceSongStarted(index, g_songPaths[index]);
    if (playing)
        player::announceState(player::PlayState::Playing);
}

PlayMode checkedPlayMode() {
    const MainForm& form = mainForm();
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

void songEnded() {
    MainForm& form = mainForm();
    form.时钟1->setInterval(0);
    form.setTitle("Kelvo喊话助手");
    player::announceSongEnded();
    const SongEnd end =
        songAfterEnd(checkedPlayMode(), g_currentSong, g_songPaths.count(), [](int low, int high) {
            SeedRandom();
            return RandomNumber(low, high);
        });
    g_currentSong = end.currentSong;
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

} // namespace player

void previousClicked() {
    playSong(g_currentSong - 1);
}

void nextClicked() {
    playSong(g_currentSong + 1);
}

void playlistActivated() {
    playSong(mainForm().列表框1->selection() + 1);
}

void seekBarMoved() {
    if (g_progressUpdating == 1 || g_currentSong <= 0)
        return;
    MainForm& form = mainForm();
    if (mediaPlayer().play(form.歌曲进度条->value() * 1000))
        player::announceState(player::PlayState::Playing);
    form.时钟1->setInterval(500);
    form.setTitle("KelvoTovrik喊话 - " + caption(form.歌曲名标签) + " ");
}
