/*
 * Starts the whole Application in the test process with a feed on its command line, or hands one
 * over from a second process, and waits until the feed's items appear in the list. A loopback HTTP
 * server, started once for the class, serves the feed, and every test gets a fresh home directory
 * through TAMSIK_HOME before it creates its Application.
 */
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/ui/Application.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::Application;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;

namespace {

// Reads column 0 of the top-level rows from top to bottom, so comparing the result checks the
// order of the items too.
QStringList Titles(const QTreeWidget* list) {
    QStringList titles;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        titles << list->topLevelItem(row)->text(0);
    }
    return titles;
}

} // namespace

// A feed given on the command line, to the first start or handed over by a later one, is opened
// in the running program as if it had been typed into the address box.
class CommandLineOpeningTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_feed = ReadFile(QFINDTESTDATA("fixtures/rss20_two_items.xml"));
        QVERIFY(!m_feed.isEmpty());
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        // The handler keeps its own copy of the bytes and does not reach back into the test object
        // when a request comes in.
        const std::string feed = m_feed.toStdString();
        m_server->handle("/deux.xml", [feed](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed, "application/rss+xml");
        });
    }

    // Qt Test calls this before every test row. Assigning a new QTemporaryDir deletes the previous
    // one, so files and settings left by an earlier row are gone.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("TAMSIK_HOME", QFile::encodeName(m_home->path()));
    }

    // The rows are built before init() runs for them but after initTestCase(), so the server's
    // address is known here while the feed file's path is not.
    void theFirstStartOpensTheFeedOfItsCommandLine_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("subscribable");
        QTest::newRow("address") << m_server->url("/deux.xml") << true;
        QTest::newRow("feed: link") << QStringLiteral("feed:") + m_server->url("/deux.xml") << true;
        // The data directory of the row does not exist yet: "%1" stands for the feed file in it.
        QTest::newRow("quoted file path") << QStringLiteral("\"%1\"") << false;
    }

    void theFirstStartOpensTheFeedOfItsCommandLine() {
        QFETCH(QString, commandLine);
        QFETCH(bool, subscribable);
        commandLine.replace(QStringLiteral("%1"), feedFile());
        QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/rss20_two_items.xml"), feedFile()));
        Application application(QCoreApplication::applicationDirPath(), commandLine);
        QVERIFY(application.Main());
        tamsik::frmPrinc* window = application.mainWindow();
        // Loading goes on after Main() returns, so the test keeps processing events until both
        // titles are listed.
        QTRY_COMPARE(Titles(window->lvwItems()), (QStringList{"Premier", "Second"}));
        // A feed from an address can still be subscribed to, so ajouter is enabled; the local file
        // leaves it disabled.
        QCOMPARE(application.commandBars()->action("ajouter")->isEnabled(), subscribable);
        QCOMPARE(application.feedOnDisplay().m_bUnsubscribed, subscribable);
        QVERIFY(application.feedOnDisplay().m_bFromTempFile);
        window->close();
    }

    void aFilePathWithoutQuotesLosesItsEndsAndIsReportedMissing() {
        QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/rss20_two_items.xml"), feedFile()));
        // Must exist before Main(), since the warning waits for an answer and would otherwise hold
        // up the test.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Application application(QCoreApplication::applicationDirPath(), feedFile());
        QVERIFY(application.Main());
        QTRY_COMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Avertissement"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Le fichier que vous tentez d'ouvrir n'existe pas"));
        QCOMPARE(answerer.seen().first().icon, QMessageBox::Warning);
        // Without quotes the path still loses its first and last characters: "/tmp/deux.xml"
        // becomes "tmp/deux.xm", which does not exist.
        QCOMPARE(application.mainWindow()->txtURL()->text(), feedFile().mid(1, feedFile().size() - 2));
        QCOMPARE(application.mainWindow()->lvwItems()->topLevelItemCount(), 0);
        application.mainWindow()->close();
    }

    void aLaterStartHandsItsFeedToTheRunningProgram() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QProcess later;
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(
            QStringLiteral(TAMSIK_SINGLE_INSTANCE_PROBE),
            {m_home->path(), QStringLiteral("--"), QStringLiteral("feed:") + m_server->url("/deux.xml")});
        // QSignalSpy::wait() runs the event loop, so the program in this process can take the feed
        // while the later one is still running.
        QVERIFY(finished.wait(20'000));
        QCOMPARE(later.exitCode(), 0); // handed over
        tamsik::frmPrinc* window = application.mainWindow();
        QTRY_COMPARE(Titles(window->lvwItems()), (QStringList{"Premier", "Second"}));
        QCOMPARE(window->txtURL()->text(), QStringLiteral("feed:") + m_server->url("/deux.xml"));
        QVERIFY(application.commandBars()->action("ajouter")->isEnabled());
        window->close();
    }

private:
    QString feedFile() const { return QDir(m_home->path()).filePath(QStringLiteral("deux.xml")); }

    QByteArray m_feed;
    // The server lasts for the whole class, while m_home is replaced before each row.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(CommandLineOpeningTest)
#include "CommandLineOpeningTest.moc"
