#include "app/ui/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace tamsik {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The name the program's icon is installed under, as the desktop entry names it too.
const QString kIconName = QStringLiteral("tamsik");
// Beyond this the announcement goes to the pop-up instead: a service that hangs must not hold
// it back for D-Bus's default 25 seconds.
constexpr int kCallTimeoutMilliseconds = 5000;
// The service's own choice of how long a notification stays.
constexpr int kServerDefaultTimeout = -1;

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
}

bool DesktopNotifications::isAvailable() const {
    if (!m_bus.isConnected() || m_bus.interface() == nullptr) {
        return false;
    }
    const QDBusReply<bool> running = m_bus.interface()->isServiceRegistered(kService);
    if (running.isValid() && running.value()) {
        return true;
    }
    // Some desktops start their notification daemon on its first call only.
    const QDBusReply<QStringList> startable = m_bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(kService);
}

QString DesktopNotifications::BodyText(int count) {
    return QString::number(count) + QStringLiteral(" nouveaux messages");
}

void DesktopNotifications::Notify(const QString& title, int count) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), kIconName},
        // The program plays its own notification sound, the one chosen in the options.
        {QStringLiteral("suppress-sound"), true},
    };
    call << QStringLiteral("Tamsik") << m_idOfFeed.value(title, 0U) << kIconName << title << BodyText(count)
         << QStringList() << hints << kServerDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, count](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    emit notificationRefused(title, count);
                    return;
                }
                m_idOfFeed.insert(title, reply.value());
                emit notificationShown(title);
            });
}

} // namespace tamsik
