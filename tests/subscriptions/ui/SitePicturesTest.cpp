/*
 * Checks how a subscription's small picture is found, stored and drawn: the cache file names the
 * home page, the page may announce an icon, and the host's favicon is the fallback. Each test has
 * its own loopback server from init, and Start then writes the data and cache files that point to
 * it and opens the window. Handlers must be in place before a fetch begins. The end of a fetch is
 * observed through fetchEnded, which carries the subscription's key and whether a picture was
 * obtained; the tests then compare the tree icon, the files in the feeds directory and the
 * requests received.
 */
#include "subscriptions/ui/SitePictures.h"

#include <chrono>
#include <memory>
#include <string>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include "UpdateWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SitePictureFiles.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::ListPicture;
using tamsik::SitePictureRecord;
using tamsik::SitePictures;
using tamsik::test::FeedAnswer;
using tamsik::test::Held;
using tamsik::test::KindOf;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::RequestedPaths;
using tamsik::test::ScriptedFeeds;
using tamsik::test::UpdateData;
using tamsik::test::UpdateWindow;

namespace {

constexpr int kWait = 15'000;
// Long enough for a fetch on loopback to end, had one started.
constexpr int kNoFetchWait = 700;

// Encodes a 16 by 16 square of one colour in the given format. The size matches what Drawn asks
// for, so no scaling can alter the pixels before they are compared.
QByteArray Picture(const QColor& color, const char* format) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Comparing two QImages takes their format into account as well as their pixels, so the pixmap is
// converted to the ARGB32 that Solid uses.
QImage Drawn(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Solid(const QColor& color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A server answer with the given body and type.
LoopbackHttpServer::Handler Serve(QByteArray body, std::string type, int status = 200) {
    // The handler owns its copy of the body and type, since it is called later, when the arguments
    // of Serve are gone.
    return [body = body.toStdString(), type = std::move(type), status](const httplib::Request&,
                                                                       httplib::Response& response) {
        response.status = status;
        response.set_content(body, type);
    };
}

// Takes the first argument of each recorded fetchEnded, in the order of emission, so a comparison
// checks the sequence of fetches as well as which keys took part.
QStringList EndedKeys(const QSignalSpy& ended) {
    QStringList keys;
    for (const QList<QVariant>& arguments : ended) {
        keys << arguments.at(0).toString();
    }
    return keys;
}

// Floored to whole seconds, so the result is never ahead of the system clock and can be compared
// directly with a record's attempted time.
std::chrono::sys_seconds Now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace

class SitePicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // A new server for each test means that no handler or recorded request carries over, and the
    // exact request lists compared below hold only the test's own traffic.
    void init() {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
    }

    // The window goes first, while its data directory and the server it may still be talking to
    // exist.
    void cleanup() {
        m_window.reset();
        m_data.reset();
        m_server.reset();
    }

    void theIconOfTheHomePageElseTheHostsFaviconIsKeptAndShown_data() {
        QTest::addColumn<QByteArray>("homePage");
        QTest::addColumn<QString>("iconPath");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("kept");
        // Of the sizes 16, 32 and 192, the last is over 64 and 32 beats 16, so /img/moyen.png is
        // expected. It is kept under the subscription's key, as 1.png.
        QTest::newRow("announced, the largest size up to 64")
            << QByteArray("<html><head><link rel=\"icon\" sizes=\"16x16\" href=\"/img/petit.png\">"
                          "<link rel=\"icon\" sizes=\"32x32\" href=\"/img/moyen.png\">"
                          "<link rel=\"icon\" sizes=\"192x192\" href=\"/img/grand.png\"></head></html>")
            << "/img/moyen.png" << QByteArray("PNG") << "1.png";
        // The relative address is resolved against the page: icone.ico on /site/ becomes
        // /site/icone.ico.
        QTest::newRow("a shortcut icon relative to the page")
            << QByteArray("<link rel=\"shortcut icon\" href=\"icone.ico\">") << "/site/icone.ico"
            << QByteArray("ICO") << "1.ico";
        QTest::newRow("a page without an icon: the host's favicon")
            << QByteArray("<html><head><title>Rien</title></head></html>") << "/favicon.ico"
            << QByteArray("ICO") << "1.ico";
        // An empty page means that the test registers no handler for /site/.
        QTest::newRow("a home page not found: the host's favicon")
            << QByteArray() << "/favicon.ico" << QByteArray("ICO") << "1.ico";
        // The format is converted as well as the name: the bytes served are a BMP, and the file
        // kept is 1.png.
        QTest::newRow("a BMP is kept as a PNG")
            << QByteArray("<link rel=icon href=/i.bmp>") << "/i.bmp" << QByteArray("BMP") << "1.png";
    }

    void theIconOfTheHomePageElseTheHostsFaviconIsKeptAndShown() {
        QFETCH(QByteArray, homePage);
        QFETCH(QString, iconPath);
        QFETCH(QByteArray, format);
        QFETCH(QString, kept);
        Start({"1"});
        if (!homePage.isEmpty()) {
            m_server->handle("/site/", Serve(homePage, "text/html"));
        }
        // Every icon is served as image/x-icon, including the PNG and the BMP, so the extension
        // expected in the feeds directory cannot be derived from that header.
        m_server->handle(iconPath.toStdString(), Serve(Picture(Qt::red, format), "image/x-icon"));

        FetchAndWait("1");

        QVERIFY(m_ended->first().at(1).toBool());
        // Exactly two requests, page then icon: when the page announces an icon, the favicon is
        // not asked for as well.
        QCOMPARE(RequestedPaths(*m_server), QStringList({"/site/", iconPath}));
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::red));
        QCOMPARE(PictureFiles(), QStringList({kept}));
        const std::optional<SitePictureRecord> record = tamsik::ReadSitePictureRecord(m_data->path(), "1");
        QVERIFY(record.has_value());
        QCOMPARE(QString::fromStdString(record->address), m_server->url(iconPath.toStdString()));
        // The attempt time is checked as a range, from one minute ago until now, because the fetch
        // itself takes some time.
        QVERIFY(record->attempted <= Now() && record->attempted >= Now() - std::chrono::minutes(1));

        // A later start shows it before anything is fetched.
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        // A new window draws the generic picture until ShowStoredPictures is called. m_ended still
        // listens to the previous window, so it is not used after this point.
        QCOMPARE(Drawn(Premier()->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::Subscription)));
        m_window->panes.sitePictures->ShowStoredPictures();
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::red));
    }

    void theSubscriptionsLoginIsNeverSentForItsPicture() {
        Start({"1"});
        tamsik::SubscriptionTables& tables = m_window->tree->tables();
        tables.usernames.Set("1", "lecteur");
        tables.passwords.Set("1", tamsik::EncipherPassword(m_window->DESCrypt,
                                                           tamsik::test::kPasswordKeyPrefix, "1", "s3cret"));
        // The page asks for the very login stored for the subscription. Had it been sent, the page
        // would have been served and /protege.ico requested in place of the favicon.
        m_server->handle("/site/", LoopbackHttpServer::BasicProtected("lecteur", "s3cret",
                                                                      "<link rel=icon href=/protege.ico>"));
        m_server->handle("/favicon.ico", Serve(Picture(Qt::red, "ICO"), "image/x-icon"));

        FetchAndWait("1");

        // The challenge goes unanswered: the page counts as one without an icon.
        QCOMPARE(RequestedPaths(*m_server), QStringList({"/site/", "/favicon.ico"}));
        // Both requests are checked, so the login must be absent from the one for the favicon too.
        for (const tamsik::test::RecordedRequest& request : m_server->requests()) {
            QVERIFY(!request.hasHeader("Authorization"));
        }
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::red));
    }

    void aFailedFetchKeepsTheGenericPictureAndWaitsAWeek_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("absent");
        QTest::newRow("not an image") << 200 << QByteArray("<html>pas une image</html>");
        // The first 40 bytes of a PNG hold its 8-byte signature and 25-byte header chunk but no
        // complete pixel data: it looks like a PNG and still cannot be decoded.
        QTest::newRow("an image cut short") << 200 << Picture(Qt::red, "PNG").left(40);
        // The picture at the front is whole, and 1,048,576 zero bytes follow it, so it is the size
        // of the answer that has to make the fetch fail.
        QTest::newRow("too large") << 200 << Picture(Qt::red, "PNG") + QByteArray(1024 * 1024, '\0');
    }

    void aFailedFetchKeepsTheGenericPictureAndWaitsAWeek() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Start({"1"});
        m_server->handle("/site/", Serve("<link rel=icon href=/i.png>", "text/html"));
        m_server->handle("/i.png", Serve(body, "image/png", status));

        FetchAndWait("1");

        QVERIFY(!m_ended->first().at(1).toBool());
        // An announced icon that fails ends the fetch: the favicon is not tried after it.
        QCOMPARE(RequestedPaths(*m_server), QStringList({"/site/", "/i.png"}));
        QCOMPARE(Drawn(Premier()->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::Subscription)));
        QCOMPARE(PictureFiles(), QStringList());
        // The temporary file of the download must not be left behind after a failure.
        QVERIFY(!QFile::exists(m_data->filePath("tmppicture")));

        // Neither later in this run nor at the next start before the week is over; the others,
        // without a cache file, end at once.
        m_window->panes.sitePictures->Start();
        QTest::qWait(kNoFetchWait);
        // The "1" is the failed fetch made by FetchAndWait above. Start adds only 3, 5, 6 and 7,
        // because the attempt for 1 was recorded moments ago.
        QCOMPARE(EndedKeys(*m_ended), QStringList({"1", "3", "5", "6", "7"}));
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        // The new window has its own SitePictures, so it needs a spy of its own.
        QSignalSpy ended(m_window->panes.sitePictures, &SitePictures::fetchEnded);
        m_window->panes.sitePictures->Start();
        QTest::qWait(kNoFetchWait);
        // Nothing ends this time, not even for the subscriptions without a cache file: their
        // attempt in the previous window counts too.
        QCOMPARE(EndedKeys(ended), QStringList());
        // Still the page and the icon from the first fetch, so neither call to Start reached the
        // server.
        QCOMPARE(m_server->requests().size(), std::size_t{2});
    }

    void anIconThatDoesNotComeInTimeIsAFailureToo() {
        Start({"1"});
        // Only the stall limit is shortened, so the test need not sit through the usual one. The
        // other limits stay as the program has them.
        tamsik::DownloadLimits limits = SitePictures::Limits();
        limits.stall = std::chrono::milliseconds(300);
        m_window->panes.sitePictures->setLimits(limits);
        // No handler exists for /site/, so the fetch falls back to the favicon, and that is the
        // answer held back.
        m_server->handle("/favicon.ico", [this](const httplib::Request&, httplib::Response& response) {
            m_server->holdUntilReleased();
            response.set_content(Picture(Qt::red, "ICO").toStdString(), "image/x-icon");
        });

        FetchAndWait("1");

        // The release comes after the fetch has ended, so the failure can only be due to the
        // missing answer. It also frees the blocked handler before the server is destroyed.
        m_server->releaseHeld();
        QVERIFY(!m_ended->first().at(1).toBool());
        QCOMPARE(Drawn(Premier()->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::Subscription)));
        QCOMPARE(PictureFiles(), QStringList());
        // A failed attempt is recorded as well; that record is what makes the next one wait.
        QVERIFY(tamsik::ReadSitePictureRecord(m_data->path(), "1").has_value());
    }

    void theWeekSinceTheLastAttemptDecidesAtStart_data() {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("fetched");
        // A negative number means that no record is written at all, as for a subscription whose
        // picture was never looked for.
        QTest::newRow("never") << -1 << true;
        QTest::newRow("six days ago") << 6 << false;
        QTest::newRow("eight days ago") << 8 << true;
    }

    void theWeekSinceTheLastAttemptDecidesAtStart() {
        QFETCH(int, daysAgo);
        QFETCH(bool, fetched);
        Start({"1", "3"});
        if (daysAgo >= 0) {
            // All five subscriptions get a record, not just the two with a cache file. Without
            // one, 5, 6 and 7 would end at once and the six-day row would not stay empty.
            for (const char* key : {"1", "3", "5", "6", "7"}) {
                QVERIFY(tamsik::WriteSitePictureRecord(m_data->path(), key,
                                                       {Now() - std::chrono::days(daysAgo), {}, {}, {}}));
            }
        }
        m_server->handle("/favicon.ico", Serve(Picture(Qt::blue, "ICO"), "image/x-icon"));
        // The spy must exist before Start, since the subscriptions without a home page may end
        // early.
        QSignalSpy ended(m_window->panes.sitePictures, &SitePictures::fetchEnded);

        m_window->panes.sitePictures->Start();

        if (fetched) {
            // One after the other, in the tree's order; those without a cache file have no home page.
            QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 5, kWait);
            QCOMPARE(EndedKeys(ended), QStringList({"1", "3", "5", "6", "7"}));
            // Five fetches end but only 1 and 3 have a home page, which makes two times two
            // requests. Their order shows that the second site is not contacted until the first is
            // finished.
            QCOMPARE(RequestedPaths(*m_server),
                     QStringList({"/site/", "/favicon.ico", "/site/", "/favicon.ico"}));
            QCOMPARE(Drawn(m_window->node("Deuxième")->icon(0)), Solid(Qt::blue));
        } else {
            // There is no signal to wait for when nothing is due, so the test lets time pass and
            // then checks that nothing happened.
            QTest::qWait(kNoFetchWait);
            QCOMPARE(EndedKeys(ended), QStringList());
            QCOMPARE(RequestedPaths(*m_server), QStringList());
        }
    }

    void aPictureStillCurrentIsAskedForWithItsValidatorsAndKept() {
        Start({"1"});
        const std::string icon = m_server->url("/favicon.ico").toStdString();
        QVERIFY(tamsik::WriteSitePicture(m_data->path(), "1", tamsik::SitePictureFormat::Png,
                                         Picture(Qt::green, "PNG").toStdString()));
        // The record is eight days old and holds the favicon's address and entity tag, as an
        // earlier successful fetch would have left them.
        QVERIFY(tamsik::WriteSitePictureRecord(m_data->path(), "1",
                                               {Now() - std::chrono::days(8), icon, "\"v1\"", {}}));
        // A 304 carries no image, so the green picture seen afterwards can only be the stored one.
        m_server->handle("/favicon.ico", [](const httplib::Request&, httplib::Response& response) {
            response.status = 304;
            response.set_header("ETag", "\"v1\"");
        });
        // The stored picture is drawn first, so the test also shows that the 304 does not put the
        // generic one back.
        m_window->panes.sitePictures->ShowStoredPictures();

        FetchAndWait("1");

        const std::vector<tamsik::test::RecordedRequest> asked = m_server->requestsTo("/favicon.ico");
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().header("If-None-Match"), "\"v1\"");
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::green));
        QCOMPARE(PictureFiles(), QStringList({"1.png"}));
        const std::optional<SitePictureRecord> record = tamsik::ReadSitePictureRecord(m_data->path(), "1");
        QVERIFY(record.has_value());
        // The attempt time moves from eight days ago to now although the picture is unchanged, so
        // the next week is counted from this answer.
        QVERIFY(record->attempted >= Now() - std::chrono::minutes(1));
        QCOMPARE(record->entityTag, "\"v1\"");
    }

    void theSubscriptionBeingUpdatedShowsTheUpdatingPictureThenItsIconAgain() {
        Start({"1"});
        m_server->handle("/favicon.ico", Serve(Picture(Qt::red, "ICO"), "image/x-icon"));
        FetchAndWait("1");
        ScriptedFeeds feeds(*m_server);
        // The feed's answer is held, which keeps the subscription in its updating state while the
        // icon is examined.
        feeds.script("/premier.xml", {Held(FeedAnswer("rss20_cached_items.xml"))});
        QSignalSpy updated(m_window->updater, &tamsik::SubscriptionUpdater::updateEnded);

        m_window->updater->UpdateFeed(Premier());

        // Checked without waiting: the node must change kind and picture before UpdateFeed
        // returns.
        QCOMPARE(KindOf(Premier()), "updating");
        QCOMPARE(Drawn(Premier()->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::SubscriptionUpdating)));
        feeds.release();
        QVERIFY(updated.wait(kWait));
        QCOMPARE(KindOf(Premier()), "feed");
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::red));
    }

    void aPictureFetchedDuringAnUpdateWaitsForItsEnd() {
        Start({"1"});
        m_server->handle("/favicon.ico", Serve(Picture(Qt::red, "ICO"), "image/x-icon"));
        ScriptedFeeds feeds(*m_server);
        feeds.script("/premier.xml", {Held(FeedAnswer("rss20_cached_items.xml"))});
        QSignalSpy updated(m_window->updater, &tamsik::SubscriptionUpdater::updateEnded);
        m_window->updater->UpdateFeed(Premier());

        // The whole fetch takes place while the feed's answer is held. The picture is obtained,
        // but the node goes on showing the updating one until updateEnded.
        FetchAndWait("1");

        QCOMPARE(Drawn(Premier()->icon(0)), Drawn(tamsik::Pictures::list(ListPicture::SubscriptionUpdating)));
        feeds.release();
        QVERIFY(updated.wait(kWait));
        QCOMPARE(Drawn(Premier()->icon(0)), Solid(Qt::red));
    }

    void aNewSubscriptionGetsItsPictureAtOnce() {
        Start({});
        m_server->handle("/favicon.ico", Serve(Picture(Qt::red, "ICO"), "image/x-icon"));
        // The cache file is written outside the feeds directory and handed over as a loaded
        // document, from which the new subscription takes its title.
        QFile cache(m_data->filePath("nouveau.xml"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(CacheFeed());
        cache.close();
        FeedDocument document;
        QCOMPARE(document.load(tamsik::ToPath(cache.fileName())), FeedLoad::Loaded);
        // Nothing here calls Fetch: adding the feed has to start it, so the spy is in place
        // beforehand.
        QSignalSpy ended(m_window->panes.sitePictures, &SitePictures::fetchEnded);

        m_window->tree->AddFeedInto(m_window->tree->rootNode(), document, m_server->url("/nouveau.xml"));

        QVERIFY(ended.wait(kWait));
        // The new subscription receives the key 8, which also names its picture file, 8.ico.
        QCOMPARE(ended.first().at(0).toString(), "8");
        QCOMPARE(Drawn(m_window->node("Site")->icon(0)), Solid(Qt::red));
        QCOMPARE(PictureFiles(), QStringList({"8.ico"}));
    }

    void aDeletedSubscriptionTakesItsPictureWithIt() {
        Start({"1"});
        m_server->handle("/favicon.ico", Serve(Picture(Qt::red, "ICO"), "image/x-icon"));
        FetchAndWait("1");
        QCOMPARE(PictureFiles(), QStringList({"1.ico"}));
        m_window->tvw()->setCurrentItem(Premier());
        // The answerer must exist before the command is dispatched, so that the confirmation is
        // answered with Yes.
        MessageBoxAnswerer boxes(QMessageBox::Yes);

        m_window->dispatch.dispatch("supprimer");

        QVERIFY(m_window->node("Premier") == nullptr);
        QCOMPARE(PictureFiles(), QStringList());
        // The record goes with the picture. PictureFiles lists only .ico and .png files, so the
        // record is checked separately.
        QVERIFY(!QFile::exists(m_data->filePath("feeds/1.picture.xml")));
    }

    void aSubscriptionDeletedDuringItsFetchGetsNoPicture() {
        Start({"1"});
        m_server->handle("/favicon.ico", [this](const httplib::Request&, httplib::Response& response) {
            m_server->holdUntilReleased();
            response.set_content(Picture(Qt::red, "ICO").toStdString(), "image/x-icon");
        });
        m_window->panes.sitePictures->Fetch("1");
        // The deletion must fall in the middle of the fetch, so the test waits until the server
        // has the favicon request and is holding its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requestsTo("/favicon.ico").empty(), kWait);
        m_window->tvw()->setCurrentItem(Premier());
        MessageBoxAnswerer boxes(QMessageBox::Yes);
        m_window->dispatch.dispatch("supprimer");
        QVERIFY(m_window->node("Premier") == nullptr);

        m_server->releaseHeld();
        // The fetch still reports its end after the deletion, but with false, even though a valid
        // icon has just been released.
        QVERIFY(m_ended->wait(kWait));

        QVERIFY(!m_ended->first().at(1).toBool());
        // The listing takes in every file, so no cache file, picture or record may have come back
        // for the deleted subscription.
        QCOMPARE(QDir(m_data->filePath("feeds")).entryList(QDir::Files), QStringList());
    }

private:
    // A cache file whose channel names the site's home page on the server.
    QByteArray CacheFeed() const {
        // The link is the address that a picture fetch starts from. The same content serves for
        // each key, since the tests find the listed subscriptions by their tree names, such as
        // "Premier".
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
                              "<title>Site</title><link>%1</link><description>d</description>"
                              "<item><title>Un</title></item></channel></rss>")
            .arg(m_server->url("/site/"))
            .toUtf8();
    }

    // Needs the server from init, whose address goes into the files. Only the keys passed get a
    // cache file naming a home page; the other subscriptions have none to fetch from. The files
    // are written before the window opens, and the spy comes last because it listens to that
    // window's SitePictures.
    void Start(std::initializer_list<const char*> cachedKeys) {
        m_data = std::make_unique<UpdateData>(*m_server, cachedKeys);
        QVERIFY(m_data->isValid());
        for (const char* key : cachedKeys) {
            QFile cache(m_data->cacheFile(key));
            // Truncate replaces whatever content the file already had.
            QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
            cache.write(CacheFeed());
        }
        m_window = std::make_unique<UpdateWindow>(m_data->path());
        QVERIFY(Premier() != nullptr);
        m_ended = std::make_unique<QSignalSpy>(m_window->panes.sitePictures, &SitePictures::fetchEnded);
    }

    // The wait counts only signals that arrive after it begins, so it suits a fetch that goes
    // through the network, not one that ends inside Fetch. The key is compared with the first
    // signal since Start, so call this once per Start.
    void FetchAndWait(const char* key) {
        m_window->panes.sitePictures->Fetch(key);
        QVERIFY(m_ended->wait(kWait));
        QCOMPARE(m_ended->first().at(0).toString(), QLatin1String(key));
    }

    // Looks the node up on each call, since a test may replace the window or delete the
    // subscription; the result is then null or another item.
    QTreeWidgetItem* Premier() const { return m_window->node("Premier"); }

    // The pictures in the feeds directory.
    QStringList PictureFiles() const {
        return QDir(m_data->filePath("feeds")).entryList({"*.ico", "*.png"}, QDir::Files);
    }

    // Declared so that reverse destruction takes the spy and the window before the data and the
    // server they depend on.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<UpdateData> m_data;
    std::unique_ptr<UpdateWindow> m_window;
    std::unique_ptr<QSignalSpy> m_ended;
};

QTEST_MAIN(SitePicturesTest)
#include "SitePicturesTest.moc"
