// The session bus channel: the name kProgramServiceName, held while the program runs (the
// bus drops it with the program's connection, also when the program is killed), and one
// method, HandOver(aay words). The session bus is the user's own: its daemon lets no
// other user connect to it.

#include "desktop/instance_channel.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QThread>

namespace desktop {

namespace {

constexpr char kObjectPath[] = "/net/tovrik/Tovrik";
constexpr char kInterface[] = "net.tovrik.Tovrik.Program";
constexpr char kMethod[] = "HandOver";
constexpr int kCallTimeoutMs = 10000;

using WordList = QList<QByteArray>;

// The holder's end: answers HandOver as soon as the words are taken. Qt hands an object
// its calls on the object's thread: this one lives on a thread of its own, so a holder
// whose interface thread is busy (reading a long list) still answers at once.
class Receiving final : public QDBusVirtualObject {
  public:
    explicit Receiving(InstanceChannel::Receiver receiver) : receiver_(std::move(receiver)) {}

    QString introspect(const QString& /*path*/) const override {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\">"
                              "<arg name=\"words\" type=\"aay\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(QLatin1String(kInterface), QLatin1String(kMethod));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != QLatin1String(kInterface) ||
            message.member() != QLatin1String(kMethod) || message.arguments().size() != 1 ||
            message.signature() != QLatin1String("aay"))
            return false;
        const WordList list =
            qdbus_cast<WordList>(message.arguments().constFirst().value<QDBusArgument>());
        Words words;
        for (const QByteArray& word : list)
            words.push_back(word.toStdString());
        receiver_(std::move(words));
        connection.send(message.createReply());
        return true;
    }

  private:
    InstanceChannel::Receiver receiver_;
};

class BusChannel final : public InstanceChannel {
  public:
    explicit BusChannel(QDBusConnection bus) : bus_(std::move(bus)) {
        qDBusRegisterMetaType<WordList>();
    }

    ~BusChannel() override {
        if (!receiving_)
            return;
        bus_.unregisterService(QLatin1String(kProgramServiceName));
        bus_.unregisterObject(QLatin1String(kObjectPath));
        thread_.quit();
        thread_.wait();
    }

    Claim claim(Receiver receiver, std::string& whyNot) override {
        if (!bus_.isConnected()) {
            whyNot = "no session bus (" + bus_.lastError().message().toStdString() + ")";
            return Claim::Unavailable;
        }
        auto receiving = std::make_unique<Receiving>(std::move(receiver));
        // The object first: a later start that finds the name calls it at once.
        if (!bus_.registerVirtualObject(QLatin1String(kObjectPath), receiving.get())) {
            whyNot = std::string("the object ") + kObjectPath + " is taken on the session bus";
            return Claim::Unavailable;
        }
        if (bus_.registerService(QLatin1String(kProgramServiceName))) {
            thread_.setObjectName(QStringLiteral("later starts"));
            receiving->moveToThread(&thread_);
            thread_.start();
            receiving_ = std::move(receiving);
            return Claim::Ours;
        }
        bus_.unregisterObject(QLatin1String(kObjectPath));
        if (bus_.interface()->isServiceRegistered(QLatin1String(kProgramServiceName)))
            return Claim::Taken;
        whyNot = std::string("the name ") + kProgramServiceName +
                 " could not be taken: " + bus_.lastError().message().toStdString();
        return Claim::Unavailable;
    }

    bool handOver(const Words& words, std::string& whyNot) override {
        WordList list;
        for (const std::string& word : words)
            list << QByteArray::fromStdString(word);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kProgramServiceName), QLatin1String(kObjectPath),
            QLatin1String(kInterface), QLatin1String(kMethod));
        call << QVariant::fromValue(list);
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        whyNot = "the running program did not take the request on the session bus (" +
                 reply.errorMessage().toStdString() + ")";
        return false;
    }

  private:
    QDBusConnection bus_;
    QThread thread_; // where the calls reach `receiving_`
    std::unique_ptr<Receiving> receiving_;
};

} // namespace

std::unique_ptr<InstanceChannel> busChannel(QDBusConnection bus) {
    return std::make_unique<BusChannel>(std::move(bus));
}

} // namespace desktop
