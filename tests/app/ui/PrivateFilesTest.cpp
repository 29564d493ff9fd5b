#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

#include "app/ui/Application.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "exchange/ui/ImportRun.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "support/ui/FilePaths.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::Application;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;

namespace {

constexpr int kBound = 20000; // ms: generous, for a loaded machine
constexpr mode_t kUsualUmask = 022;

// The channel's home page is on the test's server, whose /favicon.ico becomes the site picture.
std::string Feed(const QString& homePage) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
           "<title>Journal</title><link>" +
           homePage.toStdString() +
           "</link><description>D</description>"
           "<item><title>Lu en privé</title><link>http://example.org/a</link>"
           "<description>Le texte</description></item></channel></rss>\n";
}

QByteArray Png() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The files a run writes over again: the settings, the subscriptions, the cache file of the first
// subscription, the page shown, and the downloads of an opened address, of an update and of an
// import.
const QStringList kRewrittenFiles = {"params.xml", "feeds.xml",  "feeds/1.xml",  "tmp.xml",
                                     "tmp.htm",    "tmpupd.xml", "tmpimport.xml"};
// What the first run writes besides what the installer puts in: the cache file of the import
// too, and the site picture of both subscriptions with the record of its fetch.
const QStringList kWrittenFiles =
    kRewrittenFiles +
    QStringList{"feeds/2.xml", "feeds/1.png", "feeds/1.picture.xml", "feeds/2.png", "feeds/2.picture.xml"};

// The files the installer puts in a data directory that lacks them.
QStringList InstalledFiles() {
    QStringList installed;
    QDirIterator resources(QStringLiteral(":/datadir"), QDir::Files);
    while (resources.hasNext()) {
        installed << QFileInfo(resources.next()).fileName();
    }
    return installed;
}

// Every file the first run leaves, once each, in order.
QStringList FreshFiles() {
    QStringList files = InstalledFiles() + kWrittenFiles;
    files.removeDuplicates();
    files.sort();
    return files;
}

mode_t ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The files of `directory` and of its subdirectories, by their path within it, with their modes.
std::map<QString, mode_t> FileModes(const QString& directory) {
    std::map<QString, mode_t> modes;
    QDirIterator walk(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        modes[QDir(directory).relativeFilePath(path)] = ModeOf(path);
    }
    return modes;
}

QTreeWidgetItem* Node(Application& application, const char* key) {
    return application.subscriptionTree()->dicNodes().Get(key).value_or(nullptr);
}

} // namespace

// The data directory holds the enciphered passwords and what the user reads: under the usual
// umask (022), the program makes it its owner's alone, and every file it writes there, whether
// new or written over a looser one.
class PrivateFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_previousUmask = ::umask(kUsualUmask);
        QVERIFY(m_base.isValid());
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        for (const char* path : {"/journal.xml", "/importe.xml"}) {
            m_server->handle(path, [feed = Feed(m_server->url("/"))](const httplib::Request&,
                                                                     httplib::Response& response) {
                response.set_content(feed, "application/rss+xml");
            });
        }
        m_server->handle("/favicon.ico",
                         [png = Png().toStdString()](const httplib::Request&, httplib::Response& response) {
                             response.set_content(png, "image/png");
                         });
        // Two levels that do not exist yet: the program makes them.
        qputenv("TAMSIK_HOME", QFile::encodeName(dataDirectory()));

        RunThrough();
        m_fresh = FileModes(dataDirectory());
        m_directoryModes = {ModeOf(dataDirectory()), ModeOf(QDir(dataDirectory()).filePath("feeds"))};

        for (const auto& [file, mode] : m_fresh) {
            QCOMPARE(::chmod(QFile::encodeName(QDir(dataDirectory()).filePath(file)).constData(), 0644), 0);
        }
        RunThrough();
        m_rewritten = FileModes(dataDirectory());
    }

    void cleanupTestCase() { ::umask(m_previousUmask); }

    void aFreshDataDirectoryAndItsFeedsDirectoryAreTheOwnersAlone() {
        QCOMPARE(QString::number(m_directoryModes.first, 8), QStringLiteral("700"));
        QCOMPARE(QString::number(m_directoryModes.second, 8), QStringLiteral("700"));
    }

    void everyFileWrittenIsTheOwnersAlone_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("overALooserOne");
        QVERIFY(!InstalledFiles().isEmpty());
        for (const QString& file : FreshFiles()) {
            QTest::addRow("new %s", qPrintable(file)) << file << false;
        }
        for (const QString& file : kRewrittenFiles) {
            QTest::addRow("over 0644: %s", qPrintable(file)) << file << true;
        }
    }

    void everyFileWrittenIsTheOwnersAlone() {
        QFETCH(QString, file);
        QFETCH(bool, overALooserOne);
        const std::map<QString, mode_t>& modes = overALooserOne ? m_rewritten : m_fresh;
        const auto found = modes.find(file);
        QVERIFY2(found != modes.end(), "never written");
        QCOMPARE(QString::number(found->second, 8), QStringLiteral("600"));
    }

    // Nothing else lands in the data directory that the rows above would miss.
    void theFilesWrittenAreTheOnesListed() {
        QStringList written;
        for (const auto& [file, mode] : m_fresh) {
            written << file;
        }
        QCOMPARE(written, FreshFiles());
    }

private:
    QString dataDirectory() const { return QDir(m_base.path()).filePath(QStringLiteral("données/tamsik")); }

    // A start, an address opened and subscribed to, an update, an import, and the window closed.
    void RunThrough() {
        // The second run subscribes the address of the first again, which asks first.
        const MessageBoxAnswerer boxes(QMessageBox::Yes);
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        const std::size_t subscribed = application.subscriptionTree()->dicNodes().size();

        application.mainWindow()->txtURL()->setText(m_server->url("/journal.xml"));
        application.dispatch().dispatch(QStringLiteral("txtURL_Enter"));
        QAction* add = application.commandBars()->action("ajouter");
        QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), kBound);
        add->trigger();
        QCOMPARE(application.subscriptionTree()->dicNodes().size(), subscribed + 1);

        tamsik::SubscriptionUpdater* updater = application.subscriptionUpdater();
        QSignalSpy updated(updater, &tamsik::SubscriptionUpdater::updateEnded);
        updater->UpdateFeed(Node(application, "1"));
        QVERIFY(updated.wait(kBound));

        tamsik::Downloader downloader;
        tamsik::ImportRun import(downloader, *application.subscriptionTree(),
                                 tamsik::ToPath(dataDirectory()));
        QSignalSpy imported(&import, &tamsik::ImportRun::finished);
        // An address the import has not subscribed yet, or it would pass over the feed.
        const std::string importPath = "/importe.xml?passage=" + std::to_string(++m_runs);
        import.start({{ "0", "Importé", m_server->url(importPath).toStdString(), std::nullopt, {} }});
        QVERIFY(imported.wait(kBound));
        QCOMPARE(application.subscriptionTree()->dicNodes().size(), subscribed + 2);
        // Each new subscription's site picture is fetched, and its fetch recorded.
        for (const auto& [key, node] : application.subscriptionTree()->dicNodes()) {
            QTRY_VERIFY_WITH_TIMEOUT(
                QFile::exists(
                    QDir(dataDirectory()).filePath(QStringLiteral("feeds/%1.picture.xml").arg(key.c_str()))),
                kBound);
        }

        QVERIFY(application.mainWindow()->close());
        for (const auto& box : boxes.seen()) {
            QCOMPARE(box.title, QStringLiteral("Ajouter abonnement"));
        }
        QCOMPARE(boxes.seen().size(), subscribed == 0 ? 0 : 1);
    }

    int m_runs = 0;
    mode_t m_previousUmask = 0;
    QTemporaryDir m_base;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::map<QString, mode_t> m_fresh;
    std::map<QString, mode_t> m_rewritten;
    std::pair<mode_t, mode_t> m_directoryModes;
};

QTEST_MAIN(PrivateFilesTest)
#include "PrivateFilesTest.moc"
