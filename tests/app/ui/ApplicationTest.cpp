/*
 * A typical test points TAMSIK_HOME at a temporary directory, builds an Application, calls Main()
 * to load or create the data files and bring up the window, works on its widgets and actions, and
 * closes it. Closing saves params.xml, so most checks on files come after it, and a second
 * Application on the same directory shows what survives a restart. Files written beforehand put
 * the program into a chosen state. Helpers that answer boxes and dialogs must exist before the
 * call that opens them, and a loopback server plays the part of the feed sites.
 */
#include "app/ui/Application.h"

#include <chrono>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "app/ui/frmSysTray.h"
#include "app/ui/frmUpdate.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "sync/ui/frmCompteSynchro.h"

using tamsik::Application;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;

namespace {

// Replaces the whole content of a file. The folder must exist already, since opening creates no
// folders; that is why tests writing below feeds/ call mkpath first. A failed QVERIFY returns from
// this helper only: the failure is recorded, but the calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Start-up and shutdown of the whole program on a fresh data directory.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Assigning a new
    // QTemporaryDir destroys the previous one along with its files, so no test starts with the
    // params.xml of another.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // Set again each time because aDataDirectoryThatCannotBeMadeGivesTheStartErrorBox
        // overrides it. Tests build their Application after this point.
        qputenv("TAMSIK_HOME", QFile::encodeName(dataDir()));
    }

    // Runs the program twice on one directory. The first run fills it and shows the default
    // geometry; the second must come up with the geometry stored by the first close.
    void startsOnAFreshDirectoryAtTheBuiltInGeometryAndStoresTheNewOneAtClose() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        // These files have to be on disk by the time Main() returns, not just after the close.
        for (const char* name :
             {"feeds.xml", "home.htm", "style.css", "slien.gif", "notify.wav", "aide.htm", "params.xml"}) {
            QVERIFY2(QFile::exists(dataFile(name)), name);
        }
        QVERIFY(QFileInfo(dataFile("feeds")).isDir());
        QCOMPARE(ReadFile(dataFile("feeds.xml")),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<favoris/>\n"));
        // params.xml exists at this point but has no start element yet. The element is expected
        // only in the file saved at close, further down.
        QVERIFY(!ReadFile(dataFile("params.xml")).contains("<start"));

        tamsik::frmPrinc* window = application.mainWindow();
        QVERIFY(window != nullptr);
        QCOMPARE(window->objectName(), QStringLiteral("frmPrinc"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Tamsik 3.1"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(816, 604));
        QCOMPARE(window->pos(), QPoint(99, 113));

        // Both values differ from the defaults of 816 x 604 at (99, 113), so finding them in
        // params.xml proves that the current geometry was saved.
        window->move(150, 160);
        window->resize(900, 700);
        // The file is read straight after this call, with no waiting, so saving has to be finished
        // when close() returns.
        QVERIFY(window->close());

        const QByteArray saved = ReadFile(dataFile("params.xml"));
        QVERIFY2(saved.contains("<dimension width=\"900\" height=\"700\"/>"), saved.constData());
        QVERIFY(saved.contains("<screencoord x=\"150\" y=\"160\"/>"));
        QVERIFY(saved.contains("<start mode=\"Plein écran\" update=\"0\"/>"));
        QVERIFY(saved.contains("<mails smtpserver=\"localhost\" smtpport=\"25\" frommail=\"admin@localhost\" "
                               "fromname=\"\"/>"));
        QVERIFY(saved.contains(QFile::encodeName(dataFile("notify.wav"))));

        // The first object still exists in this scope, but its window is closed and its settings
        // are already in params.xml, from which the second takes its geometry.
        Application again(QCoreApplication::applicationDirPath());
        QVERIFY(again.Main());
        QCOMPARE(again.mainWindow()->size(), QSize(900, 700));
        QCOMPARE(again.mainWindow()->pos(), QPoint(150, 160));
        again.mainWindow()->close();
    }

    // Edits params.xml between two runs instead of dragging splitters and bars. The first run
    // supplies a complete file, the second must apply the edited values and write them back at its
    // close.
    void splittersAndTheBandLayoutSurviveARestart() {
        Application first(QCoreApplication::applicationDirPath());
        QVERIFY(first.Main());
        first.mainWindow()->close();
        QByteArray params = ReadFile(dataFile("params.xml"));
        // replace() changes nothing when the text is absent, so a different default split would
        // show up below as a width other than 300.
        params.replace("<split horizontal=\"230\" vertical=\"161\"/>",
                       "<split horizontal=\"300\" vertical=\"200\"/>");
        // The address bar moves to a row of its own above the two other bands.
        const QByteArray bands =
            "<Bands count=\"3\" rowCount=\"2\">"
            "<Band id=\"3\" data=\"StyleBar\" left=\"0\" top=\"0\" right=\"600\" bottom=\"30\" "
            "bandChildMinWidth=\"313\" bandChildIdealWidth=\"313\" chevron=\"n\" text=\"\" fixedBand=\"n\"/>"
            "<Band id=\"1\" data=\"MenuBar\" left=\"0\" top=\"30\" right=\"300\" bottom=\"60\" "
            "bandChildMinWidth=\"191\" bandChildIdealWidth=\"191\" chevron=\"n\" text=\"\" fixedBand=\"n\"/>"
            "<Band id=\"2\" data=\"ToolBar\" left=\"300\" top=\"30\" right=\"600\" bottom=\"60\" "
            "bandChildMinWidth=\"94\" bandChildIdealWidth=\"94\" chevron=\"y\" text=\"\" fixedBand=\"n\"/>"
            "</Bands>";
        const qsizetype start = params.indexOf("<Bands");
        // indexOf gives the start of the closing tag, so its length is added to include the tag in
        // the replaced range. sizeof also counts the terminating zero, hence the - 1, which leaves
        // 8.
        const qsizetype end = params.indexOf("</Bands>") + qsizetype(sizeof("</Bands>") - 1);
        // indexOf returns -1 for a missing tag: start would then be negative, and end would be -1
        // + 8 = 7.
        QVERIFY(start > 0 && end > start);
        params.replace(start, end - start, bands);
        WriteFile(dataFile("params.xml"), params);

        Application second(QCoreApplication::applicationDirPath());
        QVERIFY(second.Main());
        tamsik::frmPrinc* window = second.mainWindow();
        // Sizes and positions of child widgets are settled only once the window has been laid out
        // and shown, so they are read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->tvwFavoris()->width(), 300);
        QCOMPARE(window->listPane()->height(), 200);
        // The address bar was given top 0 and the menu bar top 30, so the first has to end above
        // the point where the second begins.
        QVERIFY(window->styleBar()->geometry().bottom() < window->tbrMenu()->geometry().top());
        window->close();

        const QByteArray saved = ReadFile(dataFile("params.xml"));
        QVERIFY(saved.contains("<split horizontal=\"300\" vertical=\"200\"/>"));
        // The order of the Band elements carries the layout too: the address bar, moved to the
        // first row, has to be written before the menu.
        QVERIFY2(saved.indexOf("data=\"StyleBar\"") < saved.indexOf("data=\"MenuBar\""), saved.constData());
        QVERIFY(saved.contains("<Bands count=\"3\" rowCount=\"2\">"));
    }

    void columnsMovedWhileRunningStandWhereTheyWereLeftAfterARestart() {
        {
            // The inner block destroys the first Application before the second one is built, so
            // the column order can only come back through params.xml.
            Application application(QCoreApplication::applicationDirPath());
            QVERIFY(application.Main());
            QHeaderView* header = application.mainWindow()->lvwItems()->header();
            // moveSection works with visual places, while 0 is a logical column number, so
            // visualIndex translates it. Moving column 0 to place 5 shifts the others one place
            // left, giving 1, 2, 3, 4, 5, 0.
            header->moveSection(header->visualIndex(0), 5); // "Titre" last
            // Column 4 stands at place 3 after the move. Hiding it stores width 0 but must keep
            // that place, which is why "Author" is expected with position 3.
            application.mainWindow()->lvwItems()->setColumnHidden(4, true);
            application.mainWindow()->close();
        }
        const QByteArray saved = ReadFile(dataFile("params.xml"));
        QVERIFY2(saved.contains("<hcolumn name=\"Title\" width=\"252\" position=\"5\"/>"), saved.constData());
        QVERIFY(saved.contains("<hcolumn name=\"Author\" width=\"0\" position=\"3\"/>"));

        Application second(QCoreApplication::applicationDirPath());
        QVERIFY(second.Main());
        const QTreeWidget* list = second.mainWindow()->lvwItems();
        QList<int> order;
        // Goes through the header from left to right and notes which column stands at each place,
        // so the list is the order seen on screen.
        for (int place = 0; place < list->columnCount(); ++place) {
            order.append(list->header()->logicalIndex(place));
        }
        QCOMPARE(order, QList<int>({1, 2, 3, 4, 5, 0}));
        QVERIFY(list->isColumnHidden(4));
        QCOMPARE(list->columnWidth(0), 252);
        second.mainWindow()->close();
    }

    // Hides a column without moving one. The stored elements then end right after the width, with
    // no position attribute, unlike those written after a move.
    void aColumnHiddenWhileRunningIsStoredHidden() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        application.mainWindow()->lvwItems()->setColumnHidden(4, true); // "Auteur"
        application.mainWindow()->close();
        const QByteArray saved = ReadFile(dataFile("params.xml"));
        QVERIFY2(saved.contains("<hcolumn name=\"Author\" width=\"0\"/>"), saved.constData());
        QVERIFY(saved.contains("<hcolumn name=\"Title\" width=\"252\"/>"));
    }

    // Closing a maximised window has to store the size it would return to. Storing the current
    // size would make the next normal window as large as the screen.
    void aMaximisedWindowStoresItsNormalGeometry() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        application.mainWindow()->showMaximized();
        // The window system may apply the new state later, so this polls while events are
        // processed.
        QTRY_VERIFY(application.mainWindow()->isMaximized());
        application.mainWindow()->close();
        QVERIFY(ReadFile(dataFile("params.xml")).contains("<dimension width=\"816\" height=\"604\"/>"));
    }

    // Main() creates home.htm and feeds.xml in an empty directory. Here both exist before the
    // start, and their content has to survive it.
    void neverOverwritesTheFilesOfAnExistingDataDirectory() {
        WriteFile(dataFile("home.htm"), "<p>ma page</p>");
        WriteFile(dataFile("feeds.xml"), "<favoris><feed name=\"a\" url=\"http://a/\" key=\"1\"/></favoris>");
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QCOMPARE(ReadFile(dataFile("home.htm")), QByteArray("<p>ma page</p>"));
        // Looks only for the address, so the check does not depend on the rest of feeds.xml
        // staying the same byte for byte.
        QVERIFY(ReadFile(dataFile("feeds.xml")).contains("http://a/"));
        application.mainWindow()->close();
    }

    // A fresh directory starts in mode "Plein écran", so a first run produces params.xml and the
    // mode is changed there before the second run.
    void startModeMinimiseNeverShowsTheWindowAtStart() {
        Application first(QCoreApplication::applicationDirPath());
        QVERIFY(first.Main());
        first.mainWindow()->close();
        QByteArray params = ReadFile(dataFile("params.xml"));
        params.replace("mode=\"Plein écran\"", "mode=\"Minimisé\"");
        WriteFile(dataFile("params.xml"), params);

        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        // Either state passes: a minimised window, or one that has not been shown.
        QVERIFY(application.mainWindow()->isMinimized() || !application.mainWindow()->isVisible());
        application.mainWindow()->close();
    }

    // Emits the updater's signal directly, so neither a feed nor a server is needed to test the
    // path from the signal to the pop-up.
    void newItemsAreAnnouncedInThePopUpByDefault() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        // Makes sure of the precondition: with desktopNotify false, the default here, the
        // announcement belongs in the pop-up.
        QVERIFY(!application.settings().desktopNotify);
        emit application.subscriptionUpdater()->newItemsAnnounced(QStringLiteral("Le Journal"), 2);
        QVERIFY(application.newItemsPopUp()->isShowing());
        QCOMPARE(application.newItemsPopUp()->queue(),
                 QStringList{tamsik::frmUpdate::AnnouncementText(QStringLiteral("Le Journal"), 2)});
        application.mainWindow()->close();
        // The pop-up is a window of its own, so closing the main window has to take it down as
        // well.
        QVERIFY(!application.newItemsPopUp()->isShowing());
        const QByteArray saved = ReadFile(dataFile("params.xml"));
        QVERIFY2(saved.contains("<new notify=\"true\" desktop=\"0\">"), saved.constData());
    }

    // Follows a feed from the address field to disk and back: the server answers, the add action
    // subscribes, the close saves, and a second Application builds its tree from the files.
    void aFeedSubscribedFromAnAddressIsInTheTreeAfterARestart() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        // The single item and the ttl of 30 come back below as unread="1" and ttl="30" in
        // feeds.xml.
        server.handle("/flux.xml", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<rss version=\"2.0\"><channel><title>Mon flux</title><ttl>30</ttl>"
                                 "<item><title>Un</title></item></channel></rss>",
                                 "application/rss+xml");
        });
        {
            Application first(QCoreApplication::applicationDirPath());
            QVERIFY(first.Main());
            first.mainWindow()->txtURL()->setText(server.url("/flux.xml"));
            // Starts the request by dispatching the command key, without simulating a key press.
            first.dispatch().dispatch(QStringLiteral("txtURL_Enter"));
            // The answer arrives while events are processed, so the test waits for the action to
            // be enabled. Calling trigger() on a disabled QAction does nothing, and the feed would
            // not be added.
            QTRY_VERIFY(first.commandBars()->action("ajouter")->isEnabled());
            first.commandBars()->action("ajouter")->trigger();
            first.mainWindow()->close();
        }
        const QByteArray feeds = ReadFile(dataFile("feeds.xml"));
        // The compared text stops inside lastupdate because that value depends on the time of the
        // run.
        QVERIFY2(feeds.contains("<feed name=\"Mon flux\" url=\"" + server.url("/flux.xml").toUtf8() +
                                "\" key=\"1\" ttl=\"30\" cache=\"-7\" unread=\"1\" lastupdate=\""),
                 feeds.constData());
        // The content file is named after the feed's key, so key 1 gives feeds/1.xml.
        QVERIFY(ReadFile(dataFile("feeds/1.xml")).contains("<title>Un</title>"));

        Application second(QCoreApplication::applicationDirPath());
        QVERIFY(second.Main());
        const QTreeWidget* tree = second.mainWindow()->tvwFavoris();
        QCOMPARE(tree->topLevelItemCount(), 1);
        // The unread item the first run counted is shown at once, from feeds.xml.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Favoris (1)"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Mon flux (1)"));
        // The restored count has to reach the tray as well as the tree, again without a new fetch.
        QCOMPARE(second.tray()->trayForm()->ToolTip(),
                 QStringLiteral("Tamsik 3.1 \u2014 1 messages non lus"));
        second.mainWindow()->close();
    }

    // The stored tag "v1" has to go out as If-None-Match, and the "v2" of the answer has to
    // replace it in feeds.xml at the close.
    void theValidatorsOfALastAnswerAreSentByTheNextStartAndTheNewOnesKept() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.handle("/flux.xml", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("ETag", "\"v2\"");
            response.set_content("<rss version=\"2.0\"><channel><title>Mon flux</title>"
                                 "<item><title>Un</title></item></channel></rss>",
                                 "application/rss+xml");
        });
        // The quotes are part of an ETag, so inside the XML attribute they are written as &quot;
        // and the value read back is "v1" with its quotes.
        WriteFile(dataFile("feeds.xml"), "<favoris><feed name=\"Mon flux\" url=\"" +
                                             server.url("/flux.xml").toUtf8() +
                                             "\" key=\"1\" etag=\"&quot;v1&quot;\"/></favoris>");
        // The program has not run in this directory yet, so the folder must be made before 1.xml
        // can be written into it.
        QVERIFY(QDir(dataDir()).mkpath(QStringLiteral("feeds")));
        WriteFile(dataFile("feeds/1.xml"),
                  "<rss version=\"2.0\"><channel><title>Mon flux</title></channel></rss>");

        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        tamsik::SubscriptionUpdater* updater = application.subscriptionUpdater();
        // Connected before UpdateFeed() is called, so the end of the update cannot be missed.
        QSignalSpy ended(updater, &tamsik::SubscriptionUpdater::updateEnded);
        // The nodes are looked up by feed key. Get() yields an optional, and value_or turns an
        // absent key into a null pointer.
        updater->UpdateFeed(application.subscriptionTree()->dicNodes().Get("1").value_or(nullptr));
        QVERIFY(ended.wait(10'000));
        application.mainWindow()->close();

        // Exactly one request means that the start itself did not fetch the feed; the only fetch
        // is the one asked for above.
        QCOMPARE(server.requestsTo("/flux.xml").size(), std::size_t{1});
        QCOMPARE(server.requestsTo("/flux.xml").front().header("If-None-Match"), std::string("\"v1\""));
        const QByteArray feeds = ReadFile(dataFile("feeds.xml"));
        QVERIFY2(feeds.contains("etag=\"&quot;v2&quot;\""), feeds.constData());
        // The answer carries no Last-Modified header, so no such attribute may appear.
        QVERIFY(!feeds.contains("lastmodified="));
    }

    // Feed 1 has a stored picture and a record of an attempt made just now; feed 2 has neither and
    // is due. Both link to the same /site/ page, so the number of requests for it tells whether
    // only one feed was looked up.
    void storedSitePicturesShowAtStartAndTheDueOnesAreFetchedOnceTheWindowIsShown() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.handle("/site/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Site</title></head></html>", "text/html");
        });
        WriteFile(dataFile("feeds.xml"), "<favoris><feed name=\"Gardée\" url=\"" +
                                             server.url("/a.xml").toUtf8() +
                                             "\" key=\"1\"/><feed name=\"Due\" url=\"" +
                                             server.url("/b.xml").toUtf8() + "\" key=\"2\"/></favoris>");
        QVERIFY(QDir(dataDir()).mkpath(QStringLiteral("feeds")));
        for (const char* key : {"1", "2"}) {
            WriteFile(dataFile(QStringLiteral("feeds/%1.xml").arg(key)),
                      "<rss version=\"2.0\"><channel><title>T</title><link>" + server.url("/site/").toUtf8() +
                          "</link></channel></rss>");
        }
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dataFile("feeds/1.png"), "PNG"));
        // Rounded down to whole seconds, because the attempted attribute holds a count of seconds
        // since the epoch. Using the current time keeps feed 1 from being due.
        const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        WriteFile(dataFile("feeds/1.picture.xml"), QByteArray("<sitepicture attempted=\"") +
                                                       QByteArray::number(now.time_since_epoch().count()) +
                                                       "\"/>");

        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QTreeWidgetItem* kept = application.subscriptionTree()->dicNodes().Get("1").value_or(nullptr);
        QVERIFY(kept != nullptr);
        // QImage treats images of different formats as unequal, so the icon is converted to the
        // format of the red original before the comparison.
        QCOMPARE(kept->icon(0).pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), red);
        // The stored picture is already in place when Main() returns, while no request may have
        // gone out yet.
        QVERIFY(server.requestsTo("/site/").empty());

        // Only the one whose week is over, and only after the window has come up.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo("/site/").size(), std::size_t{1}, 20'000);
        // The record for feed 2 has to be written even though its page names no picture.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFile("feeds/2.picture.xml")), 10'000);
        // Leaves time for an unwanted second request to arrive; without the pause, the count of 1
        // would prove little.
        QTest::qWait(300);
        QCOMPARE(server.requestsTo("/site/").size(), std::size_t{1});
        application.mainWindow()->close();
    }

    // The settings end after three opening tags, so they are not well-formed XML. Main() has to
    // report this, return false and leave no main window behind.
    void anUnreadableSettingsFileEndsTheProgramWithTheLoadFailureBox() {
        const QByteArray broken = "<Tamsik><params><items>";
        WriteFile(dataFile("params.xml"), broken);
        // Created before Main(), because a modal box holds up the call that shows it until it is
        // answered.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(!application.Main());
        QCOMPARE(application.mainWindow(), nullptr);
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Erreur"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Erreur lors du chargement du fichier de "
                                "configuration\n\nLe programme va maintenant se "
                                "terminer"));
        QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
        // The file must stay as it was, not be replaced with default settings.
        QCOMPARE(ReadFile(dataFile("params.xml")), broken);
    }

    // Here the start succeeds and the file is damaged afterwards, so it is the save at close that
    // fails. The box then shows only the first sentence of the start-up message, since the program
    // is ending anyway.
    void aSettingsFileThatBrokeWhileRunningGivesTheWriteFailureBoxAndTheFileStays() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        const QByteArray edited = "not xml at all";
        WriteFile(dataFile("params.xml"), edited);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        // The close is still accepted: a failed save must not keep the window open.
        QVERIFY(application.mainWindow()->close());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Erreur"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Erreur lors du chargement du fichier de configuration"));
        QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
        QCOMPARE(ReadFile(dataFile("params.xml")), edited);
    }

    // A plain file stands where a parent folder is needed, so the data directory below it cannot
    // be created and Main() returns false after one box.
    void aDataDirectoryThatCannotBeMadeGivesTheStartErrorBox() {
        WriteFile(dataFile("occupied"), "a file, not a directory");
        qputenv("TAMSIK_HOME", QFile::encodeName(dataFile("occupied") + "/tamsik"));
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(!application.Main());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tamsik"));
        // Only the beginning and the end of the text are compared; what stands between them is
        // left open.
        QVERIFY(
            answerer.seen().first().text.startsWith(QStringLiteral("Impossible de créer le répertoire ")));
        QVERIFY(answerer.seen().first().text.endsWith(QStringLiteral("\n\nTamsik")));
        QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
    }

    // Qt Test runs the function of the same name without _data once per row. Each row pairs an
    // action key with the object name of the dialog it opens. The three search commands share
    // frmRechercher, so this test does not tell them apart.
    void eachMenuCommandOpensItsDialogOverTheMainWindow_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("import") << "mnuImporterFlux"
                                << "frmImport";
        QTest::newRow("export") << "mnuExporterFlux"
                                << "frmExport";
        QTest::newRow("Feedster") << "mnuRechercherFeedster"
                                  << "frmRechercher";
        QTest::newRow("DayPop") << "mnuRechercherDayPop"
                                << "frmRechercher";
        QTest::newRow("web") << "mnuRechercherWeb"
                             << "frmRechercher";
        QTest::newRow("options") << "mnuOptions"
                                 << "frmOptions";
        QTest::newRow("sync account") << "mnuCompteSynchro"
                                      << "frmCompteSynchro";
        QTest::newRow("about") << "mnuApropos"
                               << "frmAbout";
    }

    void eachMenuCommandOpensItsDialogOverTheMainWindow() {
        QFETCH(QString, key);
        QFETCH(QString, dialog);
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QString opened;
        QWidget* owner = nullptr;
        // Must exist before trigger(), which runs the dialog before it returns. The callback notes
        // name and owner while the dialog is open, and they are compared afterwards.
        tamsik::test::DialogAnswerer<QDialog> answerer({[&](QDialog& shown) {
            opened = shown.objectName();
            // A dialog's parent may be a widget inside the main window, so window() climbs to the
            // top level. A dialog without a parent leaves owner null and fails the comparison.
            owner = shown.parentWidget() == nullptr ? nullptr : shown.parentWidget()->window();
        }});
        QAction* command = application.commandBars()->action(key);
        QVERIFY(command != nullptr);
        command->trigger();
        QCOMPARE(answerer.openings(), 1);
        QCOMPARE(opened, dialog);
        QCOMPARE(owner, application.mainWindow());
        QVERIFY(application.mainWindow()->close());
    }

    // Opens the account dialog twice through the same action, first to fill it in and then to
    // delete the account. params.xml is checked while the program is still running, because these
    // changes must not wait for the close.
    void theSyncAccountIsWrittenToParamsXmlWhenItsDialogIsAcceptedAndDeletedTheSameWay() {
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QSignalSpy changed(&application, &Application::syncAccountChanged);
        const auto fill = [](tamsik::frmCompteSynchro& dialog) {
            dialog.txtServeur()->setText(QStringLiteral("rss.example.org/api/greader.php"));
            dialog.txtUtilisateur()->setText(QStringLiteral("lea"));
            dialog.txtMotDePasse()->setText(QStringLiteral("Secret-Du-Compte"));
            dialog.cmdOK()->click();
        };
        const auto remove = [](tamsik::frmCompteSynchro& dialog) { dialog.cmdSupprimer()->click(); };
        // One callback per opening, in this order: the first opening fills the fields, the second
        // deletes.
        tamsik::test::DialogAnswerer<tamsik::frmCompteSynchro> answerer({fill, remove});
        // Says yes to the question asked on deletion. The count of 1 after both openings shows
        // that accepting the dialog asks nothing.
        MessageBoxAnswerer confirmations(QMessageBox::Yes);

        application.commandBars()->action(QStringLiteral("mnuCompteSynchro"))->trigger();
        QCOMPARE(changed.size(), 1);
        const QByteArray written = ReadFile(dataFile("params.xml"));
        QVERIFY2(written.contains(
                     "<sync url=\"https://rss.example.org/api/greader.php\" user=\"lea\" password=\""),
                 written.constData());
        // The password attribute is written, but the typed text must not be readable in the file,
        // while the settings in memory still return it as entered.
        QVERIFY(!written.contains("Secret-Du-Compte"));
        QVERIFY(application.settings().syncAccount);
        QCOMPARE(application.settings().syncAccount->password, std::string("Secret-Du-Compte"));

        application.commandBars()->action(QStringLiteral("mnuCompteSynchro"))->trigger();
        QCOMPARE(changed.size(), 2);
        QCOMPARE(confirmations.seen().size(), 1);
        // Deletion removes the sync element itself, not just its values, and leaves the optional
        // in the settings empty.
        QVERIFY(!ReadFile(dataFile("params.xml")).contains("<sync"));
        QVERIFY(!application.settings().syncAccount);
        QVERIFY(application.mainWindow()->close());
    }

private:
    QString dataDir() const { return m_home->path(); }
    // Takes a name relative to the data directory, subfolders included, as in feeds/1.xml. It only
    // builds the path: nothing is created or checked.
    QString dataFile(const QString& name) const { return QDir(dataDir()).filePath(name); }

    // Owns the directory on disk: replacing or destroying this pointer deletes it, so paths from
    // an earlier test are no longer valid. It is null until init() has run.
    std::unique_ptr<QTemporaryDir> m_home;
};

// Supplies a main() that creates the QApplication the widgets need and runs the private slots as
// tests. The .moc include comes last because the Q_OBJECT class is defined in this source file,
// and the generated code needs its full definition.
QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
