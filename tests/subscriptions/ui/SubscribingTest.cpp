/*
 * Runs the subscribing commands in a complete window and checks the result in four places: the
 * tree, the feeds file, the tables in memory and the cache file. A test calls Start for a fresh
 * data directory and window, Open to download a feed into the display, then runs "ajouter" or
 * AddFeed and compares. Tests about persistence save the tree state and call Restart, which loads
 * the same directory into a new window. The HTTP server is shared by all tests, while the
 * directory, the message box answerer and the window belong to one test and are dropped by
 * cleanup. New subscriptions are expected under key 9, the lowest key free in the fixture.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/frmAuthentification.h"
#include "support/core/GeneralDate.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::FeedDocument;
using tamsik::frmAuthentification;
using tamsik::SubscriptionEdit;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::Fixture;
using tamsik::test::kNestedFixtureTree;
using tamsik::test::kPasswordKeyPrefix;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;

namespace {

// In milliseconds, so 15 seconds. It is an upper limit: the waits that use it end as soon as the
// download has reported back.
constexpr int kDownloadWait = 15'000;
// The server demands this pair and the tests type it into the login dialog, so both sides have to
// keep using the same constants.
const std::string kUser = "lecteur";
const std::string kPassword = "s3cret";

// The value of `attribute` in the `feed` element with key `key`, as the file holds it.
std::optional<QString> Attribute(const QString& feedsXml, const QString& key, const QString& attribute) {
    // The file is read again on each call, so the answer reflects what is on disk at that moment
    // and not what the window holds in memory.
    const QString text = QString::fromUtf8(ReadFile(feedsXml));
    // The leading space and the closing quote make the match exact: looking for key 1 does not
    // stop at key="10", nor at an attribute whose name merely ends in "key".
    const qsizetype keyAt = text.indexOf(QStringLiteral(" key=\"%1\"").arg(key));
    if (keyAt < 0) {
        return std::nullopt;
    }
    // Goes back from the key to the '<' that opens its element and forward to the next '>', so
    // attributes before and after the key are both found, and those of neighbouring elements are
    // not.
    const qsizetype start = text.lastIndexOf(QLatin1Char('<'), keyAt);
    const QString element = text.mid(start, text.indexOf(QLatin1Char('>'), keyAt) - start);
    const QString opening = QLatin1Char(' ') + attribute + QStringLiteral("=\"");
    const qsizetype at = element.indexOf(opening);
    // An absent attribute gives nullopt and an empty one gives an empty string. The credential
    // tests depend on that difference.
    if (at < 0) {
        return std::nullopt;
    }
    // For ttl="60" the opening text, with its leading space and quote, is 6 characters long, so
    // the value starts 6 after the match and runs for 2 characters up to the closing quote.
    const qsizetype valueAt = at + opening.size();
    return element.mid(valueAt, element.indexOf(QLatin1Char('"'), valueAt) - valueAt);
}

} // namespace

// Subscribing to what was opened, against a real HTTP server on 127.0.0.1 and a fresh data
// directory: where the subscription goes, what feeds.xml and the tables get, its cache file, and
// a restart that finds it again.
class SubscribingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the handlers must not keep anything that
    // changes between tests.
    void initTestCase() {
        // Requests to the loopback server must go out directly. A proxy configured on the machine
        // could otherwise receive them.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        // The handlers run long after this function has returned, so each captures its own copy of
        // the body instead of a reference to these locals.
        const std::string withTtl = ReadFile(Fixture("rss20_ttl_30.xml")).toStdString();
        const std::string withoutTtl = ReadFile(Fixture("rss20_without_ttl.xml")).toStdString();
        m_server->handle("/avec.xml", [withTtl](const httplib::Request&, httplib::Response& response) {
            response.set_content(withTtl, "application/rss+xml");
        });
        m_server->handle("/sans.xml", [withoutTtl](const httplib::Request&, httplib::Response& response) {
            response.set_content(withoutTtl, "application/rss+xml");
        });
        // Behind the login lies the same body as at /sans.xml, which lets the login test compare
        // its downloads with that fixture.
        m_server->handle("/prive.xml", LoopbackHttpServer::BasicProtected(kUser, kPassword, withoutTtl));
    }

    // Qt Test calls this after each test and each data row, failed ones included. The window works
    // on the directory's path, so it is destroyed before the directory.
    void cleanup() {
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
    }

    void theSubscriptionGoesToTheEndOfTheSelectedFolderAndSurvivesARestart_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("updating");
        QTest::addColumn<QString>("parent");
        // The depth counts levels below the root, which is at 0. Sport lies in Actualités and so
        // is at 2, which puts a subscription inside it at 3; inside Local it is 4.
        QTest::addColumn<int>("depth");
        QTest::newRow("nothing selected: top level") << QString() << QString() << "Favoris" << 1;
        QTest::newRow("root: top level") << "Favoris" << QString() << "Favoris" << 1;
        QTest::newRow("folder: inside it") << "Sport" << QString() << "Sport" << 3;
        QTest::newRow("subscription: its folder") << "Tennis" << QString() << "Sport" << 3;
        QTest::newRow("top-level subscription: top level") << "Blog" << QString() << "Favoris" << 1;
        // Club has key 6 and is marked as updating while the command runs. It must still count as
        // a subscription, so the new one lands beside it in Local.
        QTest::newRow("subscription being updated: its folder") << "Club"
                                                                << "6"
                                                                << "Local" << 4;
    }

    void theSubscriptionGoesToTheEndOfTheSelectedFolderAndSurvivesARestart() {
        QFETCH(QString, selected);
        QFETCH(QString, updating);
        QFETCH(QString, parent);
        QFETCH(int, depth);
        Start();
        // Rows without a name leave the selection as loading left it, which is the case they are
        // there to cover.
        if (!selected.isEmpty()) {
            m_window->tvw()->setCurrentItem(m_window->node(selected));
        }
        m_window->tree->setUpdating(updating.toStdString(), true);
        const QString address = m_server->url("/sans.xml");
        Open(address);

        // Goes through the action, as a press of the button does. The other tests dispatch the
        // command's name instead.
        m_window->action("ajouter")->trigger();

        QTreeWidgetItem* node = m_window->node("Sans intervalle");
        QVERIFY(node != nullptr);
        QCOMPARE(node->parent(), m_window->node(parent));
        // Being the last child is what "end of the folder" means here, also when the selected node
        // is a subscription in the middle of it.
        QCOMPARE(node->parent()->indexOfChild(node), node->parent()->childCount() - 1);
        QVERIFY(node->parent()->isExpanded());
        // TreeLines indents by two spaces a level, so depth 3 expects six spaces before the name.
        // Comparing the whole filtered list also proves that the subscription was added just once.
        QCOMPARE(TreeLines(m_window->tvw()).filter("Sans intervalle"),
                 QStringList({QString(2 * qsizetype{depth}, ' ') + "Sans intervalle #9 feed " + address}));
        // The element holds the attributes in this order, and no credentials without a login.
        QVERIFY(ReadFile(m_data->feedsXml())
                    .contains(QStringLiteral("<feed name=\"Sans intervalle\" url=\"%1\" key=\"9\" ttl=\"60\" "
                                             "cache=\"-7\" unread=\"1\"/>")
                                  .arg(address)
                                  .toUtf8()));
        // The cache file has to be the downloaded feed byte for byte, not a document written out
        // anew.
        QCOMPARE(ReadFile(m_data->cacheFile("9")), ReadFile(Fixture("rss20_without_ttl.xml")));
        // Readable by the user alone, like feeds.xml.
        QCOMPARE(std::filesystem::status(tamsik::ToPath(m_data->cacheFile("9"))).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        const tamsik::SubscriptionTables& tables = m_window->tree->tables();
        QCOMPARE(tables.updatettl.Get("9"), std::optional<std::string>("60"));
        QCOMPARE(tables.updatecache.Get("9"), std::optional<std::string>("-7"));
        QCOMPARE(tables.havecache.Get("9"), std::optional<std::string>("0"));
        // The text depends on when the test runs, so it is only required to parse as a date.
        QVERIFY(tamsik::ParseGeneralDate(tables.updatedate.Get("9").value_or("")));
        QVERIFY(!tables.usernames.Contains("9"));
        QCOMPARE(*m_window->tree->dicNodes().Find("9"), node);
        // The fixture holds keys 1 to 8 and 10. With 9 now taken, the next free key is 11.
        QCOMPARE(m_window->tree->keys().NextKey(), std::int16_t{11});
        // The feed on display stays what it was, and can be subscribed again.
        QVERIFY(m_window->feed.m_bUnsubscribed);
        QVERIFY(m_window->action("ajouter")->isEnabled());
        QCOMPARE(m_window->feed.m_cCurrentFeed.path(), tamsik::ToPath(m_data->filePath("tmp.xml")));
        QCOMPARE(m_boxes->seen().size(), 0);

        // The restarted window has no update running, so the mark has to go before the lines for
        // the comparison are taken.
        m_window->tree->setUpdating(updating.toStdString(), false);
        const QStringList subscribed = TreeLines(m_window->tvw());
        // Restart does not save anything itself. The state must be written before it.
        QCOMPARE(m_window->tree->SaveTreeState(), SubscriptionEdit::Written);
        Restart();
        QCOMPARE(TreeLines(m_window->tvw()), subscribed);
        QCOMPARE(m_window->tree->tables().updatettl.Get("9"), std::optional<std::string>("60"));
    }

    void theIntervalIsTheChannelsOrSixtyMinutes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ttl");
        // The first channel brings its own interval and the second has none, which makes the
        // expected 60 the default.
        QTest::newRow("channel with ttl 30") << "/avec.xml"
                                             << "Avec intervalle"
                                             << "30";
        QTest::newRow("channel without ttl") << "/sans.xml"
                                             << "Sans intervalle"
                                             << "60";
    }

    void theIntervalIsTheChannelsOrSixtyMinutes() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, ttl);
        Start();
        Open(m_server->url(path.toStdString()));

        m_window->dispatch.dispatch("ajouter");

        QVERIFY(m_window->node(title) != nullptr);
        QCOMPARE(Attribute(m_data->feedsXml(), "9", "ttl"), std::optional<QString>(ttl));
        QCOMPARE(m_window->tree->tables().updatettl.Get("9"), std::optional<std::string>(ttl.toStdString()));
    }

    void aFeedOpenedAfterALoginKeepsItsCredentialsEncipheredAcrossARestart() {
        Start();
        // The answerer has to exist before Open, because the login dialog comes up in the middle
        // of the download that Open waits for.
        DialogAnswerer<frmAuthentification> login({[](frmAuthentification& dialog) {
            QTest::keyClicks(dialog.txtUsername(), QString::fromStdString(kUser));
            QTest::keyClicks(dialog.txtPassword(), QString::fromStdString(kPassword));
            QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        }});
        const QString address = m_server->url("/prive.xml");
        Open(address, 2);
        // The second download follows from this one login. Another opening would mean that the
        // credentials had been refused or asked for again.
        QCOMPARE(login.openings(), 1);

        m_window->dispatch.dispatch("ajouter");

        QCOMPARE(Attribute(m_data->feedsXml(), "9", "username"), std::optional<QString>("lecteur"));
        // The user name is stored as typed, the password is not. The search covers the bytes of
        // the whole file, so the plain password may not turn up in another attribute either.
        const QString stored = Attribute(m_data->feedsXml(), "9", "password").value_or("");
        QVERIFY(!stored.isEmpty());
        QVERIFY(!ReadFile(m_data->feedsXml()).contains(QByteArray::fromStdString(kPassword)));
        // The table in memory carries the same enciphered text as the file, so whoever needs the
        // password has to decipher it first.
        QCOMPARE(m_window->tree->tables().passwords.Get("9"),
                 std::optional<std::string>(stored.toStdString()));
        QCOMPARE(m_window->tree->SaveTreeState(), SubscriptionEdit::Written);

        Restart();
        const tamsik::SubscriptionTables& tables = m_window->tree->tables();
        QCOMPARE(tables.usernames.Get("9"), std::optional<std::string>(kUser));
        // Deciphering takes the subscription's own key, "9", besides the prefix, and uses the
        // cipher of the restarted window. Nothing from the first window is needed to get the
        // password back.
        const std::string password = tamsik::DecipherPassword(m_window->DESCrypt, kPasswordKeyPrefix, "9",
                                                              tables.passwords.Get("9").value_or(""));
        QCOMPARE(password, kPassword);
        // What was stored opens the protected feed again.
        tamsik::Downloader download;
        // The spy is connected before the download starts, so the completion signal cannot be
        // missed.
        QSignalSpy completed(&download, &tamsik::Downloader::downloadComplete);
        const QString target = m_data->filePath("tmpupd.xml");
        download.download(address, 0, target, QString::fromStdString(kUser),
                          QString::fromStdString(password));
        QVERIFY(completed.wait(kDownloadWait));
        QCOMPARE(completed.first().first().value<tamsik::DownloadStatus>(), tamsik::DownloadStatus::Complete);
        QCOMPARE(ReadFile(target), ReadFile(Fixture("rss20_without_ttl.xml")));
    }

    void aUserNameWithoutAPasswordIsNoLogin() {
        Start();
        Open(m_server->url("/sans.xml"));
        // Set after Open, so that these are the values on display when the command runs. The name
        // alone must not be written: the file gets neither attribute and the table gets no entry.
        m_window->feed.strUsername = kUser;
        m_window->feed.strPassword.clear();

        m_window->dispatch.dispatch("ajouter");

        QCOMPARE(Attribute(m_data->feedsXml(), "9", "username"), std::nullopt);
        QCOMPARE(Attribute(m_data->feedsXml(), "9", "password"), std::nullopt);
        QVERIFY(!m_window->tree->tables().usernames.Contains("9"));
    }

    // The import downloads into a file of its own: tmp.xml still holds the feed on display.
    void theImportWizardsFeedIsSubscribedWithItsAddressAndFileAndNeverWithCredentials() {
        Start();
        // The two files hold different feeds, so a cache file copied from tmp.xml instead of the
        // import's own file would fail the comparison below.
        QVERIFY(QFile::copy(Fixture("rss20_ttl_30.xml"), m_data->filePath("tmpimport.xml")));
        QVERIFY(QFile::copy(Fixture("rss20_without_ttl.xml"), m_data->filePath("tmp.xml")));
        FeedDocument imported;
        QCOMPARE(imported.load(tamsik::ToPath(m_data->filePath("tmpimport.xml"))), tamsik::FeedLoad::Loaded);
        // These credentials and the address in the box belong to the feed on display. AddFeed
        // receives its document and address as arguments and must not pick up either.
        m_window->feed.strUsername = kUser;
        m_window->feed.strPassword = kPassword;
        m_window->window.txtURL()->setText(QStringLiteral("http://autre.example/box.xml"));

        m_window->tree->AddFeed(&imported, QStringLiteral("http://import.example/avec.xml"));

        QVERIFY(
            ReadFile(m_data->feedsXml())
                .contains("<feed name=\"Avec intervalle\" url=\"http://import.example/avec.xml\" key=\"9\" "
                          "ttl=\"30\" cache=\"-7\" unread=\"1\"/>"));
        QVERIFY(!m_window->tree->tables().usernames.Contains("9"));
        QCOMPARE(ReadFile(m_data->cacheFile("9")), ReadFile(Fixture("rss20_ttl_30.xml")));
        QCOMPARE(ReadFile(m_data->filePath("tmp.xml")), ReadFile(Fixture("rss20_without_ttl.xml")));
        // The test never loaded the feed on display, so it must still be unloaded and unmarked:
        // importing does not change what the user is looking at.
        QVERIFY(!m_window->feed.m_cCurrentFeed.isLoaded());
        QVERIFY(!m_window->feed.m_bUnsubscribed);
    }

    void ajouterWithoutAnOpenedAddressDoesNothing() {
        Start();
        const QByteArray before = ReadFile(m_data->feedsXml());
        const QStringList tree = TreeLines(m_window->tvw());

        m_window->dispatch.dispatch("ajouter");

        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        QCOMPARE(TreeLines(m_window->tvw()), tree);
        // Key 9 is still the next one, so the command that did nothing did not use up a key
        // either.
        QCOMPARE(m_window->tree->keys().NextKey(), std::int16_t{9});
    }

    // `second` is how the second address is typed ("" presses "ajouter" again without opening
    // anything); `answer` answers the question, if one comes.
    void subscribingAnAddressAlreadySubscribedAsksFirst_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("asked");
        // Names of the subscriptions expected after the fixture's own nodes, in tree order.
        QTest::addColumn<QStringList>("added");
        const QStringList twice{"Sans intervalle", "Sans intervalle"};
        const QStringList once{"Sans intervalle"};
        QTest::newRow("pressed twice, Oui: two subscriptions") << "" << QMessageBox::Yes << true << twice;
        QTest::newRow("pressed twice, Non: one") << "" << QMessageBox::No << true << once;
        QTest::newRow("the same address typed again, Non") << "/sans.xml" << QMessageBox::No << true << once;
        QTest::newRow("its feed: link, Non") << "feed:/sans.xml" << QMessageBox::No << true << once;
        QTest::newRow("another address: no question")
            << "/avec.xml" << QMessageBox::No << false << QStringList{"Sans intervalle", "Avec intervalle"};
    }

    void subscribingAnAddressAlreadySubscribedAsksFirst() {
        QFETCH(QString, second);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, added);
        Start();
        Open(m_server->url("/sans.xml"));
        m_window->dispatch.dispatch("ajouter");
        if (second.startsWith(QLatin1String("feed:"))) {
            Open(QStringLiteral("feed://") + m_server->url(second.mid(5).toStdString()).mid(7));
        } else if (!second.isEmpty()) {
            Open(m_server->url(second.toStdString()));
        }
        // A new answerer starts with an empty record, so what it has seen afterwards comes from
        // the second press alone, and it gives the row's answer.
        m_boxes = std::make_unique<MessageBoxAnswerer>(answer);

        m_window->dispatch.dispatch("ajouter");

        const QString question =
            QStringLiteral("Ajouter abonnement | Vous êtes déjà abonné à cette adresse sous "
                           "le nom « Sans intervalle ». Ajouter quand même ? | %1")
                .arg(static_cast<int>(QMessageBox::Question));
        // Boxes turns the record into one text of title, message and icon number. With no box seen
        // the expected text is empty.
        QCOMPARE(tamsik::test::Boxes(m_boxes->seen()), asked ? question : QString());
        if (asked) {
            // Pressing Enter without reading must not create a duplicate.
            QCOMPARE(m_boxes->seen().first().defaultButton, QMessageBox::No);
        }
        QStringList names;
        for (const QString& line :
             TreeLines(m_window->tvw()).mid(static_cast<qsizetype>(kNestedFixtureTree.size()))) {
            names << line.trimmed().section(QStringLiteral(" #"), 0, 0);
        }
        QCOMPARE(names, added);
        // The first subscription took 9 and 10 is in use, so a second one gets 11 and leaves 12 as
        // the next key. If it was declined, 11 is still free and has no cache file.
        QCOMPARE(QFile::exists(m_data->cacheFile("11")), added.size() == 2);
        QCOMPARE(m_window->tree->keys().NextKey(), std::int16_t(added.size() == 2 ? 12 : 11));
    }

private:
    // The directory comes first because the window is built on its path, and the answerer comes
    // before LoadTree so that a box shown while loading is answered. No cache files are laid out,
    // so one found under key 9 was made by subscribing.
    void Start() {
        m_data =
            std::make_unique<DataDirectory>("feeds_nested_folders.xml", std::initializer_list<const char*>{});
        QVERIFY(m_data->isValid());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.show();
        m_window->tree->LoadTree();
    }

    void Restart() {
        // The old window is destroyed before the new one is built. Assigning alone would construct
        // the second while the first was still working on the same directory.
        m_window.reset();
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.show();
        m_window->tree->LoadTree();
    }

    // Opens the address as the user does, and waits for its downloads (a refusal and a retry
    // after a login make two).
    void Open(const QString& address, int downloads = 1) {
        // Connected before the command is dispatched, so that a quick answer is counted too.
        QSignalSpy completed(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
        m_window->window.txtURL()->setText(address);
        m_window->dispatch.dispatch("txtURL_Enter");
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), downloads, kDownloadWait);
        QVERIFY(m_window->feed.m_bUnsubscribed);
    }

    // Lives as long as the test object, while the three members below last for one test. They are
    // destroyed in reverse order, the window first and the directory after it.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
};

// Provides main, which runs the private slots as tests. The include that follows brings in the
// meta-object code, needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SubscribingTest)
#include "SubscribingTest.moc"
