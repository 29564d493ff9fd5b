/*
 * Drives the feed opener of a complete main window through its address box and checks what the
 * user would see and what lands on disk. Each test gets a new data directory and window, while one
 * loopback HTTP server is shared by the whole run. A test types a text and presses Enter.
 * Downloads are then waited for through a signal spy and the downloader's busy flag, while files
 * on disk and refused links are checked at once. Message boxes and modal dialogs are answered by
 * helpers set up before the opening, since nobody is there to close them. The outcome is read back
 * from the item list, tmp.xml, the flags of the feed on display, the command bar actions and the
 * recorded boxes.
 */
#include "subscriptions/ui/FeedOpener.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/FeedChoiceDialog.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/frmAuthentification.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FileContents.h"
#include "support/ui/FilePaths.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::CommandBars;
using tamsik::CommandDispatch;
using tamsik::FeedChoiceDialog;
using tamsik::FeedDocument;
using tamsik::FeedOnDisplay;
using tamsik::FeedOpener;
using tamsik::frmAuthentification;
using tamsik::frmPrinc;
using tamsik::ItemList;
using tamsik::ItemPageDisplay;
using tamsik::Settings;
using tamsik::ToPath;
using tamsik::test::DialogAnswerer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::SeenMessageBox;

// Needed so that a QList of these can be a column in the data tables of the HTML page tests. The
// macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(SeenMessageBox)

namespace {

const std::string kUser = "lecteur";
const std::string kPassword = "s3cret";
// In milliseconds, as the upper limit of one wait; a wait ends as soon as its condition holds.
constexpr int kDownloadWait = 15'000;
// The titles expected from the fixtures, in row order. The three lists differ, so a test can tell
// which feed the list shows after one opening follows another.
const QStringList kServedTitles{"Premier", "Second"};
const QStringList kOtherTitles{"Autre"};
const QStringList kOnDiskTitles{"Enregistré"};

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// QFINDTESTDATA searches from the source and build directories, so the tests do not depend on the
// working directory. It gives an empty string when nothing is found.
QString Fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name));
}

std::string FixtureBytes(const char* name) {
    return ReadFile(Fixture(name)).toStdString();
}

// Builds the header value a client sends for HTTP Basic: user and password joined by a colon, then
// base64. For "lecteur" and "faux" that is "Basic bGVjdGV1cjpmYXV4".
std::string BasicAuthorization(const std::string& user, const std::string& password) {
    return "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
}

// The browser pane as the item list sees it.
struct RecordingPages : ItemPageDisplay {
    // Both overrides append to one list, so the order and the number of page changes can be
    // checked, not just the last page.
    void ShowChannelPage() override { shown.append(QStringLiteral("channel")); }
    void ShowItemPage(int index) override { shown.append(QStringLiteral("item %1").arg(index)); }
    QStringList shown;
};

// The main window with its menus, the feed on display, the item list and the opener, wired as
// the program wires them. The feed on display and the dispatch outlive the window.
struct Window {
    // Members are built in declaration order and destroyed in reverse, so a member that another
    // one refers to must keep its place above it. The list and the opener are created in the body
    // because they need the window's widgets and the command bars.
    explicit Window(const std::filesystem::path& dataDirectory)
        : window(settings)
        , bars(window, settings, dispatch) {
        list = new ItemList(*window.lvwItems(), *window.itemFilterBar(), bars, dispatch, feed.m_cCurrentFeed,
                            settings, pages);
        list->Follow(feed);
        opener = new FeedOpener(window, *window.txtURL(), *window.Image1(), *window.WebBrowser1(),
                                window.statusLine(), bars, dispatch, feed, dataDirectory);
    }

    // This order is what makes the feed and the dispatch outlive the window: the window deletes
    // the list and the opener, and both were handed references to them.
    Settings settings;
    CommandDispatch dispatch;
    FeedOnDisplay feed;
    RecordingPages pages;
    frmPrinc window;
    CommandBars bars;
    ItemList* list = nullptr;     // owned by the window
    FeedOpener* opener = nullptr; // owned by the window
};

using LoginStep = DialogAnswerer<frmAuthentification>::Step;

// User and password are captured by value because the step runs later, when the dialog opens and
// this function has long returned. Real key and mouse events are used, so the dialog's own
// handling takes part.
LoginStep LogIn(const QString& user, const QString& password) {
    return [user, password](frmAuthentification& dialog) {
        QTest::keyClicks(dialog.txtUsername(), user);
        QTest::keyClicks(dialog.txtPassword(), password);
        QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    };
}

LoginStep CancelLogIn() {
    return [](frmAuthentification& dialog) { QTest::mouseClick(dialog.cmdAnnuler(), Qt::LeftButton); };
}

// The feed the list dialog's row `row` names is picked; -1 cancels the dialog.
DialogAnswerer<FeedChoiceDialog>::Step PickFeed(int row, QStringList* listed) {
    // The row texts are noted before any choice is made, so a cancelled dialog also reports what
    // it offered. `listed` is kept as a plain pointer and must outlive the dialog answerer that
    // holds this step.
    return [row, listed](FeedChoiceDialog& dialog) {
        for (int i = 0; i < dialog.lstFlux()->count(); ++i) {
            listed->append(dialog.lstFlux()->item(i)->text());
        }
        if (row < 0) {
            QTest::mouseClick(dialog.cmdAnnuler(), Qt::LeftButton);
            return;
        }
        // Rows count from zero, so 1 picks the second feed.
        dialog.lstFlux()->setCurrentRow(row);
        QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
    };
}

// Gives the text VERIFY_BOXES prints on a mismatch. The icon appears as its enum number, so a
// warning reads "[Avertissement | text | 2]".
QString Describe(const QList<SeenMessageBox>& boxes) {
    QStringList lines;
    for (const SeenMessageBox& box : boxes) {
        // Title and text go in with a single arg call, so a "%2" inside a title is not taken for a
        // place marker.
        lines << QStringLiteral("[%1 | %2 | %3]").arg(box.title, box.text).arg(static_cast<int>(box.icon));
    }
    return lines.join(QLatin1Char(' '));
}

// Compares box by box in the order they appeared; the same boxes in another order do not match. An
// empty expected list therefore states that no box was shown at all.
bool Same(const QList<SeenMessageBox>& seen, const QList<SeenMessageBox>& expected) {
    if (seen.size() != expected.size()) {
        return false;
    }
    // The sizes are equal from here on, so one index serves both lists.
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (seen[i].title != expected[i].title || seen[i].text != expected[i].text ||
            seen[i].icon != expected[i].icon) {
            return false;
        }
    }
    return true;
}

const SeenMessageBox kOfferBrowser{
    QStringLiteral("Avertissement"),
    QStringLiteral("La ressource spécifiée n'est pas un fichier RSS valide, "
                   "voulez-vous essayer d'ouvrir le fichier dans le navigateur ?"),
    QMessageBox::Warning};
const SeenMessageBox kOfferBillets{
    QStringLiteral("Information"),
    QStringLiteral("Cette page propose le flux « Billets ». Voulez-vous l'ouvrir ?"), QMessageBox::Question};

// The state opening a feed keeps: the two flags of the feed on display and the "ajouter" button.
struct OpeningState {
    // The data rows fill these by position: {false, true, false} means not unsubscribed, loaded
    // from tmp.xml, button disabled.
    bool unsubscribed = false;
    bool fromTempFile = false;
    bool addEnabled = false;
};

} // namespace

// Declared here because the macro needs global scope while the struct lives in the unnamed
// namespace. The names stay visible in the rest of this source file.
Q_DECLARE_METATYPE(OpeningState)

#define VERIFY_BOXES(expected)                                                                               \
    QVERIFY2(Same(boxes(), expected), qPrintable(QStringLiteral("seen: ") + Describe(boxes())))

// Opening a feed without subscribing: the address box, feed: links, files on disk, the open-file
// dialog, against a real HTTP server on 127.0.0.1 and a fresh data directory.
class FeedOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Whatever the environment says, these downloads stay on the loopback interface.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Started once for the class. The data functions need its address too, and Qt Test runs
        // them before init(), so they may use the server but not the window or the data directory.
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        Serve("/feed.xml", "rss20_two_items.xml", "application/rss+xml");
        Serve("/other.xml", "rss20_other_item.xml", "application/rss+xml");
        // This document and the next are delivered with a normal answer and an RSS or XML type, so
        // they fail when the feed is loaded and not during the download.
        Serve("/version-3.xml", "rss30_unsupported_version.xml", "application/rss+xml");
        Serve("/catalogue.xml", "xml_unknown_format.xml", "application/xml");
        Serve("/page.html", "page_without_feed_links.html", "text/html");
        Serve("/one-feed.html", "page_one_feed_link.html", "text/html");
        Serve("/two-feeds.html", "page_two_feed_links.html", "text/html");
        // Stands for any status the opener has no message of its own for. An address without a
        // handler, such as /absent.xml, serves for the 404 case.
        m_server->handle("/error", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("panne", "text/plain");
        });
        const std::string feed = FixtureBytes("rss20_two_items.xml");
        // Hands out the two-item feed only for kUser and kPassword, so a successful login ends
        // with kServedTitles in the list.
        m_server->handle("/protected", LoopbackHttpServer::BasicProtected(kUser, kPassword, feed));
    }

    void init() {
        // Comes first because the window's opener is given this directory. A new one per test
        // means no tmp.xml is left over from the test before.
        m_dataDirectory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataDirectory->isValid());
        // The server outlives the tests, so its request log is emptied here; otherwise the request
        // counts would include those of earlier tests.
        m_server->clearRequests();
        m_window = std::make_unique<Window>(ToPath(m_dataDirectory->path()));
        // Watches the downloader of this window's opener, so it has to be created after the
        // window. It counts every completion since the start of the test.
        m_completions =
            std::make_unique<QSignalSpy>(opener()->dwlFeed(), &tamsik::Downloader::downloadComplete);
        // The default answer. A box nobody expected is closed and recorded, so the test fails on
        // VERIFY_BOXES and does not hang in a modal loop.
        Answer(QMessageBox::Ok);
        m_window->window.resize(800, 600);
        m_window->window.show();
        // isVisible() is true only when the parents are shown as well, so the checks on the
        // progress bar need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
    }

    // Taken down in the reverse of the order in init(): the spy goes before the downloader it
    // watches, and the window goes while its data directory still exists.
    void cleanup() {
        m_boxes.reset();
        m_completions.reset();
        m_window.reset();
        m_dataDirectory.reset();
        // The clipboard is shared by all tests, and an http address left there would be pulled
        // into the box when a later test moves the focus to it.
        QGuiApplication::clipboard()->clear();
    }

    // --- Addresses and feed: links ---------------------------------------------------------------

    void anAddressOrAFeedLinkIsDownloadedIntoTmpXmlAndShown_data() {
        QTest::addColumn<QString>("boxText");
        const QString hostAndPath = m_server->url("/feed.xml").mid(7);
        QTest::newRow("http address") << m_server->url("/feed.xml");
        QTest::newRow("feed:// link") << QStringLiteral("feed://") + hostAndPath;
        QTest::newRow("feed: link with a host") << QStringLiteral("feed:") + hostAndPath;
        QTest::newRow("feed: before an http address") << QStringLiteral("feed:") + m_server->url("/feed.xml");
    }

    void anAddressOrAFeedLinkIsDownloadedIntoTmpXmlAndShown() {
        QFETCH(QString, boxText);
        // The action and the credentials start out opposite to what is expected at the end, so the
        // checks below can only pass if the opening changed them.
        bars().action("send_mail")->setEnabled(true);
        feed().strUsername = "ancien";
        feed().strPassword = "ancien mot";

        Open(boxText);
        QVERIFY(DownloadsEnded());

        VERIFY_BOXES({});
        QCOMPARE(Titles(), kServedTitles);
        // Exactly one entry: the channel page is shown once and no item page follows.
        QCOMPARE(m_window->pages.shown, QStringList{"channel"});
        QCOMPARE(m_server->requestsTo("/feed.xml").size(), std::size_t{1});
        // The bytes are compared, so tmp.xml has to be the body as served, without re-encoding or
        // rewriting.
        QCOMPARE(ReadFile(tmpXml()), ReadFile(Fixture("rss20_two_items.xml")));
        // A feed: link stays in the box as typed, even though an http address was fetched for it.
        QCOMPARE(txtURL()->text(), boxText);
        QVERIFY(!bars().action("send_mail")->isEnabled());
        QVERIFY(window().prbChargement()->isHidden());
        // Credentials belong to the address they were asked for.
        QCOMPARE(feed().strUsername, std::string());
        QCOMPARE(feed().strPassword, std::string());
    }

    void aFailedDownloadOrLoadShowsItsMessageAndKeepsTheListAsItWas_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QMessageBox::Icon>("icon");
        // The .invalid domain is reserved and never resolves, so this row needs no outside
        // network.
        QTest::newRow("host not found")
            << QStringLiteral("http://tamsik-test.invalid/feed.xml") << QStringLiteral("Erreur")
            << QStringLiteral("L'hôte sur lequel se trouve le fichier n'a pas été trouvé sur le serveur")
            << QMessageBox::Warning;
        // No handler is registered for this path, so the server itself answers 404.
        QTest::newRow("404") << m_server->url("/absent.xml") << QStringLiteral("Erreur 404")
                             << QStringLiteral("Le fichier n'a pas été trouvé sur le serveur")
                             << QMessageBox::Warning;
        QTest::newRow("another HTTP status")
            << m_server->url("/error") << QStringLiteral("Tamsik")
            << QStringLiteral("Cas non géré actuellement : 500") << QMessageBox::NoIcon;
        // A handshake that fails for another reason than the certificate is no certificate error.
        QTest::newRow("https address to a server without TLS")
            << QStringLiteral("https") + m_server->url("/feed.xml").mid(4) << QStringLiteral("Erreur")
            << QStringLiteral("La connexion au serveur 127.0.0.1 a échoué") << QMessageBox::Warning;
        // From here on the download succeeds and it is loading the document that fails. The title
        // changes from "Erreur" to "Avertissement" accordingly.
        QTest::newRow("unsupported version")
            << m_server->url("/version-3.xml") << QStringLiteral("Avertissement")
            << QStringLiteral("La version du fichier RSS n'est pas supportée") << QMessageBox::Warning;
        QTest::newRow("unknown format")
            << m_server->url("/catalogue.xml") << QStringLiteral("Avertissement")
            << QStringLiteral("Format du fichier RSS inconnu") << QMessageBox::Warning;
    }

    void aFailedDownloadOrLoadShowsItsMessageAndKeepsTheListAsItWas() {
        QFETCH(QString, address);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QMessageBox::Icon, icon);
        // A feed is shown first so that there are rows to keep and an enabled "ajouter" button.
        // After the failure the rows are still there, but the button is disabled and the
        // unsubscribed flag is off.
        OpenAndWait(m_server->url("/feed.xml"));
        QVERIFY(bars().action("ajouter")->isEnabled());

        Open(address);
        QVERIFY(DownloadsEnded());

        // The braces sit inside the parentheses of SeenMessageBox( ) because the preprocessor
        // splits macro arguments at commas that only braces enclose.
        VERIFY_BOXES({SeenMessageBox({title, text, icon})});
        QCOMPARE(Titles(), kServedTitles);
        QVERIFY(!bars().action("ajouter")->isEnabled());
        QVERIFY(!feed().m_bUnsubscribed);
        QVERIFY(window().prbChargement()->isHidden());
    }

    void aFeedLinkToAnotherSchemeIsRefusedWithoutDownloading_data() {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("refused");
        QTest::newRow("feed:ftp://") << QStringLiteral("feed:ftp://h/p") << QStringLiteral("ftp://h/p");
        QTest::newRow("feed:// before ftp://")
            << QStringLiteral("feed://ftp://h/p") << QStringLiteral("ftp://h/p");
        QTest::newRow("feed: before an address in capitals")
            << QStringLiteral("feed:HTTP://h/p") << QStringLiteral("HTTP://h/p");
    }

    void aFeedLinkToAnotherSchemeIsRefusedWithoutDownloading() {
        QFETCH(QString, boxText);
        QFETCH(QString, refused);
        // There is no wait here: the refusal happens during the key press, before any download
        // starts.
        Open(boxText);
        VERIFY_BOXES(
            {SeenMessageBox({QStringLiteral("Erreur"),
                             QStringLiteral("Impossible d'ouvrir le flux spécifié :\r\n\r\n") + refused,
                             QMessageBox::Warning})});
        QVERIFY(!opener()->dwlFeed()->isBusy());
        // An empty spy together with an idle downloader shows that nothing was started, not merely
        // that it ended quickly.
        QVERIFY(m_completions->isEmpty());
        // It stays until the next download ends.
        QVERIFY(window().prbChargement()->isVisible());
        QVERIFY(!bars().action("ajouter")->isEnabled());
    }

    // --- Credentials -----------------------------------------------------------------------------

    void aProtectedFeedAsksForCredentialsAgainUntilTheyAreAccepted() {
        // The first step is wrapped so that it also notes the dialog's parent before typing the
        // wrong password. The variables it refers to are declared before the answerer and so
        // outlive it.
        QWidget* dialogOwner = nullptr;
        LoginStep wrong = LogIn(Text(kUser), QStringLiteral("faux"));
        DialogAnswerer<frmAuthentification> login({[&](frmAuthentification& dialog) {
                                                       dialogOwner = dialog.parentWidget();
                                                       wrong(dialog);
                                                   },
                                                   LogIn(Text(kUser), Text(kPassword))});

        Open(m_server->url("/protected"));
        QVERIFY(DownloadsEnded());

        // One opening for the wrong password and one for the right one.
        QCOMPARE(login.openings(), 2);
        QCOMPARE(dialogOwner, &window());
        VERIFY_BOXES({});
        QCOMPARE(Titles(), kServedTitles);
        QVERIFY(feed().m_bUnsubscribed);
        QVERIFY(bars().action("ajouter")->isEnabled());
        QCOMPARE(feed().strUsername, kUser);
        QCOMPARE(feed().strPassword, kPassword);
        // Only two things are required of the requests: the wrong pair was sent at some point, and
        // the last one carried the right pair. Requests without credentials and repeats may come
        // in between, so the total is left open.
        QStringList authorizations;
        for (const auto& request : m_server->requestsTo("/protected")) {
            authorizations << QString::fromStdString(request.header("Authorization"));
        }
        QVERIFY2(authorizations.contains(QString::fromStdString(BasicAuthorization(kUser, "faux"))),
                 qPrintable(authorizations.join(QLatin1Char('|'))));
        QCOMPARE(authorizations.last(), QString::fromStdString(BasicAuthorization(kUser, kPassword)));
        // Looks for the plain bytes in all files found below the data directory: the accepted
        // password is kept in memory for the feed on display but not written there.
        QVERIFY(!AnyFileHolds(QByteArray::fromStdString(kPassword)));
    }

    void cancellingTheLoginEndsTheAttemptWithNothingShown() {
        // Puts rows in the list and a tmp.xml on disk, so the checks below can tell kept rows from
        // an empty list and a removed file from one that never existed.
        OpenAndWait(m_server->url("/feed.xml"));
        DialogAnswerer<frmAuthentification> login({CancelLogIn()});

        Open(m_server->url("/protected"));
        QVERIFY(DownloadsEnded());

        QCOMPARE(login.openings(), 1);
        VERIFY_BOXES({});
        QCOMPARE(Titles(), kServedTitles);
        QVERIFY(!bars().action("ajouter")->isEnabled());
        QVERIFY(window().prbChargement()->isHidden());
        // The tmp.xml of the first feed is gone, although its rows are still shown.
        QVERIFY(!QFile::exists(tmpXml()));
        // Cancelling sends no second request.
        QCOMPARE(m_server->requestsTo("/protected").size(), std::size_t{1});
    }

    // --- HTML pages ------------------------------------------------------------------------------

    void aPageWithoutFeedLinksIsOfferedToTheBrowser_data() {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QUrl>("navigated");
        const QUrl page(m_server->url("/page.html"));
        QTest::newRow("Yes, http address") << page.toString() << QMessageBox::Yes << page;
        // The page is sent to the browser under its http address, not under the feed: link typed
        // into the box.
        QTest::newRow("Yes, feed: link goes to the address it was fetched from")
            << QStringLiteral("feed:") + page.toString().mid(7) << QMessageBox::Yes << page;
        QTest::newRow("No") << page.toString() << QMessageBox::No << QUrl();
    }

    void aPageWithoutFeedLinksIsOfferedToTheBrowser() {
        QFETCH(QString, boxText);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QUrl, navigated);
        // Has to come before Open(), because the question appears while DownloadsEnded() is still
        // processing events.
        Answer(answer);
        Open(boxText);
        QVERIFY(DownloadsEnded());

        VERIFY_BOXES({kOfferBrowser});
        // Checks the address asked for, so the result does not depend on how loading the page
        // turns out. With "No" it stays an empty QUrl.
        QCOMPARE(window().WebBrowser1()->page()->requestedUrl(), navigated);
        QCOMPARE(Titles(), QStringList());
        QVERIFY(!bars().action("ajouter")->isEnabled());
    }

    void aPageAnnouncingOneFeedAsksBeforeOpeningIt_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QList<SeenMessageBox>>("expectedBoxes");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("boxText");
        // After "Yes" the box holds the address of the feed, no longer that of the page.
        QTest::newRow("Yes opens the feed") << QMessageBox::Yes << QList<SeenMessageBox>{kOfferBillets}
                                            << kServedTitles << m_server->url("/feed.xml");
        // Both questions get the same answer, because one answerer serves the whole opening. The
        // order of the boxes matters: the feed is offered first, the browser only after that is
        // declined.
        QTest::newRow("No goes on to the browser question")
            << QMessageBox::No << QList<SeenMessageBox>{kOfferBillets, kOfferBrowser} << QStringList()
            << m_server->url("/one-feed.html");
    }

    void aPageAnnouncingOneFeedAsksBeforeOpeningIt() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QList<SeenMessageBox>, expectedBoxes);
        QFETCH(QStringList, titles);
        QFETCH(QString, boxText);
        Answer(answer);
        Open(m_server->url("/one-feed.html"));
        QVERIFY(DownloadsEnded());

        VERIFY_BOXES(expectedBoxes);
        QCOMPARE(Titles(), titles);
        QCOMPARE(txtURL()->text(), boxText);
        // The flag is set only when a feed was really loaded, and in this table that is the row
        // with titles.
        QCOMPARE(feed().m_bUnsubscribed, !titles.isEmpty());
        QCOMPARE(window().WebBrowser1()->page()->requestedUrl(), QUrl());
    }

    void aPageAnnouncingSeveralFeedsLetsTheUserPickOne_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<SeenMessageBox>>("expectedBoxes");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("boxText");
        // Row 1 is "Autres" in the list checked below, which leads to /other.xml. A choice made in
        // the dialog brings no further question, hence the empty box list.
        QTest::newRow("the second one")
            << 1 << QList<SeenMessageBox>{} << kOtherTitles << m_server->url("/other.xml");
        QTest::newRow("Annuler goes on to the browser question")
            << -1 << QList<SeenMessageBox>{kOfferBrowser} << QStringList()
            << m_server->url("/two-feeds.html");
    }

    void aPageAnnouncingSeveralFeedsLetsTheUserPickOne() {
        QFETCH(int, row);
        QFETCH(QList<SeenMessageBox>, expectedBoxes);
        QFETCH(QStringList, titles);
        QFETCH(QString, boxText);
        // Only matters for the cancelled row, where the browser question follows and is declined.
        Answer(QMessageBox::No);
        QStringList listed;
        DialogAnswerer<FeedChoiceDialog> choice({PickFeed(row, &listed)});

        Open(m_server->url("/two-feeds.html"));
        QVERIFY(DownloadsEnded());

        QCOMPARE(choice.openings(), 1);
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(listed, (QStringList{"Billets", "Autres"}));
        VERIFY_BOXES(expectedBoxes);
        QCOMPARE(Titles(), titles);
        QCOMPARE(txtURL()->text(), boxText);
    }

    // --- Files on disk ---------------------------------------------------------------------------

    void aFileIsCopiedOverTmpXmlAndShownWithTheCredentialsKept() {
        const QString file = CopyFixture("rss20_on_disk.xml", "disque.xml");
        // A download clears the credentials, but opening a file leaves them alone; the check below
        // relies on this value surviving.
        feed().strUsername = kUser;

        // Files are opened within the key press, so the results can be checked without waiting.
        Open(file);

        VERIFY_BOXES({});
        QCOMPARE(Titles(), kOnDiskTitles);
        QCOMPARE(ReadFile(tmpXml()), ReadFile(file));
        QVERIFY(feed().m_bFromTempFile);
        QCOMPARE(feed().strUsername, kUser);
        QVERIFY(m_completions->isEmpty());
        QVERIFY(!opener()->dwlFeed()->isBusy());
    }

    void tmpXmlItselfTypedIntoTheBoxIsLoadedAsItIs() {
        OpenAndWait(m_server->url("/feed.xml"));
        // With the rows cleared, the titles found afterwards can only come from loading tmp.xml
        // again. Source and target are the same file here, so its content must survive the
        // opening.
        window().lvwItems()->clear();

        Open(tmpXml());

        VERIFY_BOXES({});
        QCOMPARE(Titles(), kServedTitles);
        QVERIFY(feed().m_bFromTempFile);
    }

    void aFileThatCannotBeShownIsReportedAndTheListKeepsItsRows_data() {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<bool>("tmpXmlIsADirectory");
        QTest::addColumn<QString>("text");
        const QString missing = QStringLiteral("Le fichier que vous tentez d'ouvrir n'existe pas");
        const QString loadError = QStringLiteral("Erreur lors du chargement du canal RSS");
        QTest::newRow("missing file") << QStringLiteral("/nulle/part/flux.xml") << false << missing;
        // Something exists at this path, but only regular files count, so the message is the same
        // as for a path that leads nowhere.
        QTest::newRow("a directory") << QDir::tempPath() << false << missing;
        QTest::newRow("empty box") << QString() << false << missing;
        // Not recognised as an address because of the capitals, so the text is looked up as a file
        // name.
        QTest::newRow("an address in capitals") << QStringLiteral("HTTP://h/feed.xml") << false << missing;
        // A page from disk is a plain loading error; the feed and browser questions belong to
        // downloaded pages.
        QTest::newRow("an HTML file") << Fixture("page_without_feed_links.html") << false << loadError;
        // The file itself is a good feed. What fails is putting it in the place of tmp.xml, which
        // the test turns into a directory; the flag stands in for a path because the data
        // directory does not exist yet when this table is built.
        QTest::newRow("tmp.xml cannot be replaced") << Fixture("rss20_other_item.xml") << true << loadError;
    }

    void aFileThatCannotBeShownIsReportedAndTheListKeepsItsRows() {
        QFETCH(QString, boxText);
        QFETCH(bool, tmpXmlIsADirectory);
        QFETCH(QString, text);
        Open(CopyFixture("rss20_on_disk.xml", "disque.xml"));
        QCOMPARE(Titles(), kOnDiskTitles);
        if (tmpXmlIsADirectory) {
            QVERIFY(QFile::remove(tmpXml()));
            // The directory gets an entry of its own, since an empty one could simply be removed
            // to make room for the copy.
            QVERIFY(QDir(m_dataDirectory->path()).mkpath(QStringLiteral("tmp.xml/occupé")));
        }
        // As if the feed on display were a subscription's: it stays one after a failure.
        feed().m_bFromTempFile = false;

        Open(boxText);

        VERIFY_BOXES({SeenMessageBox({QStringLiteral("Avertissement"), text, QMessageBox::Warning})});
        QCOMPARE(Titles(), kOnDiskTitles);
        // The document in memory is checked as well as the rows: a failed load must not leave the
        // list showing one feed and the feed on display holding another.
        QCOMPARE(feed().m_cCurrentFeed.title(), std::string("Sur le disque"));
        QVERIFY(!feed().m_bFromTempFile);
    }

    void aFileChosenInTheOpenFileDialogGoesIntoTheBoxAndOpensOnEnter() {
        // A name without an extension shows that the chosen path reaches the box unchanged, with
        // no .xml added.
        const QString file = CopyFixture("rss20_on_disk.xml", "sans extension");
        QString title;
        QString name;
        QStringList filters;
        // Starts at a value other than the expected one, so the comparison below proves that the
        // dialog was really inspected.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QWidget* owner = nullptr;
        DialogAnswerer<QFileDialog> dialog({[&](QFileDialog& d) {
            title = d.windowTitle();
            name = d.objectName();
            filters = d.nameFilters();
            mode = d.fileMode();
            owner = d.parentWidget();
            // Typed as a user would, then Enter for the dialog's Open button.
            auto* fileName = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The name looked up here is the one Qt gives the file name field of its own
            // widget-based dialog; a native dialog has no such child.
            if (fileName != nullptr) {
                fileName->setText(file);
                QTest::keyClick(fileName, Qt::Key_Return);
            }
        }});

        QTest::mouseClick(window().Image1(), Qt::LeftButton);

        QCOMPARE(dialog.openings(), 1);
        QCOMPARE(title, QStringLiteral("Ouvrir un fichier RSS"));
        QCOMPARE(name, QStringLiteral("dlgPrinc"));
        QCOMPARE(filters, (QStringList{"Fichiers XML (*.xml)", "Fichiers RSS (*.rss)", "Fichiers RDF (*.rdf)",
                                       "Tous les fichiers (*)"}));
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QCOMPARE(owner, &window());
        // Choosing a file only fills the box. The two checks after this one show that nothing is
        // loaded until Enter is pressed.
        QCOMPARE(txtURL()->text(), file);
        QCOMPARE(Titles(), QStringList());
        QVERIFY(!feed().m_cCurrentFeed.isLoaded());

        QTest::keyClick(txtURL(), Qt::Key_Return);
        VERIFY_BOXES({});
        QCOMPARE(Titles(), kOnDiskTitles);
    }

    void theOpenFileDialogLeavesTheBoxAloneUnlessAFileIsChosen_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("openings");
        // The second column is the number of dialogs expected, so the right click row states that
        // the step is not run at all.
        QTest::newRow("Annuler") << Qt::LeftButton << 1;
        QTest::newRow("a right click opens nothing") << Qt::RightButton << 0;
    }

    void theOpenFileDialogLeavesTheBoxAloneUnlessAFileIsChosen() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, openings);
        DialogAnswerer<QFileDialog> dialog({[](QFileDialog& d) { d.reject(); }});
        QTest::mouseClick(window().Image1(), button);
        QCOMPARE(dialog.openings(), openings);
        QCOMPARE(txtURL()->text(), QStringLiteral("http://"));
    }

    // --- State -----------------------------------------------------------------------------------

    void eachOpeningLeavesItsStateBehind_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<OpeningState>("before");
        QTest::addColumn<OpeningState>("after");
        // Traces the start of a download: the unsubscribed flag goes off and the button is
        // disabled, while the temp file flag keeps its earlier value, true here and false in the
        // next row.
        QTest::newRow("LoadFile starts, from a downloaded feed")
            << "start" << OpeningState{true, true, true} << OpeningState{false, true, false};
        QTest::newRow("LoadFile starts, from a subscription")
            << "start" << OpeningState{false, false, false} << OpeningState{false, false, false};
        QTest::newRow("address download loaded")
            << "address" << OpeningState{false, false, false} << OpeningState{true, true, true};
        // Loading a file sets only the temp file flag. The other two keep the state of the feed
        // shown before: both false over a subscription, both true over a downloaded feed in the
        // next row.
        QTest::newRow("file on disk loaded, over a subscription")
            << "file" << OpeningState{false, false, false} << OpeningState{false, true, false};
        QTest::newRow("file on disk loaded, over a downloaded feed")
            << "file" << OpeningState{true, false, true} << OpeningState{true, true, true};
    }

    void eachOpeningLeavesItsStateBehind() {
        QFETCH(QString, event);
        QFETCH(OpeningState, before);
        QFETCH(OpeningState, after);
        // The earlier state is written directly, without opening a first feed, so each row tests a
        // single transition.
        feed().m_bUnsubscribed = before.unsubscribed;
        feed().m_bFromTempFile = before.fromTempFile;
        bars().action("ajouter")->setEnabled(before.addEnabled);

        if (event == QLatin1String("file")) {
            Open(CopyFixture("rss20_on_disk.xml", "disque.xml"));
        } else {
            Open(m_server->url("/feed.xml"));
            // No events are processed between Open() and these checks, so the download is still
            // under way and the state seen is the one set at its start.
            if (event == QLatin1String("start")) {
                QVERIFY(window().prbChargement()->isVisible());
                QVERIFY(opener()->dwlFeed()->isBusy());
            } else {
                QVERIFY(DownloadsEnded());
            }
        }

        VERIFY_BOXES({});
        QCOMPARE(feed().m_bUnsubscribed, after.unsubscribed);
        QCOMPARE(feed().m_bFromTempFile, after.fromTempFile);
        QCOMPARE(bars().action("ajouter")->isEnabled(), after.addEnabled);
        // The "start" row leaves a download running; it is stopped before the window is taken
        // down.
        opener()->dwlFeed()->cancel();
    }

    void aFileOpenedOverADownloadThenAnAddressShowsTheNewDownload() {
        OpenAndWait(m_server->url("/feed.xml"));
        Open(CopyFixture("rss20_on_disk.xml", "disque.xml"));
        QCOMPARE(Titles(), kOnDiskTitles);

        // The spy already holds the first download's completion, so this wait depends on the
        // downloader being busy as soon as Open() returns.
        OpenAndWait(m_server->url("/other.xml"));

        VERIFY_BOXES({});
        QCOMPARE(Titles(), kOtherTitles);
        // tmp.xml held the copy of the file from disk and must now hold the new download, so what
        // is on disk matches the list.
        QCOMPARE(ReadFile(tmpXml()), ReadFile(Fixture("rss20_other_item.xml")));
    }

    void theReadMarksOfASubscriptionOnDisplayReachItsCacheFileBeforeAnotherFeedIsShown_data() {
        QTest::addColumn<bool>("fromAddress");
        QTest::newRow("an address") << true;
        QTest::newRow("a file") << false;
    }

    void theReadMarksOfASubscriptionOnDisplayReachItsCacheFileBeforeAnotherFeedIsShown() {
        QFETCH(bool, fromAddress);
        // QFile::copy does not create directories, so this one has to exist before the fixture is
        // copied into it.
        QVERIFY(QDir(m_dataDirectory->path()).mkpath(QStringLiteral("feeds")));
        const QString cache = CopyFixture("rss20_two_items.xml", "feeds/7.xml");
        QCOMPARE(feed().m_cCurrentFeed.load(ToPath(cache)), tamsik::FeedLoad::Loaded);
        // The mark exists only in memory at this point. Nothing in the test saves it, so finding
        // it in the file later means that opening the other feed did.
        feed().m_cCurrentFeed.setItemRead(1, true);

        if (fromAddress) {
            OpenAndWait(m_server->url("/other.xml"));
        } else {
            Open(CopyFixture("rss20_other_item.xml", "autre.xml"));
        }

        VERIFY_BOXES({});
        QCOMPARE(Titles(), kOtherTitles);
        // A separate document read from disk, because the one on display already holds the other
        // feed. Item 0 is checked too, so marking everything as read would not pass.
        FeedDocument saved;
        QCOMPARE(saved.load(ToPath(cache)), tamsik::FeedLoad::Loaded);
        QVERIFY(!saved.itemRead(0));
        QVERIFY(saved.itemRead(1));
    }

    // --- The box: keys, command, clipboard -------------------------------------------------------

    void enterTheKeypadEnterAndTheCommandOpenTheBoxText_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Return";
        QTest::newRow("keypad Enter") << "Enter";
        QTest::newRow("the command line's command") << "txtURL_Enter";
    }

    void enterTheKeypadEnterAndTheCommandOpenTheBoxText() {
        QFETCH(QString, how);
        txtURL()->setText(CopyFixture("rss20_on_disk.xml", "disque.xml"));
        if (how == QLatin1String("Return")) {
            QTest::keyClick(txtURL(), Qt::Key_Return);
        } else if (how == QLatin1String("Enter")) {
            // The keypad key has its own code, Key_Enter, distinct from the Key_Return of the main
            // keyboard, so both need testing.
            QTest::keyClick(txtURL(), Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            // The result says whether something handled the command; here the opener does.
            QVERIFY(m_window->dispatch.dispatch(how));
        }
        QCOMPARE(Titles(), kOnDiskTitles);
    }

    void otherKeysAreTypedIntoTheBox() {
        txtURL()->setFocus();
        txtURL()->setText(QStringLiteral("http://"));
        QTest::keyClicks(txtURL(), QStringLiteral("h/p"));
        QCOMPARE(txtURL()->text(), QStringLiteral("http://h/p"));
        QVERIFY(!opener()->dwlFeed()->isBusy());
        VERIFY_BOXES({});
    }

    void theCommandDoesNothingOnceTheOpenerIsGone() {
        delete m_window->opener;
        // Deleting the opener also takes it out of the window's children, so the window does not
        // delete it again; the pointer is cleared because it no longer refers to anything.
        m_window->opener = nullptr;
        txtURL()->setText(m_server->url("/feed.xml"));
        // False means that no handler is registered any more. A handler left behind would be
        // called on a deleted opener.
        QVERIFY(!m_window->dispatch.dispatch(QStringLiteral("txtURL_Enter")));
        QVERIFY(window().findChild<QFileDialog*>(QStringLiteral("dlgPrinc")) == nullptr);
    }

    void movingIntoTheBoxTakesAnAddressFromTheClipboard_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("taken");
        QTest::newRow("http address") << QStringLiteral("http://h/flux.xml") << true;
        QTest::newRow("https address") << QStringLiteral("https://h/flux.xml") << true;
        QTest::newRow("feed: link") << QStringLiteral("feed://h/flux.xml") << false;
        QTest::newRow("address in capitals") << QStringLiteral("HTTP://h/flux.xml") << false;
        QTest::newRow("other text") << QStringLiteral("des nouvelles") << false;
    }

    void movingIntoTheBoxTakesAnAddressFromTheClipboard() {
        QFETCH(QString, clipboard);
        QFETCH(bool, taken);
        m_window->window.activateWindow();
        // Focus events reach a widget only in the active window, so the test waits for activation
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&m_window->window));
        // The focus is parked elsewhere because setFocus() on a widget that already has it sends
        // no event.
        window().lvwItems()->setFocus(Qt::MouseFocusReason);
        txtURL()->setText(QStringLiteral("ancien"));
        QGuiApplication::clipboard()->setText(clipboard);

        txtURL()->setFocus(Qt::MouseFocusReason);

        QVERIFY(txtURL()->hasFocus());
        QCOMPARE(txtURL()->text(), taken ? clipboard : QStringLiteral("ancien"));
        // An address that is taken is also removed from the clipboard, so returning to the box
        // does not insert it again over something typed since. Other text stays where it was.
        QCOMPARE(QGuiApplication::clipboard()->text(), taken ? QString() : clipboard);
        QVERIFY(!opener()->dwlFeed()->isBusy());
    }

    void theFocusComingBackFromAMenuOrAnotherWindowLeavesTheClipboardAlone_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::newRow("the box's context menu closing") << Qt::PopupFocusReason;
        QTest::newRow("the window activated again") << Qt::ActiveWindowFocusReason;
    }

    void theFocusComingBackFromAMenuOrAnotherWindowLeavesTheClipboardAlone() {
        QFETCH(Qt::FocusReason, reason);
        QGuiApplication::clipboard()->setText(QStringLiteral("http://h/flux.xml"));
        // The event is built by hand to fix its reason without opening a menu or switching
        // windows. sendEvent() delivers it at once, so the checks need no wait.
        QFocusEvent focusIn(QEvent::FocusIn, reason);
        QApplication::sendEvent(txtURL(), &focusIn);
        QCOMPARE(txtURL()->text(), QStringLiteral("http://"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://h/flux.xml"));
    }

    void progressIsShownRoundedToTheNearestHalvesToEven_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("shown");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.4 down") << 0.4 << 0;
        // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up
        // would give 3 for the first, so these rows tell the two rules apart.
        QTest::newRow("2.5 to even below") << 2.5 << 2;
        QTest::newRow("3.5 to even above") << 3.5 << 4;
        QTest::newRow("49.5 to even above") << 49.5 << 50;
        QTest::newRow("50.5 to even below") << 50.5 << 50;
        QTest::newRow("66.7 up") << 200.0 / 3.0 << 67;
        QTest::newRow("100") << 100.0 << 100;
    }

    void progressIsShownRoundedToTheNearestHalvesToEven() {
        QFETCH(double, progress);
        QFETCH(int, shown);
        // 33 is not an expected value in any row, so even the rows ending at 0 show that the bar
        // was updated.
        window().prbChargement()->setValue(33);
        // Emitting the downloader's signal directly tests the display alone, with exact values
        // that a real download could not be made to report.
        emit opener()->dwlFeed()->downloadProgress(progress, 1, 1);
        QCOMPARE(window().prbChargement()->value(), shown);
    }

private:
    void Serve(const std::string& path, const char* fixture, const std::string& type) {
        const std::string body = FixtureBytes(fixture);
        // An empty body means that the fixture was not found. Leaving here marks initTestCase() as
        // failed, and Qt Test then skips the tests.
        QVERIFY(!body.empty());
        // Body and type are copied into the handler, which answers requests long after this call
        // has returned.
        m_server->handle(path, [body, type](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, type);
        });
    }

    // Message boxes from now on are answered with `button`.
    void Answer(QMessageBox::StandardButton button) {
        // Replaces the current answerer, so boxes() starts again from the new one's record. Call
        // it before Open(), and do not hold on to a reference from boxes() across it.
        m_boxes = std::make_unique<MessageBoxAnswerer>(button);
    }
    const QList<SeenMessageBox>& boxes() const { return m_boxes->seen(); }

    // The text typed into the box, then Enter.
    void Open(const QString& text) {
        // Replaces the whole text, so nothing of an earlier address remains. When this returns, a
        // file has been loaded or refused, and a download has only been started.
        txtURL()->setText(text);
        QTest::keyClick(txtURL(), Qt::Key_Return);
    }

    void OpenAndWait(const QString& address) {
        Open(address);
        // A failure here marks the test as failed but leaves only this helper; the caller carries
        // on with its next line.
        QVERIFY(DownloadsEnded());
    }

    // The last download an opening started, retries and feed links included, has ended and been
    // handled.
    bool DownloadsEnded() const {
        // Both halves are needed: the spy shows that a download did take place, and the busy flag
        // covers one started from the handling of another, such as a login retry or a feed found
        // in a page. The spy is never emptied during a test, so for a second opening only the busy
        // flag counts.
        return QTest::qWaitFor([this] { return !m_completions->isEmpty() && !opener()->dwlFeed()->isBusy(); },
                               kDownloadWait);
    }

    QString CopyFixture(const char* fixture, const char* name) const {
        QString copy = QDir(m_dataDirectory->path()).filePath(QLatin1String(name));
        // Copying fails if the target already exists. The text returned then names no file, so the
        // opening that uses it fails visibly instead of showing an older copy.
        if (!QFile::copy(Fixture(fixture), copy)) {
            return QStringLiteral("<not copied>");
        }
        // QFile::copy carries the permissions over, and the fixtures may be read-only. The copy
        // has to be writable for read marks to be saved into it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }

    // Searches subdirectories too and returns at the first file that contains the bytes.
    bool AnyFileHolds(const QByteArray& bytes) const {
        QDirIterator files(m_dataDirectory->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (ReadFile(files.next()).contains(bytes)) {
                return true;
            }
        }
        return false;
    }

    QStringList Titles() const {
        QStringList titles;
        const QTreeWidget* list = m_window->window.lvwItems();
        // Reads column 0 of the rows from top to bottom, so comparisons with the title lists check
        // order as well as content.
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            titles << list->topLevelItem(row)->text(0);
        }
        return titles;
    }

    // The opener builds this path itself from the data directory it was given; the name here has
    // to agree with it.
    QString tmpXml() const { return QDir(m_dataDirectory->path()).filePath(QStringLiteral("tmp.xml")); }
    frmPrinc& window() const { return m_window->window; }
    // These accessors are const yet hand out changeable objects, because constness does not pass
    // through unique_ptr. They are valid only between init() and cleanup().
    CommandBars& bars() const { return m_window->bars; }
    FeedOnDisplay& feed() const { return m_window->feed; }
    FeedOpener* opener() const { return m_window->opener; }
    QLineEdit* txtURL() const { return m_window->window.txtURL(); }

    // Lives from initTestCase() to the end of the run. The members below it are created anew for
    // each test.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dataDirectory;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<QSignalSpy> m_completions;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(FeedOpenerTest)
#include "FeedOpenerTest.moc"
