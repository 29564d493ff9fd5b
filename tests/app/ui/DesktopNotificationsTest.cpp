/*
 * Runs announcements of new items through NewItemsAnnouncer and checks whether they reach the
 * desktop's notification service or fall back to the pop-up. A private dbus-daemon is started once
 * for all tests, with a small recording server on one connection and DesktopNotifications on
 * another, so the calls really cross a bus. init() builds a fresh pop-up, sound spy, desktop
 * client and announcer for each row, and cleanup() takes them down in the opposite order. The
 * server lives in the test's own thread, so its slots run while the event loop turns, and results
 * are awaited with the QTRY macros.
 */
#include "app/ui/DesktopNotifications.h"

#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include "app/core/Settings.h"
#include "app/ui/NewItemsAnnouncer.h"
#include "app/ui/frmUpdate.h"

using tamsik::DesktopNotifications;
using tamsik::frmUpdate;
using tamsik::NewItemsAnnouncer;
using tamsik::Settings;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

// A session bus of the test's own: it starts no service, so only what the test registers runs.
const char* const kBusConfig = "<busconfig>"
                               "<type>session</type>"
                               "<listen>unix:dir=%1</listen>"
                               "<auth>EXTERNAL</auth>"
                               "<policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/>"
                               "<allow own=\"*\"/>"
                               "</policy>"
                               "</busconfig>";

// Notify fills this by position, so the order of the fields must stay that of its initializer
// list.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QVariantMap hints;
    uint answeredId = 0; // 0 when refused
};

} // namespace

// The smallest notification server of the freedesktop interface: it keeps every Notify call it
// receives, answers each with an id as the standard wants (a replaced notification keeps its
// id), or refuses them all with an error.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Refused calls are in this list too, with answeredId 0.
    QList<NotifyCall> calls;
    bool refusing = false;

public slots:
    // Qt derives the D-Bus signature from these parameter types, here susssasa{sv}i. Changing a
    // type, even of an unused parameter, changes the signature, and the client's calls would no
    // longer find the slot.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& hints,
                int /*expireTimeout*/) {
        NotifyCall call{appName, replacesId, appIcon, summary, body, hints, 0};
        if (refusing) {
            calls.append(call);
            // Once an error reply is sent, Qt ignores the slot's return value, so the 0 never
            // reaches the caller.
            sendErrorReply(QDBusError::Failed, QStringLiteral("refusé"));
            return 0;
        }
        // The increment comes first, so ids start at 1 and 0 keeps its meaning of no notification.
        // Two new calls get 1 and 2; a third that replaces 1 gets 1 again, and the counter stays
        // at 2.
        call.answeredId = replacesId != 0 ? replacesId : ++m_lastId;
        calls.append(call);
        return call.answeredId;
    }

    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    // Not reset between tests, so ids keep growing; checks must compare ids with each other and
    // not with fixed numbers.
    uint m_lastId = 0;
};

// Announcements of new items on the desktop's notification service, on a private session bus
// with a real server on it, and the pop-up wherever the desktop cannot take them.
class DesktopNotificationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        const QString config = m_files.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The placeholder becomes the temporary directory, where the daemon creates its socket.
        // The file is closed before the daemon starts, so that its whole content is on disk.
        file.write(QString::fromLatin1(kBusConfig).arg(m_files.path()).toUtf8());
        file.close();
        // Without forking, the daemon stays the child of m_daemon and can be terminated at the
        // end. It chooses its own socket name, so the address has to be read from its output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon (scripts/install-deps.sh test)");
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());

        m_serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("serveur")));
        QVERIFY(m_serverBus->isConnected());
        // Only the object is exported here. The service name is claimed in init(), because one row
        // gives it up.
        QVERIFY(m_serverBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                            QDBusConnection::ExportAllSlots));

        m_sound = m_files.filePath(QStringLiteral("notify.wav"));
        QVERIFY(QFile::copy(QStringLiteral(":/datadir/notify.wav"), m_sound));
    }

    void cleanupTestCase() {
        // A connection closes when the last object that refers to it is gone, so the held one is
        // dropped before the name is disconnected. The daemon is stopped last, when its clients
        // have left.
        m_serverBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("serveur"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_daemon.terminate();
        QVERIFY(m_daemon.waitForFinished());
    }

    void init() {
        // The row without an owner released the name, so it is claimed again here for the next
        // row.
        if (!m_serverBus->interface()->isServiceRegistered(kService)) {
            QVERIFY(m_serverBus->registerService(kService));
        }
        m_server.calls.clear();
        m_server.refusing = false;
        m_settings = Settings();
        m_settings.notifyNew = true;
        m_settings.desktopNotify = true;
        m_settings.soundPath = m_sound.toStdString();
        m_popUp = std::make_unique<frmUpdate>(m_settings);
        // The spy watches this pop-up, so it is made after it and before anything is announced. It
        // counts sounds even when the announcement goes to the desktop.
        m_sounds = std::make_unique<QSignalSpy>(m_popUp.get(), &frmUpdate::soundStarted);
        useBus(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    }

    void cleanup() {
        // The announcer refers to the desktop client and the pop-up, and the spy watches the
        // pop-up, so the users go before what they use.
        m_announcer.reset();
        m_desktop.reset();
        m_sounds.reset();
        m_popUp.reset();
    }

    // The refusing service is the row where both sides are involved: the call arrives, is answered
    // with an error, and the pop-up must then take over.
    void goesToTheDesktopOnlyWhenAskedAndTheServiceTakesIt_data() {
        QTest::addColumn<bool>("desktopAsked");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("callsReceived");
        QTest::addColumn<bool>("popUp");
        QTest::newRow("asked, the service runs") << true << "runs" << 1 << false;
        QTest::newRow("asked, nobody owns the name") << true << "no owner" << 0 << true;
        QTest::newRow("asked, no session bus") << true << "no bus" << 0 << true;
        QTest::newRow("asked, the service refuses") << true << "refuses" << 1 << true;
        QTest::newRow("not asked, the service runs") << false << "runs" << 0 << true;
    }

    void goesToTheDesktopOnlyWhenAskedAndTheServiceTakesIt() {
        QFETCH(bool, desktopAsked);
        QFETCH(QString, desktop);
        QFETCH(int, callsReceived);
        QFETCH(bool, popUp);
        // The announcer already exists at this point, so it must see the change through m_settings
        // and not hold on to the value it was built with.
        m_settings.desktopNotify = desktopAsked;
        m_server.refusing = desktop == QLatin1String("refuses");
        if (desktop == QLatin1String("no owner")) {
            QVERIFY(m_serverBus->unregisterService(kService));
        } else if (desktop == QLatin1String("no bus")) {
            useBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                 QStringLiteral("absent")));
        }

        m_announcer->Announce(QStringLiteral("Le Journal du Soir"), 3);
        // One sound is expected in each row, whichever way the announcement takes.
        QTRY_COMPARE(m_sounds->size(), 1);
        // With an expected count of 0 this passes at once, before a stray call could arrive; the
        // later call named "barrière" settles that.
        QTRY_COMPARE(m_server.calls.size(), callsReceived);
        QTRY_COMPARE(m_popUp->isShowing(), popUp);
        QCOMPARE(m_popUp->isVisible(), popUp);
        if (popUp) {
            QCOMPARE(m_popUp->queue(),
                     QStringList{frmUpdate::AnnouncementText(QStringLiteral("Le Journal du Soir"), 3)});
        }
        QCOMPARE(m_popUp->notificationSound()->source(), QUrl::fromLocalFile(m_sound));

        // Calls on one connection arrive in their order: once a later one is in, nothing else
        // of the announcement is on its way.
        if (desktop == QLatin1String("runs") || desktop == QLatin1String("refuses")) {
            // The later call has to be accepted in the refusing row as well. It uses the same
            // client and so the same connection, which is what gives the order its meaning.
            m_server.refusing = false;
            m_desktop->Notify(QStringLiteral("barrière"), 1);
            QTRY_COMPARE(m_server.calls.size(), callsReceived + 1);
            QCOMPARE(m_server.calls.last().summary, QStringLiteral("barrière"));
        }
    }

    void eachFeedHasOneNotificationWithItsTitleAndCount() {
        const struct {
            const char* title;
            int count;
            int replacing; // the earlier call whose notification this one replaces, -1 for none
        } rows[] = {
            {"Le Journal du Soir", 3, -1}, {"<b>Pierre & Marie</b>", 1, -1},
            {"Le Journal du Soir", 5, 0},  {"<b>Pierre & Marie</b>", 32767, 1},
            {"Le Journal du Soir", 1, 0},
        };
        // The spy must exist before the first announcement, or its signal would be missed and the
        // counts would never match.
        QSignalSpy shown(m_desktop.get(), &DesktopNotifications::notificationShown);
        qsizetype announced = 0;
        for (const auto& row : rows) {
            const QString title = QString::fromUtf8(row.title);
            m_announcer->Announce(title, row.count);
            ++announced;
            // The feed's next announcement needs the id the service gave this one.
            QTRY_COMPARE(m_server.calls.size(), announced);
            QTRY_COMPARE(shown.size(), announced);
            const NotifyCall& call = m_server.calls.last();
            QCOMPARE(call.summary, title);
            QCOMPARE(call.body, QStringLiteral("%1 nouveaux messages").arg(row.count));
            QCOMPARE(call.appName, QStringLiteral("Tamsik"));
            QCOMPARE(call.appIcon, QStringLiteral("tamsik"));
            QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("tamsik"));
            // The application plays its own sound, so the desktop is asked to stay silent.
            QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
            // The third row names call 0, so its replacesId must be the id the server gave the
            // first announcement; the first two rows replace nothing and must send 0.
            const uint replaced = row.replacing < 0 ? 0U : m_server.calls.at(row.replacing).answeredId;
            QCOMPARE(call.replacesId, replaced);
            QVERIFY(!m_popUp->isVisible());
        }
        QCOMPARE(m_server.calls.at(2).answeredId, m_server.calls.at(0).answeredId);
        QVERIFY(m_server.calls.at(0).answeredId != m_server.calls.at(1).answeredId);
        // One burst, one sound, as the pop-up would have played it.
        QCOMPARE(m_sounds->size(), 1);
        QVERIFY(!m_popUp->isShowing());
    }

private:
    // The announcer talks to the desktop over `bus`.
    void useBus(const QDBusConnection& bus) {
        // The announcer holds a reference to the current client, so it goes first; the next line
        // destroys that client.
        m_announcer.reset();
        m_desktop = std::make_unique<DesktopNotifications>(bus);
        m_announcer = std::make_unique<NewItemsAnnouncer>(m_settings, *m_popUp, *m_desktop);
    }

    // Members are destroyed in reverse order, so the directory with the bus socket and the sound
    // file outlasts everything that uses it. In the same way m_settings outlives the pop-up and
    // the announcer built on it.
    QTemporaryDir m_files;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_serverBus;
    NotificationServer m_server;
    QString m_sound;
    Settings m_settings;
    std::unique_ptr<frmUpdate> m_popUp;
    std::unique_ptr<QSignalSpy> m_sounds;
    std::unique_ptr<DesktopNotifications> m_desktop;
    std::unique_ptr<NewItemsAnnouncer> m_announcer;
};

QTEST_MAIN(DesktopNotificationsTest)
#include "DesktopNotificationsTest.moc"
