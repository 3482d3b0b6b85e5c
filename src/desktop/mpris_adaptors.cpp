#include "desktop/mpris_adaptors.h"

#include <QDBusConnection>
#include <algorithm>
#include <utility>

namespace desktop {

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// Tracks are named after their playlist entry. A name under /org/mpris is reserved
// for the interface's own use, as the "no track" name below.
QDBusObjectPath trackId(int index) {
    return QDBusObjectPath(QStringLiteral("/net/tovrik/track/%1").arg(index));
}

QDBusObjectPath noTrack() {
    return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

QString statusName(PlaybackStatus status) {
    switch (status) {
    case PlaybackStatus::Playing:
        return QStringLiteral("Playing");
    case PlaybackStatus::Paused:
        return QStringLiteral("Paused");
    case PlaybackStatus::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

constexpr std::pair<LoopStatus, const char*> kLoopNames[] = {
    {LoopStatus::None, "None"}, {LoopStatus::Track, "Track"}, {LoopStatus::Playlist, "Playlist"}};

QString loopName(LoopStatus status) {
    for (const auto& [loop, name] : kLoopNames)
        if (loop == status)
            return QLatin1String(name);
    return {};
}

QVariantMap metadataOf(const std::optional<MprisTrack>& track) {
    if (!track)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(noTrack())}};
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track->index))},
        {QStringLiteral("xesam:title"), track->title},
        {QStringLiteral("xesam:url"), track->url.toString(QUrl::FullyEncoded)},
    };
    if (track->lengthUs > 0)
        data.insert(QStringLiteral("mpris:length"), qlonglong(track->lengthUs));
    return data;
}

bool hasTrack(const MprisPlayer& player) {
    return player.track().has_value();
}

// The current track when it can be sought: once its length is known, since Seek and
// SetPosition are measured against it.
std::optional<MprisTrack> seekableTrack(const MprisPlayer& player) {
    std::optional<MprisTrack> track = player.track();
    if (track && track->lengthUs <= 0)
        return std::nullopt;
    return track;
}

} // namespace

MprisObject::MprisObject(MprisPlayer& player, QDBusConnection bus)
    : player_(player), bus_(std::move(bus)) {
    new RootAdaptor(*this);
    playerAdaptor_ = new PlayerAdaptor(*this);
}

QVariantMap MprisObject::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), statusName(player_.status())},
        {QStringLiteral("Metadata"), metadataOf(player_.track())},
        {QStringLiteral("Volume"), player_.volume()},
        {QStringLiteral("LoopStatus"), loopName(player_.loopStatus())},
        {QStringLiteral("Shuffle"), player_.shuffle()},
        {QStringLiteral("CanGoNext"), player_.canGoNext()},
        {QStringLiteral("CanGoPrevious"), player_.canGoPrevious()},
        {QStringLiteral("CanPlay"), hasTrack(player_)},
        {QStringLiteral("CanPause"), hasTrack(player_)},
        {QStringLiteral("CanSeek"), seekableTrack(player_).has_value()},
    };
}

void MprisObject::changed() {
    const QVariantMap now = playerProperties();
    QVariantMap differing;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (announced_.value(it.key()) != it.value())
            differing.insert(it.key(), it.value());
    }
    if (differing.isEmpty())
        return;
    announced_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(
        kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << differing << QStringList();
    bus_.send(signal);
}

void MprisObject::seeked() {
    emit playerAdaptor_->Seeked(player_.positionUs());
}

RootAdaptor::RootAdaptor(MprisObject& object) : QDBusAbstractAdaptor(&object), object_(object) {}

void RootAdaptor::Raise() {
    object_.player().raise();
}

void RootAdaptor::Quit() {
    object_.player().quit();
}

PlayerAdaptor::PlayerAdaptor(MprisObject& object)
    : QDBusAbstractAdaptor(&object), object_(object) {}

QString PlayerAdaptor::playbackStatus() const {
    return statusName(object_.player().status());
}

QVariantMap PlayerAdaptor::metadata() const {
    return metadataOf(object_.player().track());
}

double PlayerAdaptor::volume() const {
    return object_.player().volume();
}

void PlayerAdaptor::setVolume(double volume) {
    // Above 1 would amplify, which the player cannot; below 0 means silent.
    object_.player().setVolume(std::clamp(volume, 0.0, 1.0));
    object_.changed();
}

qlonglong PlayerAdaptor::position() const {
    return object_.player().positionUs();
}

QString PlayerAdaptor::loopStatus() const {
    return loopName(object_.player().loopStatus());
}

// A name the interface does not know changes nothing.
void PlayerAdaptor::setLoopStatus(const QString& status) {
    for (const auto& [loop, name] : kLoopNames) {
        if (status == QLatin1String(name)) {
            object_.player().setLoopStatus(loop);
            object_.changed();
        }
    }
}

bool PlayerAdaptor::shuffle() const {
    return object_.player().shuffle();
}

void PlayerAdaptor::setShuffle(bool on) {
    object_.player().setShuffle(on);
    object_.changed();
}

bool PlayerAdaptor::canGoNext() const {
    return object_.player().canGoNext();
}

bool PlayerAdaptor::canGoPrevious() const {
    return object_.player().canGoPrevious();
}

bool PlayerAdaptor::canPlay() const {
    return hasTrack(object_.player());
}

bool PlayerAdaptor::canPause() const {
    return hasTrack(object_.player());
}

bool PlayerAdaptor::canSeek() const {
    return seekableTrack(object_.player()).has_value();
}

// Every command ends with changed(): the player announces what it did through its owner
// as well, and the properties that already went out are not sent again.

void PlayerAdaptor::Next() {
    object_.player().next();
    object_.changed();
}

void PlayerAdaptor::Previous() {
    object_.player().previous();
    object_.changed();
}

void PlayerAdaptor::Pause() {
    object_.player().pause();
    object_.changed();
}

void PlayerAdaptor::PlayPause() {
    MprisPlayer& player = object_.player();
    if (player.status() == PlaybackStatus::Playing)
        player.pause();
    else
        player.play();
    object_.changed();
}

void PlayerAdaptor::Stop() {
    object_.player().stop();
    object_.changed();
}

void PlayerAdaptor::Play() {
    object_.player().play();
    object_.changed();
}

void PlayerAdaptor::Seek(qlonglong Offset) {
    MprisPlayer& player = object_.player();
    const std::optional<MprisTrack> track = seekableTrack(player);
    if (!track)
        return;
    const qint64 target = std::max<qint64>(0, player.positionUs() + Offset);
    // Past the end is the next song, as the interface describes.
    if (target > track->lengthUs) {
        Next();
        return;
    }
    player.setPosition(target);
    object_.seeked();
    object_.changed();
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    MprisPlayer& player = object_.player();
    const std::optional<MprisTrack> track = seekableTrack(player);
    // A position meant for another song (the list moved on meanwhile) is dropped.
    if (!track || TrackId != trackId(track->index) || Position < 0 || Position > track->lengthUs)
        return;
    player.setPosition(Position);
    object_.seeked();
    object_.changed();
}

void PlayerAdaptor::OpenUri(const QString& /*Uri*/, const QDBusMessage& message) {
    message.setDelayedReply(true);
    object_.bus().send(message.createErrorReply(
        QDBusError::NotSupported, QStringLiteral("songs are added through the playlist")));
}

} // namespace desktop
