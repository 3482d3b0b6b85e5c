#include "player/media_player.h"

#include "platform/codepage/code_page_rules.h"

#include <QUuid>
#include <algorithm>

namespace player {

namespace {

Text newAlias() {
    // Id128: 32 lower-case hexadecimal digits, no braces, no dashes.
    Text alias = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    return alias.size() == 32 ? alias : Text();
}

// A volume 0..100 as the commands write it (0..1000); -1 when it is not to be sent.
int commandVolume(int volume) {
    return volume >= 0 && volume <= 100 ? volume * 10 : -1;
}

// Leading decimal digits of a reply; 0 if there are none.
int leadingNumber(const Text& reply) {
    long long value = 0;
    for (char c : reply) {
        if (c < '0' || c > '9' || value > 2147483647LL)
            break;
        value = value * 10 + (c - '0');
    }
    return static_cast<int>(std::min(value, 2147483647LL));
}

} // namespace

Text shortExtension(const Text& path) {
    const std::size_t dot = path.rfind('.');
    const Text tail = dot == Text::npos ? path : path.substr(dot + 1);
    return codepage::lowerAscii(TextLeft(tail, 3));
}

Text deviceTypeFor(const Text& path) {
    struct Row {
        std::initializer_list<const char*> extensions;
        const char* type;
    };
    static const Row kRows[] = {
        {{"avi"}, "avivideo"},
        {{"wav"}, "waveaudio"},
        {{"cda"}, "cdaudio"},
        {{"rm", "ra", "mp3", "ram"}, "MPEGvideo"},
        {{"mid", "rmi", "idi"}, "Sequencer"},
        {{"asf", "wma", "asx", "ivf", "lsf", "lsx", "p2v", "wax", "wvx", "wmx", "wmp"},
         "MPEGvideo2"},
    };
    const Text extension = shortExtension(path);
    for (const Row& row : kRows) {
        for (const char* known : row.extensions) {
            if (extension == known)
                return row.type;
        }
    }
    return "MPEGvideo";
}

MediaPlayer::MediaPlayer(mci::Mci& mci) : mci_(&mci), alias_(newAlias()) {}

MediaPlayer::~MediaPlayer() {
    close();
    mci_->setEndHandler({});
}

void MediaPlayer::setEndHandler(std::function<void()> ended) {
    ended_ = std::move(ended);
    listenForEnd();
}

void MediaPlayer::setMci(mci::Mci& mci) {
    mci_->setEndHandler({});
    mci_ = &mci;
    listenForEnd();
}

void MediaPlayer::listenForEnd() {
    if (!ended_)
        return;
    // Aliases are compared as the layer compares them, without case.
    mci_->setEndHandler([this](const std::string& alias) {
        if (codepage::lowerAscii(alias) == alias_)
            ended_();
    });
}

int MediaPlayer::send(const Text& command, Text* reply, int replySize) {
    return mci_->sendString(command, reply, replySize);
}

bool MediaPlayer::open(const Text& path) {
    close();
    path_ = path;
    extension_ = shortExtension(path);
    return mci_->open(deviceTypeFor(path), path, alias_) == 0;
}

bool MediaPlayer::play(int from) {
    if (from == -1)
        return send("play " + alias_) == 0;
    return send("play " + alias_ + " from " + ToText(from)) == 0;
}

bool MediaPlayer::stop() {
    if (send("stop " + alias_) != 0)
        return false;
    // A failed rewind leaves the song stopped where it was: nothing to tell.
    static_cast<void>(send("seek " + alias_ + " to start"));
    return true;
}

int MediaPlayer::position() {
    Text reply;
    if (send("status " + alias_ + " position", &reply, 255) != 0)
        return -1;
    return leadingNumber(reply);
}

int MediaPlayer::lengthSeconds() {
    // Should this fail, the length query below answers in the device's own format, as
    // it always has.
    static_cast<void>(send("set " + alias_ + " time format milliseconds"));
    Text reply;
    if (send("status " + alias_ + " length", &reply, 50) != 0)
        return 0;
    return leadingNumber(reply) / 1000;
}

bool MediaPlayer::setVolume(int left, int right) {
    left = commandVolume(left);
    right = commandVolume(right);
    bool result = false;
    if (left >= 0)
        result = send("setaudio " + alias_ + " left volume to " + ToText(left)) == 0;
    if (right >= 0)
        result = send("setaudio " + alias_ + " right volume to " + ToText(right)) == 0 && result;
    return result;
}

bool MediaPlayer::close() {
    return send("close " + alias_) == 0;
}

} // namespace player
