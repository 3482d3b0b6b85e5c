#include "desktop/mpris.h"

#include "desktop/mpris_adaptors.h"

#include <QDBusConnectionInterface>

namespace desktop {

MprisService::MprisService(MprisPlayer& player, QDBusConnection bus)
    : object_(std::make_unique<MprisObject>(player, std::move(bus))) {}

MprisService::~MprisService() {
    if (!started_)
        return;
    QDBusConnection bus = object_->bus();
    bus.unregisterService(kMprisServiceName);
    bus.unregisterObject(kMprisObjectPath);
}

bool MprisService::start(QString& whyNot) {
    QDBusConnection bus = object_->bus();
    if (!bus.isConnected()) {
        whyNot = QStringLiteral("no session bus (%1)").arg(bus.lastError().message());
        return false;
    }
    if (!bus.registerObject(kMprisObjectPath, object_.get(), QDBusConnection::ExportAdaptors)) {
        whyNot = QStringLiteral("the object %1 is taken on the session bus").arg(kMprisObjectPath);
        return false;
    }
    if (!bus.registerService(kMprisServiceName)) {
        bus.unregisterObject(kMprisObjectPath);
        whyNot = QStringLiteral("the name %1 is taken on the session bus (%2)")
                     .arg(kMprisServiceName, bus.lastError().message());
        return false;
    }
    object_->rememberProperties();
    started_ = true;
    return true;
}

void MprisService::changed() {
    if (started_)
        object_->changed();
}

void MprisService::seeked() {
    if (started_)
        object_->seeked();
}

} // namespace desktop
