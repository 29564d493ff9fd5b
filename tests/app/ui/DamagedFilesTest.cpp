/*
 * The main test builds a small data directory (a subscription file, three cached feeds and the
 * settings), damages one file, runs the real Application on it and compares what is left on disk
 * with what was there before. A loopback HTTP server answers for the feeds, so an update and a new
 * subscription bring known items. init() renews the directory and the server before each data row,
 * and static helpers drive the window with mouse clicks. On a normal start the files are checked
 * after the main window has closed, so that the writes of the shutdown count too. A second test
 * takes mail ports outside the valid range through the send dialog.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include "app/core/ParamsFile.h"
#include "app/ui/Application.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/frmSendMail.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/ui/SubscriptionTree.h"
#include "subscriptions/ui/SubscriptionUpdater.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileContents.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::Application;
using tamsik::FeedDocument;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;

namespace {

constexpr int kBound = 20000; // ms: generous, for a loaded machine

// Stands for the loopback server's address in the files written before it is known.
const QByteArray kServer = "@SERVER@";

// Truncate empties an existing file first, so a shorter replacement leaves no tail of the old
// content. An empty array succeeds too (0 bytes written, size 0) and leaves an empty file, which
// the row cut to nothing needs. The QFile closes on return, so a ReadFile right after it sees the
// bytes.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Titles go into the XML and the links unescaped, so they must be free of markup characters. The
// data rows search this text for an item element or an item title to choose where to cut, so a
// change of layout moves their cuts. No read mark is written: one found later in a cache file
// comes from the run.
QByteArray Feed(const QByteArray& title, const QList<QByteArray>& items) {
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>" +
                      title + "</title><link>http://example.org/</link><description>D</description>\n";
    for (const QByteArray& item : items) {
        feed += "<item><title>" + item + "</title><link>http://example.org/" + item +
                "</link><description>Le texte de " + item + "</description></item>\n";
    }
    return feed + "</channel></rss>\n";
}

// Two subscriptions at the top, one in a folder.
const QByteArray kFeedsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<favoris>"
    "<dir name=\"Dossier\" key=\"4\" visible=\"1\">"
    "<feed name=\"Un\" url=\"@SERVER@/un.xml\" key=\"1\" ttl=\"60\" cache=\"-7\"/></dir>"
    "<feed name=\"Deux\" url=\"@SERVER@/deux.xml\" key=\"2\" ttl=\"60\" cache=\"-7\"/>"
    "<feed name=\"Trois\" url=\"@SERVER@/trois.xml\" key=\"3\" ttl=\"60\" cache=\"-7\"/>"
    "</favoris>\n";

// Each item name begins with its feed's title, so an item that lands in another feed's cache file
// is noticed.
const QList<QByteArray> kItemsOne = {"Un-a", "Un-b"};
const QList<QByteArray> kItemsTwo = {"Deux-a", "Deux-b", "Deux-c"};
const QList<QByteArray> kItemsThree = {"Trois-a", "Trois-b"};
// What the server of "Deux" has now: one item kept, one new.
const QList<QByteArray> kItemsTwoServed = {"Deux-d", "Deux-a"};

// Every file of the data directory, by its path relative to it.
QMap<QString, QByteArray> Snapshot(const QString& directory) {
    QMap<QString, QByteArray> files;
    // Hidden files have to be asked for, or a changed dot file would go unnoticed. The iterator
    // enters subdirectories although the filter lists files alone, so feeds/ is covered; an empty
    // directory leaves no entry.
    QDirIterator walk(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.insert(QDir(directory).relativeFilePath(path), ReadFile(path));
    }
    return files;
}

// atEnd() also turns true on an error, so the loop ends on broken input and hasError() tells the
// two endings apart. A document cut short, or an empty one, ends in a premature-end error and
// counts as not well formed.
bool WellFormed(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return !reader.hasError();
}

// The titles and read marks of a cache file, as the program reads them.
struct CacheContent {
    bool loaded = false;
    QList<QByteArray> titles;
    QList<QByteArray> read;
};

// A file that does not load gives loaded == false and two empty lists, so a caller that only looks
// for a title in the result fails on an unreadable file as well. The read list is a subset of the
// titles, in the same order.
CacheContent ReadCache(const QString& path) {
    CacheContent content;
    FeedDocument document;
    content.loaded = document.load(path.toStdString()) == tamsik::FeedLoad::Loaded;
    for (int i = 0; content.loaded && i < document.itemCount(); ++i) {
        content.titles.append(QByteArray::fromStdString(document.itemTitle(i)));
        if (document.itemRead(i)) {
            content.read.append(QByteArray::fromStdString(document.itemTitle(i)));
        }
    }
    return content;
}

} // namespace

// A damaged file in the data directory at start: the program starts (or refuses to, with its
// message, for settings it cannot use), loses nothing else through a run, and never writes a
// damaged file over with less than it held.
class DamagedFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Replacing the pointer deletes the previous row's directory, so no row sees files written
        // by another.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // The variable must name the new directory before a test constructs its Application, which
        // the test bodies do after init().
        qputenv("TAMSIK_HOME", QFile::encodeName(m_home->path()));
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        Serve("/un.xml", Feed("Un", kItemsOne));
        // This is the one feed whose served items differ from its cached ones, so an update of it
        // has something to merge. Un and Trois are served exactly as they are cached.
        Serve("/deux.xml", Feed("Deux", kItemsTwoServed));
        Serve("/trois.xml", Feed("Trois", kItemsThree));
        Serve("/doublon.xml", Feed("Doublon", {"Doublon-a"}));
        Serve("/nouveau.xml", Feed("Nouveau", {"Nouveau-a"}));
    }

    void cleanup() { m_server.reset(); }

    // A row uses either damage, the whole content of a file other than params.xml, or
    // paramsReplaced, the single settings element to swap in. startRefused picks the short branch
    // of the test, and loadWarnings is the number of message boxes expected in the normal one.
    void aDamagedFileAtStartLosesNoOtherDataAndIsNeverWrittenOverWithLess_data() {
        QTest::addColumn<QString>("damagedFile");
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QByteArray>("paramsReplaced");
        QTest::addColumn<bool>("startRefused");
        QTest::addColumn<int>("loadWarnings");

        const QByteArray feedTwo = Feed("Deux", kItemsTwo);
        // The cut falls three characters into the second item's title: Deux-a stays whole, and the
        // text ends with the title begun as "Deu" and no closing tags.
        const QByteArray cut = feedTwo.left(feedTwo.indexOf("Deux-b") + 3);
        QTest::newRow("a cache file cut in the middle of an item")
            << "feeds/2.xml" << cut << QByteArray() << false << 0;
        QTest::newRow("a cache file cut before its first item")
            << "feeds/2.xml" << feedTwo.left(feedTwo.indexOf("<item>")) << QByteArray() << false << 0;
        QTest::newRow("a cache file cut to nothing")
            << "feeds/2.xml" << QByteArray("") << QByteArray() << false << 1;
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 24);
        QTest::newRow("a cache file that is not XML")
            << "feeds/2.xml" << picture << QByteArray() << false << 1;
        // Doublon takes key 2, which Deux already has, and sits between Deux and Trois. Both
        // entries then stand for the cache file feeds/2.xml, and both must still be in feeds.xml
        // after the run.
        QByteArray duplicate = kFeedsXml;
        duplicate.replace(
            "<feed name=\"Trois\"",
            "<feed name=\"Doublon\" url=\"@SERVER@/doublon.xml\" key=\"2\"/><feed name=\"Trois\"");
        QTest::newRow("a subscription file holding one key twice")
            << "feeds.xml" << duplicate << QByteArray() << false << 0;
        QTest::newRow("settings with a window wider than a 16-bit number")
            << "params.xml" << QByteArray() << QByteArray("<dimension width=\"99999\" height=\"604\"/>")
            << true << 0;
        QTest::newRow("settings with a window position below the 16-bit range")
            << "params.xml" << QByteArray() << QByteArray("<screencoord x=\"-40000\" y=\"113\"/>") << true
            << 0;
        // 2147483648 is one more than the largest signed 32-bit number, 2147483647.
        QTest::newRow("settings with a read time beyond 32 bits")
            << "params.xml" << QByteArray() << QByteArray("<read time=\"2147483648\"/>") << true << 0;
        // Unlike the other settings rows, this one must start: the port is tested against its
        // range when a mail is sent, as the second test shows.
        QTest::newRow("settings with a negative mail port")
            << "params.xml" << QByteArray()
            << QByteArray("<mails smtpserver=\"127.0.0.1\" smtpport=\"-25\"/>") << false << 0;
    }

    void aDamagedFileAtStartLosesNoOtherDataAndIsNeverWrittenOverWithLess() {
        QFETCH(QString, damagedFile);
        QFETCH(QByteArray, damage);
        QFETCH(QByteArray, paramsReplaced);
        QFETCH(bool, startRefused);
        QFETCH(int, loadWarnings);

        WriteDataDirectory();
        if (damagedFile != "params.xml") {
            // The damage overwrites one file of an otherwise intact directory. WithServer matters
            // for feeds.xml, whose addresses still hold the marker; cache content has no marker
            // and passes through unchanged.
            QVERIFY(WriteFile(dataFile(damagedFile), WithServer(damage)));
        } else {
            QVERIFY(WriteFile(dataFile("params.xml"), ParamsWith(paramsReplaced)));
        }
        // The state to compare with is read back from disk after the damage. feedsBefore therefore
        // already holds Doublon in the duplicate-key row, and the addresses in it are the real
        // ones.
        const QByteArray damaged = ReadFile(dataFile(damagedFile));
        const QByteArray feedsBefore = ReadFile(dataFile("feeds.xml"));
        const QMap<QString, QByteArray> before = Snapshot(m_home->path());

        // It has to exist before Main(), because a refused start shows its box from there.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Application application(QCoreApplication::applicationDirPath());
        if (startRefused) {
            QVERIFY(!application.Main());
            QCOMPARE(application.mainWindow(), nullptr);
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Erreur"));
            QCOMPARE(answerer.seen().first().text,
                     QStringLiteral("Erreur lors du chargement du fichier de "
                                    "configuration\n\nLe programme va maintenant "
                                    "se terminer"));
            QCOMPARE(answerer.seen().first().icon, QMessageBox::Critical);
            // The installed files may be added; nothing that was there changes.
            const QMap<QString, QByteArray> after = Snapshot(m_home->path());
            // The loop runs over the earlier files, so added ones are not looked at. value() gives
            // empty bytes for a file that has gone, which differs from any content that was not
            // empty.
            for (auto file = before.cbegin(); file != before.cend(); ++file) {
                QVERIFY2(after.value(file.key()) == file.value(), qPrintable(file.key()));
            }
            return;
        }
        QVERIFY(application.Main());
        UseTheProgram(application);
        // Closing comes before the checks of the files below, so that they see the state the
        // program leaves behind and not one from the middle of the run.
        QVERIFY(application.mainWindow()->close());
        // A cache file the program cannot read is reported when it is shown, nothing else is.
        QCOMPARE(answerer.seen().size(), loadWarnings);
        for (const auto& box : answerer.seen()) {
            QCOMPARE(box.title, QStringLiteral("Avertissement"));
            QCOMPARE(box.text, QStringLiteral("Erreur lors du chargement du canal RSS"));
        }

        // The subscriptions of the file: every one still there, and the new one added.
        const QByteArray feeds = ReadFile(dataFile("feeds.xml"));
        // Counting the elements catches a lost or doubled entry even when the names match: 3
        // become 4, or 4 become 5 in the duplicate-key row.
        QCOMPARE(feeds.count("<feed "), feedsBefore.count("<feed ") + 1);
        for (const QByteArray name : {"Un", "Deux", "Trois", "Doublon", "Nouveau"}) {
            const QByteArray element = "<feed name=\"" + name + "\"";
            // The comparison works both ways: a name that was in the file must still be there, and
            // Doublon must not turn up in the rows that never had it. Nouveau is the exception,
            // since the run adds it.
            QVERIFY2(feeds.contains(element) == (feedsBefore.contains(element) || name == "Nouveau"),
                     feeds.constData());
        }
        // The folder and the feeds take their keys from one sequence, 1 to 4, so the new
        // subscription gets 5. Taking a key already in use would tie it to another feed's cache
        // file.
        QVERIFY2(feeds.contains("url=\"" + m_server->url("/nouveau.xml").toUtf8() + "\" key=\"5\""),
                 feeds.constData());

        // The marks and items of the subscriptions used beside the damaged one.
        const CacheContent one = ReadCache(dataFile("feeds/1.xml"));
        QVERIFY(one.loaded);
        QCOMPARE(one.titles, kItemsOne);
        // Un-a was clicked during the run and the settings mark items read at once, so it carries
        // the mark and Un-b does not.
        QCOMPARE(one.read, QList<QByteArray>{"Un-a"});
        const CacheContent three = ReadCache(dataFile("feeds/3.xml"));
        QVERIFY(three.loaded);
        QCOMPARE(three.titles, kItemsThree);
        QVERIFY(ReadCache(dataFile("feeds/5.xml")).titles.contains("Nouveau-a"));

        // The damaged cache file stays as it was, or gives way only to a whole feed holding the
        // update; an intact one gets the update merged in front of what it had.
        const QByteArray two = ReadFile(dataFile("feeds/2.xml"));
        if (damagedFile == "feeds/2.xml") {
            // Either the bytes are untouched, or the file was replaced by a complete document that
            // includes the new item Deux-d. A rewritten but truncated file fails on WellFormed.
            QVERIFY2(two == damaged ||
                         (WellFormed(two) && ReadCache(dataFile("feeds/2.xml")).titles.contains("Deux-d")),
                     two.constData());
            // Deux-a is in the served feed, so a replaced file must hold it whether or not the cut
            // had spared it.
            QVERIFY(two == damaged || ReadCache(dataFile("feeds/2.xml")).titles.contains("Deux-a"));
            // An empty one has nothing to keep: the update starts it again.
            QVERIFY(!damaged.isEmpty() || ReadCache(dataFile("feeds/2.xml")).titles == kItemsTwoServed);
        } else {
            // Sorting leaves the order out of the check. The cache had a, b and c and the server
            // has d and a: the merge keeps b and c, which the server no longer lists, and holds a
            // once, which makes four.
            QList<QByteArray> titles = ReadCache(dataFile("feeds/2.xml")).titles;
            std::sort(titles.begin(), titles.end());
            // The parentheses around the list keep its commas from being taken as separate macro
            // arguments.
            QCOMPARE(titles, (QList<QByteArray>{"Deux-a", "Deux-b", "Deux-c", "Deux-d"}));
        }

        // The settings are still readable and keep what they said.
        const std::optional<tamsik::Settings> settings =
            tamsik::LoadParams(dataFile("params.xml").toStdString(), "unused.wav");
        QVERIFY(settings.has_value());
        QCOMPARE(settings->readTime, 0);
        // Of the settings rows only the negative port gets this far, and it must come back as
        // written, neither corrected nor reset. The other rows keep the 2525 that ParamsWith put
        // in.
        QCOMPARE(settings->smtpPort, paramsReplaced.contains("-25") ? -25 : 2525);
    }

    // Both values lie outside 0 to 65535. Cut to 16 bits they would become usable ports, 65511 for
    // -25 and 4464 for 70000, so a silent conversion would hide the mistake.
    void aMailPortOutOfRangeInTheSettingsFailsTheSendAndNoOtherPortIsTried_data() {
        QTest::addColumn<QByteArray>("port");
        QTest::newRow("negative") << QByteArray("-25");
        QTest::newRow("above 65535") << QByteArray("70000");
    }

    void aMailPortOutOfRangeInTheSettingsFailsTheSendAndNoOtherPortIsTried() {
        QFETCH(QByteArray, port);
        WriteDataDirectory();
        QVERIFY(WriteFile(dataFile("params.xml"),
                          ParamsWith("<mails smtpserver=\"127.0.0.1\" smtpport=\"" + port + "\"/>")));
        // Where the mail would go instead, when this run may listen there.
        QTcpServer defaultPort;
        // Listening on port 25 usually needs privileges. When it fails, watched is false and the
        // last check of the test passes without having looked at anything.
        const bool watched = defaultPort.listen(QHostAddress::LocalHost, 25);

        MessageBoxAnswerer answerer(QMessageBox::Ok);
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        QVERIFY(QTest::qWaitForWindowExposed(application.mainWindow()));
        ClickNode(application, "1");
        ClickRow(application, "Un-a");
        // The answerer is set up before the dispatch below that opens the dialog. Its function
        // fills in the recipient, presses send, waits for the error box, then waits until the send
        // button is enabled again, which shows that the failed send is over and the dialog usable.
        tamsik::test::DialogAnswerer<tamsik::frmSendMail> mail({[&answerer](tamsik::frmSendMail& dialog) {
            dialog.txtDestMail()->setText(QStringLiteral("ami@example.org"));
            QTest::mouseClick(dialog.cmdEnvoyer(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, kBound);
            QTRY_VERIFY_WITH_TIMEOUT(dialog.cmdEnvoyer()->isEnabled(), kBound);
        }});
        application.dispatch().dispatch(QStringLiteral("send_mail"));
        QCOMPARE(mail.openings(), 1);
        QVERIFY(application.mainWindow()->close());

        // Counted again after the window has closed: neither the failure nor the shutdown may add
        // a second box.
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Erreur"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Une erreur est survenue pendant l'envoi du mail :\n\nPort SMTP hors limites "
                                "(0 à 65535) : ") +
                     QString::fromLatin1(port));
        QVERIFY(!watched || !defaultPort.hasPendingConnections());
    }

private:
    void Serve(const std::string& path, const QByteArray& body) {
        const std::string bytes = body.toStdString();
        // The handler runs later, when a request comes in, so it holds its own copy of the bytes;
        // the body parameter is gone by then.
        m_server->handle(path, [bytes](const httplib::Request&, httplib::Response& response) {
            response.set_content(bytes, "application/rss+xml");
        });
    }

    // The array is taken by value, so the shared constants keep their marker. The port is known
    // once the server listens, so init() must have run.
    QByteArray WithServer(QByteArray bytes) const {
        return bytes.replace(kServer, m_server->url("").toUtf8());
    }

    // The built-in settings with items marked read at once and a mail server, with one line replaced
    // by `replaced` (the line that starts with the same element).
    QByteArray ParamsWith(const QByteArray& replaced) const {
        QByteArray params =
            QByteArray::fromStdString(tamsik::BuiltInParamsDocument(dataFile("notify.wav").toStdString()));
        // The replacement needs this exact text in the built-in settings. If the text is not
        // found, nothing changes, items are not marked read at once, and the check of readTime in
        // the first test fails.
        params.replace("<read time=\"3000\"/>", "<read time=\"0\"/>");
        // The mail line goes in before the swap below, because the rows that change the port need
        // an existing element to replace.
        params.replace("</params>", "\t<mails smtpserver=\"127.0.0.1\" smtpport=\"2525\"/>\r\n\t</params>");
        if (!replaced.isEmpty()) {
            // For a mail row the search text is the element's name up to and including the space,
            // so a longer name with the same beginning does not match. The range then runs through
            // the closing slash and bracket, hence the + 2. The element must be present in the
            // settings and close itself.
            const QByteArray element = replaced.left(replaced.indexOf(' '));
            const qsizetype start = params.indexOf(element + ' ');
            const qsizetype end = params.indexOf("/>", start) + 2;
            params.replace(start, end - start, replaced);
        }
        return params;
    }

    // The cache files are named after the keys in feeds.xml: 1 is Un, 2 is Deux, 3 is Trois. The
    // result is fully intact; the tests overwrite one file afterwards.
    void WriteDataDirectory() {
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("feeds")));
        QVERIFY(WriteFile(dataFile("feeds.xml"), WithServer(kFeedsXml)));
        QVERIFY(WriteFile(dataFile("feeds/1.xml"), Feed("Un", kItemsOne)));
        QVERIFY(WriteFile(dataFile("feeds/2.xml"), Feed("Deux", kItemsTwo)));
        QVERIFY(WriteFile(dataFile("feeds/3.xml"), Feed("Trois", kItemsThree)));
        QVERIFY(WriteFile(dataFile("params.xml"), ParamsWith({})));
    }

    // Shows the damaged subscription and updates it, reads an item elsewhere, subscribes to a new
    // feed: every kind of write the program makes while it runs.
    void UseTheProgram(Application& application) {
        tamsik::frmPrinc* window = application.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Showing the feed before updating it makes the program read the damaged file first, which
        // is where the expected load warning comes from.
        ClickNode(application, "2");

        tamsik::SubscriptionUpdater* updater = application.subscriptionUpdater();
        QSignalSpy ended(updater, &tamsik::SubscriptionUpdater::updateEnded);
        updater->UpdateFeed(Node(application, "2"));
        // wait() counts signals that arrive after it is called, so this relies on the update
        // ending from the event loop and not inside UpdateFeed.
        QVERIFY(ended.wait(kBound));

        ClickNode(application, "1");
        // The click marks Un-a as read, and the test later looks for that mark in feeds/1.xml.
        ClickRow(application, "Un-a");
        ClickNode(application, "3");

        window->txtURL()->setText(m_server->url("/nouveau.xml"));
        application.dispatch().dispatch(QStringLiteral("txtURL_Enter"));
        // The add action becomes available some time after the address is entered, so it is waited
        // for; triggering a disabled action does nothing.
        QTRY_VERIFY_WITH_TIMEOUT(application.commandBars()->action("ajouter")->isEnabled(), kBound);
        application.commandBars()->action("ajouter")->trigger();
        // There is no waiting here: the new node must exist as soon as the action returns.
        QVERIFY(Node(application, "5") != nullptr);
    }

    // Gives nullptr for an unknown key, which lets callers check it; QVERIFY cannot be used here,
    // as it returns without a value.
    static QTreeWidgetItem* Node(Application& application, const char* key) {
        return application.subscriptionTree()->dicNodes().Get(key).value_or(nullptr);
    }

    static void ClickNode(Application& application, const char* key) {
        QTreeWidgetItem* node = Node(application, key);
        QVERIFY(node != nullptr);
        QTreeWidget* tree = application.mainWindow()->tvwFavoris();
        // Scrolling also opens collapsed parents, which Un needs because it lies in a folder.
        // Without it the item's rectangle could be empty or outside the view and the click would
        // miss.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QCOMPARE(tree->currentItem(), node);
    }

    static void ClickRow(Application& application, const QString& title) {
        QTreeWidget* list = application.mainWindow()->lvwItems();
        // The rows may arrive after the feed is selected, so the list is waited for before the
        // title is looked up.
        QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0, kBound);
        const QList<QTreeWidgetItem*> rows = list->findItems(title, Qt::MatchExactly, 0);
        QCOMPARE(rows.size(), 1);
        const QRect rect = list->visualItemRect(rows.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionSize(0) / 2, rect.center().y()));
        QCOMPARE(list->currentItem(), rows.first());
    }

    QString dataFile(const QString& name) const { return QDir(m_home->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

QTEST_MAIN(DamagedFilesTest)
#include "DamagedFilesTest.moc"
