#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace tamsik {

// The desktop's notification service, org.freedesktop.Notifications, on a D-Bus connection.
// Each feed keeps one notification for the run: announced again, it replaces the one it has
// rather than piling another on the desktop. The calls never wait: the service's answer comes
// back as one of the two signals.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);

    // True when the connection is up and the service runs on it, or the bus can start it.
    bool isAvailable() const;

    // Announces `count` new items in the feed titled `title`: the title as summary, the count
    // as body.
    void Notify(const QString& title, int count);

    static QString BodyText(int count);

signals:
    void notificationShown(const QString& title);
    // The service answered with an error or not at all; the announcement was not shown.
    void notificationRefused(const QString& title, int count);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_idOfFeed; // the service's id of each feed's last notification
};

} // namespace tamsik
