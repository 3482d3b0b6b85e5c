#pragma once
// A session bus of the test's own: a dbus-daemon started for the test and ended with it,
// so nothing reaches the desktop the tests may run on, and clients (playerctl, the
// program) find it through the address in their environment.

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <string>

class PrivateBus {
  public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        // The daemon prints its address once it listens.
        while (daemon_.waitForReadyRead(10000) && !daemon_.canReadLine()) {
        }
        if (daemon_.canReadLine())
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    // A connection of this process to the bus; each name is a connection of its own.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

    // An environment in which a client finds this bus as its session bus.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        return environment;
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QString output; // standard output without the final newline
        QString errors;
    };
    // Runs a client of this bus to its end, while this thread goes on processing events
    // (a service of this very process answers on it). The bound is for a client that
    // hangs, not an expected time.
    Run run(const QString& program, const QStringList& arguments) const {
        QProcess client;
        client.setProcessEnvironment(environment());
        client.start(program, arguments);
        Run result;
        result.finished =
            QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000);
        result.exitCode = client.exitCode();
        result.output = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
        result.errors = QString::fromUtf8(client.readAllStandardError());
        return result;
    }

    // playerctl, aimed at the program's player.
    Run playerctl(const QStringList& arguments) const {
        return run(QStringLiteral("playerctl"),
                   QStringList{QStringLiteral("--player=tovrik")} + arguments);
    }

  private:
    QProcess daemon_;
    QString address_;
};

// `playerctl --follow` on a private bus: a client that prints a line at every change the
// player announces, as a desktop's media widget would see them.
class Follower {
  public:
    Follower(const PrivateBus& bus, const QStringList& arguments) {
        process_.setProcessEnvironment(bus.environment());
        process_.start(QStringLiteral("playerctl"),
                       QStringList{QStringLiteral("--player=tovrik"), QStringLiteral("--follow")} +
                           arguments);
    }
    ~Follower() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    // Whether `line` has been printed, waiting for it up to `boundMs` (a bound for a client
    // that hangs, not an expected time).
    bool sees(const QString& line, int boundMs) {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    lines_ << QString::fromUtf8(process_.readLine()).trimmed();
                return lines_.contains(line);
            },
            boundMs);
    }
    // Every line printed so far, for a failure message.
    std::string seen() const { return lines_.join('|').toStdString(); }

  private:
    QProcess process_;
    QStringList lines_;
};
