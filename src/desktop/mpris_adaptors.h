#pragma once
// The object at /org/mpris/MediaPlayer2 and its two D-Bus interfaces. Qt answers the
// interfaces' methods and property reads from these adaptors; PropertiesChanged is not
// sent by Qt for adaptors, so MprisObject sends it itself.

#include "desktop/mpris.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace desktop {

inline constexpr char kMprisObjectPath[] = "/org/mpris/MediaPlayer2";

class PlayerAdaptor;

class MprisObject : public QObject {
    Q_OBJECT
  public:
    MprisObject(MprisPlayer& player, QDBusConnection bus);

    MprisPlayer& player() const { return player_; }
    const QDBusConnection& bus() const { return bus_; }
    // The Player interface's announced properties as they stand now.
    QVariantMap playerProperties() const;
    // Takes the current properties as the ones the bus knows (after registering).
    void rememberProperties() { announced_ = playerProperties(); }
    void changed();
    void seeked();

  private:
    MprisPlayer& player_;
    QDBusConnection bus_;
    QVariantMap announced_;
    PlayerAdaptor* playerAdaptor_; // a child of this object
};

// org.mpris.MediaPlayer2: the program itself.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

  public:
    explicit RootAdaptor(MprisObject& object);

    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const { return QStringLiteral("Tovrik"); }
    QString desktopEntry() const { return QStringLiteral("tovrik"); }
    // Songs come in through the playlist only: no address is opened from the bus.
    QStringList none() const { return {}; }

  public slots:
    void Raise();
    void Quit();

  private:
    MprisObject& object_;
};

// org.mpris.MediaPlayer2.Player: the song, the state and the transport.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ normalRate)
    Q_PROPERTY(double MinimumRate READ normalRate)
    Q_PROPERTY(double MaximumRate READ normalRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

  public:
    explicit PlayerAdaptor(MprisObject& object);

    QString playbackStatus() const;
    double normalRate() const { return 1.0; } // songs play at their own speed only
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    qlonglong position() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri, const QDBusMessage& message);

  signals:
    void Seeked(qlonglong Position);

  private:
    MprisObject& object_;
};

} // namespace desktop
