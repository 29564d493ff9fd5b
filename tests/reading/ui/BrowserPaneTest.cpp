#include "reading/ui/BrowserPane.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/DataDirectoryInstaller.h"
#include "app/ui/frmPrinc.h"
#include "reading/core/PageWriter.h"
#include "reading/ui/ItemList.h"
#include "reading/ui/PopUpWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "support/core/WholeFile.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/FileContents.h"
#include "support/ui/FilePaths.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::BrowserPane;
using tamsik::CommandBars;
using tamsik::CommandDispatch;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::frmPrinc;
using tamsik::ItemList;
using tamsik::PopUpWindow;
using tamsik::Settings;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MainWindowFixture;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;

namespace {

// Loads and scripts run in other processes; these bounds only keep a broken run from hanging.
constexpr int kLoadWait = 20000;
// Both the set-up and the clean-up of the run walk this list. A scheme missing from it would reach
// the real desktop instead of the recorder, so a test that brings in a new scheme has to add it
// here.
constexpr std::array kRecordedSchemes{"http",       "https", "file",  "mailto",     "ftp",
                                      "javascript", "data",  "about", "evilscheme", "smb"};
// Milliseconds the event loop runs between two looks at a condition.
constexpr int kCheckInterval = 5;

// Compared word for word with the message box; the literal is UTF-8 and goes through
// QString::fromUtf8 before the comparison.
constexpr const char* kFeedQuestion =
    "Le fichier semble être un fichier RSS, voulez-vous tenter de l'ouvrir ?";
constexpr const char* kPopUpQuestion = "Le navigateur essaie d'ouvrir un pop-up, voulez-vous l'autoriser ?";

// Item indexes in rss20_browser_pane.xml.
constexpr int kEpisode = 0;
constexpr int kWithoutEnclosure = 1;
// The same item serves the attachment test as row 2, and the comments test finds it in the list by
// its title, "Nom sans barre".
constexpr int kFtpComments = 2;
constexpr int kFeedLink = 8;
constexpr int kHostile = 9;
constexpr int kHostFile = 10;

// Where the desktop would have been asked to open something. Qt hands an address to the handler
// registered for its scheme instead of to the desktop.
class ShellRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses in order of arrival. The recorder outlives the single test, so init empties the
    // list before each row.
    QList<QUrl> opened;

public slots:
    // Qt calls this by the name "open" given to setUrlHandler, so it must remain a slot of that
    // name taking one QUrl.
    void open(const QUrl& address) { opened.append(address); }
};

Settings ListedSettings() {
    Settings settings;
    settings.columnWidth = Settings::defaultColumnWidth;
    return settings;
}

// The main window put together as the program does, its item list showing every column and the
// feed on display read from `feedPath`; the address box's Enter action only records the address.
struct Fixture : MainWindowFixture {
    // The base class is complete before the members below are set and the body runs, so window,
    // panes, feed and dispatch can be used here. The Enter handler captures this, so the object
    // must stay where it was built; the test class holds it through a pointer.
    Fixture(const std::filesystem::path& feedPath, const std::filesystem::path& dataDirectory)
        : MainWindowFixture(dataDirectory, ListedSettings()) {
        loaded = feed.m_cCurrentFeed.load(feedPath);
        dispatch.on("txtURL_Enter", [this] { entered.append(window.txtURL()->text()); });
    }

    // Starts as a failure and is overwritten by the constructor's load. The result is kept because
    // a constructor has no way to end the test; init compares it with Loaded.
    FeedLoad loaded = FeedLoad::FileNotFound;
    BrowserPane* pane = panes.browserPane;
    ItemList* list = panes.itemList;
    QStringList entered; // the address box's text at each Enter
};

// The charset line makes the browser read the accented titles as UTF-8, which the title
// comparisons depend on. Title and body go in unescaped, so callers can pass markup and scripts.
std::string Html(const char* title, const char* body) {
    return std::string("<html><head><meta charset=\"utf-8\"><title>") + title + "</title></head><body>" +
           body + "</body></html>";
}

// Runs the event loop until `condition` holds. The browser takes many small steps, each on a
// later turn of the loop: the loop runs freely between checks, where QTRY's pauses between turns
// would make every load last seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    // One time limit covers the whole wait, not each turn of the loop.
    const QDeadlineTimer deadline(kLoadWait);
    // The condition is looked at first, so one that already holds returns at once without running
    // the loop.
    while (!condition()) {
        if (deadline.hasExpired()) {
            // Many callers ignore this result and compare the awaited value right after, which
            // makes a timeout show the actual value in the failure message.
            return false;
        }
        // The timer ends this inner loop after five milliseconds; until then it handles events as
        // they come, including those that carry the browser's progress and script results.
        QEventLoop turns;
        QTimer::singleShot(kCheckInterval, &turns, &QEventLoop::quit);
        turns.exec();
        // Out here, windows that were closed and delete themselves later are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// True once `page` finished a load that succeeded, started by `action`.
bool LoadsFine(QWebEnginePage* page, const std::function<void()>& action) {
    // A load that ends with false leaves this unchanged, so the wait goes on until some load
    // succeeds, and a later false cannot undo a success.
    bool succeeded = false;
    // Connected before the action runs, so that even a load finishing early is noticed.
    const QMetaObject::Connection finished = QObject::connect(page, &QWebEnginePage::loadFinished, page,
                                                              [&succeeded](bool ok) { succeeded |= ok; });
    action();
    WaitUntil([&succeeded] { return succeeded; });
    // The lambda writes to a local variable and the connection would otherwise last as long as the
    // page, so it has to go before the function returns.
    QObject::disconnect(finished);
    return succeeded;
}

// What `script` gives in the page. The program's world runs scripts whatever the page's rights.
QVariant Evaluate(QWebEnginePage* page, const QString& script,
                  quint32 world = QWebEngineScript::ApplicationWorld) {
    // Shared with the callback, which may still arrive after the wait has timed out and this
    // function has returned. The optional tells "no answer yet" from an answer that is itself an
    // invalid QVariant, as a script without a value gives.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, world, [result](const QVariant& value) { *result = value; });
    WaitUntil([&result] { return result->has_value(); });
    // A timeout therefore looks like a script without a value: both give an invalid QVariant,
    // which callers turn into an empty string or list.
    return result->value_or(QVariant());
}

// The pictures the page shows (loaded and decoded), by address.
QStringList ShownPictures(QWebEnginePage* page) {
    // An image that was blocked or failed to decode has a natural width of 0 and is left out. The
    // src property gives the absolute address even where the page wrote a relative one, and the
    // list follows the order of the document.
    return Evaluate(page, "Array.from(document.images).filter(i => i.complete && i.naturalWidth > 0)"
                          ".map(i => i.src)")
        .toStringList();
}

// If the element is missing, the script throws, the result is an empty string and the answer is
// false.
bool StyledByStyleCss(QWebEnginePage* page) {
    // style.css draws a frame around the page's block.
    return Evaluate(page, "getComputedStyle(document.getElementById('frame')).borderTopStyle").toString() ==
           QLatin1String("solid");
}

// Searches the application's top-level widgets, since a pop-up is a window of its own. Hidden ones
// that are not deleted yet are found as well.
QList<PopUpWindow*> PopUpWindows() {
    QList<PopUpWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<PopUpWindow*>(widget)) {
            windows.append(window);
        }
    }
    return windows;
}

} // namespace

// Qt Test finds the private slots by name: initTestCase and cleanupTestCase run once, init and
// cleanup run around each row. A slot ending in _data fills the table for the slot of the same
// name without the ending, so the two must be renamed together.
class BrowserPaneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        // Registers a fixed answer. The no-store header makes the browser come back to the server
        // for each load, which the tests that look at the recorded requests rely on. The type is
        // kept as a bare pointer, so it must be a string literal.
        const auto page = [this](const std::string& path, std::string body, const char* type = "text/html") {
            m_server->handle(
                path, [body = std::move(body), type](const httplib::Request&, httplib::Response& answer) {
                    answer.set_header("Cache-Control", "no-store");
                    answer.set_content(body, type);
                });
        };
        // The ids "xml" and "XML" differ by case alone, which getElementById tells apart. The
        // pop-up link is the one that asks for a new window.
        const char* const links =
            "<a id=\"xml\" href=\"/feeds/a.xml\">xml</a> <a id=\"rss\" href=\"/feeds/b.rss\">rss</a> "
            "<a id=\"rdf\" href=\"/feeds/c.rdf\">rdf</a> <a id=\"XML\" href=\"/feeds/d.XML\">XML</a> "
            "<a id=\"htm\" href=\"/pages/e.htm\">htm</a> "
            "<a id=\"pop\" href=\"/popup.htm\" target=\"_blank\">pop</a>";
        page("/page.htm", Html("Liens", links));
        page("/script.htm", Html("calme", "<script>document.title = 'exécuté';</script>"));
        page("/second.htm", Html("Deuxième", "<p>deux</p>"));
        page("/schemes.htm",
             Html("Adresses",
                  "<a id=\"evil\" href=\"evilscheme://x/y\">e</a> <a id=\"smb\" "
                  "href=\"smb://hote/partage\">s</a> <a id=\"file\" href=\"file:///etc/passwd\">f</a> "
                  "<a id=\"ftp\" href=\"ftp://files.example/f.zip\">t</a> <a id=\"mailto\" "
                  "href=\"mailto:auteur@example.org\">m</a> <a id=\"redirect\" "
                  "href=\"/redirect-evil\">r</a> <a id=\"web\" href=\"/second.htm\">w</a>"));
        // The link to this path is an ordinary web address; the unknown scheme appears only in the
        // server's answer, after the click has been let through.
        m_server->handle("/redirect-evil", [](const httplib::Request&, httplib::Response& answer) {
            answer.set_redirect("evilscheme://redirected/");
        });
        page("/comments.htm", Html("Commentaires", "<p>Vos réactions</p>"));
        page("/popup.htm", Html("Fenêtre surgissante", "<p>pop-up</p>"));
        page("/pages/e.htm", Html("Page", "<p>page</p>"));
        // All five are served as text/xml, which the browser can display, so the rows where the
        // link is simply followed can wait for the page to take the feed's address.
        for (const char* feed :
             {"/feeds/a.xml", "/feeds/b.rss", "/feeds/c.rdf", "/feeds/d.XML", "/feeds/linked.xml"}) {
            page(feed, "<rss version=\"2.0\"><channel><title>Flux</title></channel></rss>", "text/xml");
        }
        // A real picture, because ShownPictures leaves out images that do not decode.
        page("/picture.gif", ReadFile(":/datadir/slien.gif").toStdString(), "image/gif");
        // Status 204 means there is no content: the browser ends the load and keeps the page it
        // already shows.
        m_server->handle("/nothing",
                         [](const httplib::Request&, httplib::Response& answer) { answer.status = 204; });
        // The answer is held until a test calls releaseHeld, which keeps the load under way for as
        // long as the test needs it.
        m_server->handle("/slow.htm", [this](const httplib::Request&, httplib::Response& answer) {
            m_server->holdUntilReleased();
            answer.set_content(Html("Lente", "<p>enfin</p>"), "text/html");
        });

        for (const char* scheme : kRecordedSchemes) {
            QDesktopServices::setUrlHandler(scheme, &m_shell, "open");
        }
    }

    void cleanupTestCase() {
        // The handlers refer to m_shell, a member of this object, so they are removed before it is
        // destroyed.
        for (const char* scheme : kRecordedSchemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        m_server.reset();
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        // Fills the new directory with the program's data files; later tests expect slien.gif and
        // the stylesheet to be found from there.
        QVERIFY2(tamsik::InstallDataDirectory(m_dir->path(), &error), qPrintable(error));
        // A local picture that the feed can point to through {canary}. It is a valid image on
        // purpose: if a page were able to load it, it would decode and appear in ShownPictures,
        // whereas a broken file would be absent for the wrong reason.
        m_canary = m_dir->filePath("canary.gif");
        QVERIFY(QFile::copy(":/datadir/slien.gif", m_canary));
        QByteArray feed = ReadFile(QFINDTESTDATA("fixtures/rss20_browser_pane.xml"));
        // The fixture file holds placeholders because the server's address and the temporary
        // directory are known only at run time. The canary's address is percent-encoded, so odd
        // characters in the path do not spoil the address in the feed.
        feed.replace("{server}", m_server->url("").toUtf8());
        feed.replace("{canary}", QUrl::fromLocalFile(m_canary).toEncoded());
        const QString feedPath = m_dir->filePath("feed.xml");
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(feedPath), feed.toStdString()));

        m_fixture = std::make_unique<Fixture>(tamsik::ToPath(feedPath), tamsik::ToPath(m_dir->path()));
        QCOMPARE(m_fixture->loaded, FeedLoad::Loaded);
        // Ties the item indexes above to the fixture: the last one used is 10, so an item added or
        // removed shows up here rather than as puzzling failures later.
        QCOMPARE(m_fixture->feed.m_cCurrentFeed.itemCount(), 11);
        m_fixture->window.resize(900, 700);
        m_fixture->window.show();
        // Mouse moves, clicks and visibility checks need a window that is really on display.
        QVERIFY(QTest::qWaitForWindowExposed(&m_fixture->window));
        // Cleared last, so that nothing the set-up caused counts as the work of the test.
        m_shell.opened.clear();
        m_server->clearRequests();
    }

    // The window goes first because its pages use files in the directory. Pop-ups are windows
    // apart from it, so any left by a test that stopped early are deleted here, before they can be
    // counted in the next row.
    void cleanup() {
        m_fixture.reset();
        qDeleteAll(PopUpWindows());
        m_dir.reset();
    }

    void pagesAreWrittenWholeIntoTmpHtmAndShownFromThereWithTheirStylesheet_data() {
        QTest::addColumn<int>("item"); // -1 for the channel page
        QTest::newRow("channel page") << -1;
        QTest::newRow("item page") << kEpisode;
    }

    void pagesAreWrittenWholeIntoTmpHtmAndShownFromThereWithTheirStylesheet() {
        QFETCH(int, item);
        // Both calls write the page and start its load, so the file can be read as soon as the
        // load has succeeded.
        QVERIFY(LoadsFine(page(), [&] {
            item < 0 ? m_fixture->pane->ShowChannelPage() : m_fixture->pane->ShowItemPage(item);
        }));
        // The expected text comes from the same writer functions, so this checks that the file
        // holds the whole page, not that the page's content is right.
        const std::string expected = item < 0 ? tamsik::ChannelPage(m_fixture->feed.m_cCurrentFeed)
                                              : tamsik::ItemPage(m_fixture->feed.m_cCurrentFeed, item);
        QCOMPARE(ReadFile(tmpHtm()).toStdString(), expected);
        QCOMPARE(page()->url(), QUrl::fromLocalFile(tmpHtm()));
        QVERIFY(StyledByStyleCss(page()));
        QCOMPARE(ShownPictures(page()),
                 QStringList{QUrl::fromLocalFile(m_dir->filePath("slien.gif")).toString()});
    }

    void aPageThatCannotBeWrittenIsShownFromMemoryWithoutAMessage() {
        // A directory in the way makes the write fail even for root.
        QVERIFY(QDir(m_dir->path()).mkpath("tmp.htm/inside"));
        // Answers a message box if one appears, so an unwanted one is recorded and fails the last
        // check instead of blocking the test.
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowItemPage(kEpisode); }));
        QVERIFY(QFileInfo(tmpHtm()).isDir());
        QCOMPARE(Evaluate(page(), "document.querySelector('h1').textContent").toString(),
                 QString("Épisode un"));
        // Even when shown from memory the page has the address of tmp.htm, and its stylesheet and
        // picture are found from the data directory as usual.
        QCOMPARE(page()->url(), QUrl::fromLocalFile(tmpHtm()));
        QVERIFY(StyledByStyleCss(page()));
        QCOMPARE(ShownPictures(page()),
                 QStringList{QUrl::fromLocalFile(m_dir->filePath("slien.gif")).toString()});
        QVERIFY(answerer.seen().isEmpty());
    }

    void aHostileItemRunsNothingAndShowsNoLocalFileButShowsItsRemotePicture() {
        QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowItemPage(kHostile); }));
        // Clicks each link inside the item's content. The script runs in the program's own world,
        // which works although the page's own scripts are off.
        Evaluate(page(), "for (const a of document.querySelectorAll('#content a')) a.click();");
        // The renderer answers in order: what the clicks set off has run by the second answer.
        Evaluate(page(), "document.title");
        const QString title = Evaluate(page(), "document.title").toString();
        for (const char* effect : {"script", "onerror", "lien"}) {
            QVERIFY2(title != QLatin1String(effect), effect);
            // The title is looked at twice, in the renderer just above and here as the Qt side
            // received it; neither may show one of the three effects.
            QVERIFY2(page()->title() != QLatin1String(effect), effect);
        }
        QStringList pictures = ShownPictures(page());
        // Sorted because the order of the pictures does not matter here. The exact comparison is
        // what counts: the canary would appear as a third address.
        pictures.sort();
        QStringList expected{m_server->url("/picture.gif"),
                             QUrl::fromLocalFile(m_dir->filePath("slien.gif")).toString()};
        expected.sort();
        QCOMPARE(pictures, expected);
    }

    void onlyWebPagesRunTheirScripts_data() {
        // Steps: "home" (a start page with an inline script), "web" (the same script from the
        // server), "back", and "slow": a web page that the server holds back once it is asked
        // for. After each step the page has its own title "calme", or "exécuté" when its script
        // ran; an empty title: the step is not waited for.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("local page") << QStringList{"home"} << QStringList{"calme"};
        QTest::newRow("web page after a local one")
            << QStringList{"home", "web"} << QStringList{"calme", "exécuté"};
        QTest::newRow("local page after a web one") << QStringList{"web", "home", "web", "home"}
                                                    << QStringList{"exécuté", "calme", "exécuté", "calme"};
        // Going back must take the right to run scripts away again, although this load comes from
        // the history and not from a call to the pane.
        QTest::newRow("back from a web page to a local one")
            << QStringList{"home", "web", "back"} << QStringList{"calme", "exécuté", "calme"};
        // The first web load never finishes before the second is asked for, so the rights must
        // come out right without an end of the first load to rely on.
        QTest::newRow("web page asked for from a local page while another one loads")
            << QStringList{"home", "slow", "web"} << QStringList{"calme", "", "exécuté"};
    }

    void onlyWebPagesRunTheirScripts() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        // Replaces the start page of the data directory with the very script that the server
        // offers at /script.htm, so the origin is the only difference between the two.
        QVERIFY(tamsik::WriteWholeFile(tamsik::ToPath(m_dir->filePath("home.htm")),
                                       Html("calme", "<script>document.title = 'exécuté';</script>")));
        const QHash<QString, std::function<void()>> actions{
            {"home", [this] { m_fixture->pane->ShowHomePage(); }},
            {"web", [this] { page()->load(QUrl(m_server->url("/script.htm"))); }},
            {"back", [this] { m_fixture->dispatch.dispatch("browser_precedent"); }},
            {"slow",
             [this] {
                 page()->load(QUrl(m_server->url("/slow.htm")));
                 // Returns once the server has the request, so that the load is truly under way
                 // when the next step replaces it.
                 WaitUntil([this] { return !m_server->requestsTo("/slow.htm").empty(); });
             }},
        };
        for (qsizetype step = 0; step < steps.size(); ++step) {
            const std::function<void()>& action = actions[steps[step]];
            // A held page cannot finish, so waiting for it here would use up the whole time limit.
            if (titles[step].isEmpty()) {
                action();
                continue;
            }
            QVERIFY2(LoadsFine(page(), action), qPrintable(steps[step]));
            // A script sets the title as the page is parsed, before the load is over.
            QCOMPARE(page()->title(), titles[step]);
        }
        // Lets the held answer go. The server is shared with the tests that follow and must not
        // keep a request waiting.
        m_server->releaseHeld();
    }

    void aWebAddressThatBringsNoPageLeavesTheLocalPageWithoutScripts() {
        QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowHomePage(); }));
        // The main world obeys the page's own rights: with scripts off the sum gives an invalid
        // QVariant, with scripts on it would give 2.
        QCOMPARE(Evaluate(page(), "1 + 1", QWebEngineScript::MainWorld), QVariant());
        // A spy is used instead of LoadsFine because this load brings no page; the test waits for
        // its end, whatever the outcome.
        QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
        page()->load(QUrl(m_server->url("/nothing")));
        QVERIFY(WaitUntil([&] { return !finished.isEmpty(); }));
        QCOMPARE(page()->url(), QUrl::fromLocalFile(m_dir->filePath("home.htm")));
        // Asking for a web address may have prepared the right to run scripts. As the local page
        // is still the one on display, that right must be off again.
        QCOMPARE(Evaluate(page(), "1 + 1", QWebEngineScript::MainWorld), QVariant());
    }

    void theAttachmentEntryNamesTheEnclosureAndOpensOnlyWebAddresses_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>(
            "opened"); // empty when the entry is disabled and nothing goes to the desktop
        QTest::newRow("name after the last slash, kilobytes rounded")
            << 0 << "e1.mp3 (2 Ko)"
            << "http://media.example/podcast/e1.mp3";
        // 1023 is still written in bytes, so the step to kilobytes does not come at 1000. Having
        // no slash, the address is shown whole, as the mail address and the javascript one are
        // below.
        QTest::newRow("address without slash shown whole, bytes; relative, not opened")
            << 2 << "e2.ogg (1023 o)"
            << "";
        QTest::newRow("megabytes, https") << 3 << "film.mp4 (5 Mo)"
                                          << "https://video.example/films/film.mp4";
        QTest::newRow("a local file is not handed over") << 4 << "notes.pdf (> 1 Go)"
                                                         << "";
        QTest::newRow("a file on another host is not handed over") << kHostFile << "partage.desktop (1 o)"
                                                                   << "";
        QTest::newRow("mail address is not handed over") << 5 << "mailto:auteur@example.org (0 o)"
                                                         << "";
        QTest::newRow("ftp is not handed over") << 6 << "f.zip (2 Ko)"
                                                << "";
        QTest::newRow("javascript is not handed over") << 7 << "javascript:alert(1) (12 o)"
                                                       << "";
    }

    void theAttachmentEntryNamesTheEnclosureAndOpensOnlyWebAddresses() {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        // There is no wait for the load: the button and the menu entry must be right by the time
        // the call returns.
        m_fixture->pane->ShowItemPage(item);
        QVERIFY(button("browser_attachment")->isEnabled());
        const QList<QAction*> entries = attachmentMenu()->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0]->text(), caption);
        // The entry carries the index of its item, which ties it to the item it was made for and
        // not to the row selected in the list.
        QCOMPARE(entries[0]->data().toInt(), item);
        QCOMPARE(entries[0]->isEnabled(), !opened.isEmpty());
        QVERIFY(!entries[0]->isChecked());

        // The button itself drops the menu below it, as its arrow does.
        m_fixture->dispatch.dispatch("browser_attachment");
        // The command has to return while the menu is open, since the test goes on from here and
        // needs the event loop to see it.
        QVERIFY(WaitUntil([&] { return attachmentMenu()->isVisible(); }));
        QWidget* shown = m_fixture->bars.tlbBrowser()->widgetForAction(button("browser_attachment"));
        // The point at x 0 and y equal to the button's height is its lower left corner, turned
        // into screen coordinates to match the menu's geometry.
        QCOMPARE(attachmentMenu()->geometry().topLeft(), shown->mapToGlobal(QPoint(0, shown->height())));
        // Even when triggered from the code, a disabled entry opens nothing.
        entries[0]->trigger();
        // Hidden before the last comparison, which leaves the function when it fails and would
        // otherwise leave the menu open.
        attachmentMenu()->hide();
        QCOMPARE(m_shell.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    void anItemWithoutEnclosureDisablesTheButtonAndLeavesTheEarlierEntry() {
        m_fixture->pane->ShowItemPage(kEpisode);
        // The second page changes the button alone. The entry of the first item remains in the
        // menu, where the disabled button keeps it out of reach.
        m_fixture->pane->ShowItemPage(kWithoutEnclosure);
        QVERIFY(!button("browser_attachment")->isEnabled());
        const QList<QAction*> entries = attachmentMenu()->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0]->text(), QString("e1.mp3 (2 Ko)"));
        QCOMPARE(entries[0]->data().toInt(), kEpisode);
    }

    void theCommentsButtonIsEnabledWhileTheItemOnDisplayHasCommentsAddress_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("web address") << kEpisode << true;
        QTest::newRow("none") << kWithoutEnclosure << false;
        // Having an address is enough for the button; the command itself shows web addresses only,
        // which the next test checks with this same item.
        QTest::newRow("another scheme still counts") << kFtpComments << true;
    }

    void theCommentsButtonIsEnabledWhileTheItemOnDisplayHasCommentsAddress() {
        QFETCH(int, item);
        QFETCH(bool, enabled);
        // Set to the opposite first, so the row passes only if the pane really sets the state; a
        // button that happened to be right already would prove nothing.
        button("browser_comments")->setEnabled(!enabled);
        m_fixture->pane->ShowItemPage(item);
        QCOMPARE(button("browser_comments")->isEnabled(), enabled);
    }

    void theCommentsCommandShowsTheWebCommentsOfTheCurrentItemOnly_data() {
        QTest::addColumn<QString>("current"); // the title of the selected row, empty for none
        QTest::addColumn<QString>("shown");   // the path of the page shown then, empty for no change
        QTest::newRow("web comments address") << "Épisode un"
                                              << "/comments.htm";
        QTest::newRow("comments address of another scheme") << "Nom sans barre"
                                                            << "";
        QTest::newRow("no current item") << ""
                                         << "";
    }

    void theCommentsCommandShowsTheWebCommentsOfTheCurrentItemOnly() {
        QFETCH(QString, current);
        QFETCH(QString, shown);
        // Filling the list also loads a page from tmp.htm. Waiting for it gives the rows that
        // expect no change a known address to compare with.
        QVERIFY(LoadsFine(page(), [this] { m_fixture->list->FillItemList(); }));
        QTreeWidget* list = m_fixture->window.lvwItems();
        if (!current.isEmpty()) {
            const QList<QTreeWidgetItem*> rows = list->findItems(current, Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            list->setCurrentItem(rows[0]);
            QCOMPARE(m_fixture->list->currentItemIndex(), current == "Épisode un" ? kEpisode : kFtpComments);
        } else {
            // Filling the list selects nothing, so the command is tried here without a current
            // item.
            QCOMPARE(m_fixture->list->currentItemIndex(), -1);
        }
        m_fixture->dispatch.dispatch("browser_comments");
        if (shown.isEmpty()) {
            // A load, once asked for, is the page's requested address at once.
            QCOMPARE(page()->requestedUrl(), QUrl::fromLocalFile(tmpHtm()));
            return;
        }
        QCOMPARE(page()->requestedUrl(), QUrl(m_server->url(shown.toStdString())));
        // The address above is settled as soon as the load is asked for; the title shows that the
        // page really arrived.
        WaitUntil([&] { return page()->title() == QString("Commentaires"); });
        QCOMPARE(page()->title(), QString("Commentaires"));
    }

    void followedLinksThatLookLikeFeedsAreOfferedForOpeningAsFeeds_data() {
        QTest::addColumn<QString>("how");  // "click" in a web page, "item" page link, "typed" address
        QTest::addColumn<QString>("link"); // the link's id in /page.htm
        QTest::addColumn<QString>("path"); // the address it leads to, on the server
        QTest::addColumn<int>("answer");   // the answer to the question, NoButton when none is asked
        QTest::newRow(".xml, yes: opened as a feed") << "click"
                                                     << "xml"
                                                     << "/feeds/a.xml" << int(QMessageBox::Yes);
        QTest::newRow(".rss, no: shown by the browser") << "click"
                                                        << "rss"
                                                        << "/feeds/b.rss" << int(QMessageBox::No);
        QTest::newRow(".rdf, yes") << "click"
                                   << "rdf"
                                   << "/feeds/c.rdf" << int(QMessageBox::Yes);
        QTest::newRow(".rdf, no") << "click"
                                  << "rdf"
                                  << "/feeds/c.rdf" << int(QMessageBox::No);
        // The ending is compared with its case: .XML is not taken for a feed, so no question is
        // asked.
        QTest::newRow(".XML in capitals is followed") << "click"
                                                      << "XML"
                                                      << "/feeds/d.XML" << int(QMessageBox::NoButton);
        QTest::newRow(".htm is followed") << "click"
                                          << "htm"
                                          << "/pages/e.htm" << int(QMessageBox::NoButton);
        QTest::newRow("the item page's own link to a feed") << "item"
                                                            << ""
                                                            << "/feeds/linked.xml" << int(QMessageBox::Yes);
        // The question belongs to links followed in a page. The same address loaded by the program
        // goes straight to the browser.
        QTest::newRow("a feed address the program navigates to is shown")
            << "typed"
            << ""
            << "/feeds/a.xml" << int(QMessageBox::NoButton);
    }

    void followedLinksThatLookLikeFeedsAreOfferedForOpeningAsFeeds() {
        QFETCH(QString, how);
        QFETCH(QString, link);
        QFETCH(QString, path);
        QFETCH(int, answer);
        const auto button = static_cast<QMessageBox::StandardButton>(answer);
        const QUrl address(m_server->url(path.toStdString()));
        // The page that holds the link. After a yes it must still be the one on display.
        QUrl before;
        if (how == QLatin1String("item")) {
            QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowItemPage(kFeedLink); }));
            before = QUrl::fromLocalFile(tmpHtm());
        } else {
            before = QUrl(m_server->url("/page.htm"));
            QVERIFY(LoadsFine(page(), [&] { page()->load(before); }));
        }
        // Forgets the requests made by the first page, so the record shows what the link alone
        // caused.
        m_server->clearRequests();

        // When no question is expected, the answerer still stands by with No: a box that appears
        // is closed and recorded, and the check of seen() then fails.
        MessageBoxAnswerer answerer(button == QMessageBox::NoButton ? QMessageBox::No : button);
        if (how == QLatin1String("typed")) {
            page()->load(address);
        } else if (how == QLatin1String("item")) {
            // The item page is local and its own scripts are off, so this click runs in the
            // program's world; the web page below gets its click in the main world.
            Evaluate(page(), "document.querySelector('#link a').click()");
        } else {
            Evaluate(page(), QString("document.getElementById('%1').click()").arg(link),
                     QWebEngineScript::MainWorld);
        }

        // After a yes the address goes into the address box and its Enter action runs, once. In
        // this fixture that action only records, so a request reaching the server could come only
        // from the browser, and there must be none.
        if (button == QMessageBox::Yes) {
            WaitUntil([&] { return m_fixture->entered == QStringList{address.toString()}; });
            QCOMPARE(m_fixture->entered, QStringList{address.toString()});
            QCOMPARE(m_fixture->window.txtURL()->text(), address.toString());
            QCOMPARE(page()->url(), before);
            QCOMPARE(m_server->requestsTo(path.toStdString()).size(), std::size_t{0});
        } else {
            // The page takes the address as its load starts, before the request reaches the server.
            WaitUntil([&] {
                // Both are needed: the address alone can change before the server has been asked.
                return page()->url() == address && !m_server->requestsTo(path.toStdString()).empty();
            });
            QCOMPARE(page()->url(), address);
            QVERIFY(m_fixture->entered.isEmpty());
            QVERIFY(!m_server->requestsTo(path.toStdString()).empty());
        }
        if (button == QMessageBox::NoButton) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen()[0].title, QString("Information"));
            QCOMPARE(answerer.seen()[0].text, QString::fromUtf8(kFeedQuestion));
            QCOMPARE(answerer.seen()[0].icon, QMessageBox::Information);
        }
    }

    void linksOfAPageLeadOnlyToWebPagesAndHandOnlyAClickedMailAddressToTheDesktop_data() {
        QTest::addColumn<QString>("link");   // its id in /schemes.htm
        QTest::addColumn<QString>("handed"); // what reaches the desktop, empty for nothing
        QTest::newRow("unknown scheme") << "evil"
                                        << "";
        QTest::newRow("network share") << "smb"
                                       << "";
        QTest::newRow("local file") << "file"
                                    << "";
        QTest::newRow("ftp") << "ftp"
                             << "";
        QTest::newRow("a redirect to an unknown scheme") << "redirect"
                                                         << "";
        QTest::newRow("mail address") << "mailto"
                                      << "mailto:auteur@example.org";
    }

    void linksOfAPageLeadOnlyToWebPagesAndHandOnlyAClickedMailAddressToTheDesktop() {
        QFETCH(QString, link);
        QFETCH(QString, handed);
        const QUrl schemes(m_server->url("/schemes.htm"));
        QVERIFY(LoadsFine(page(), [&] { page()->load(schemes); }));
        // Loading the page of links is not part of the check, so whatever it recorded is dropped.
        m_shell.opened.clear();
        // A person's click: the browser hands a scheme it does not know to the desktop only then.
        ClickLink(link);
        if (link == QLatin1String("redirect")) {
            // The next click would replace a navigation still on its way, so the test first makes
            // sure the server has been asked for the redirect.
            QVERIFY(WaitUntil([&] { return !m_server->requestsTo("/redirect-evil").empty(); }));
        }
        // Only the mail address has something to wait for. For the others the absence is judged
        // after the second load below.
        if (!handed.isEmpty()) {
            QVERIFY(WaitUntil([&] { return !m_shell.opened.isEmpty(); }));
        }
        // The page stays: the next link it follows goes from there, and by then the desktop has
        // had whatever the first click gave it.
        QCOMPARE(page()->url(), schemes);
        QVERIFY(LoadsFine(page(), [&] { ClickLink("web"); }));
        QCOMPARE(page()->url(), QUrl(m_server->url("/second.htm")));
        // The whole list is compared, so an address handed over twice fails as well.
        QCOMPARE(m_shell.opened, handed.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(handed)});
    }

    void popUpsOpenInTheirOwnWindowOnlyWhenAllowed_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("allowed");
        // One pop-up comes from a link with target _blank, the other from a script asking for a
        // sized window; both must raise the same question.
        const QString link = "document.getElementById('pop').click()";
        const QString open = "window.open('/popup.htm', 'surgissante', 'width=300,height=200')";
        QTest::newRow("link to a new window, refused") << link << false;
        QTest::newRow("link to a new window, allowed") << link << true;
        QTest::newRow("script opening a window, refused") << open << false;
        QTest::newRow("script opening a window, allowed") << open << true;
    }

    void popUpsOpenInTheirOwnWindowOnlyWhenAllowed() {
        QFETCH(QString, script);
        QFETCH(bool, allowed);
        QVERIFY(LoadsFine(page(), [this] { page()->load(QUrl(m_server->url("/page.htm"))); }));
        MessageBoxAnswerer answerer(allowed ? QMessageBox::Yes : QMessageBox::No);
        Evaluate(page(), script, QWebEngineScript::MainWorld);
        // The question may come after the script has already given its result, hence the wait.
        WaitUntil([&] { return answerer.seen().size() == 1; });
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Information"));
        QCOMPARE(answerer.seen()[0].text, QString::fromUtf8(kPopUpQuestion));
        QCOMPARE(answerer.seen()[0].icon, QMessageBox::Information);
        if (!allowed) {
            // The page held for it is gone without having loaded anything.
            QVERIFY(WaitUntil([&] { return page()->findChildren<QWebEnginePage*>().isEmpty(); }));
            QVERIFY(PopUpWindows().isEmpty());
            QCOMPARE(m_server->requestsTo("/popup.htm").size(), std::size_t{0});
            QCOMPARE(page()->url(), QUrl(m_server->url("/page.htm")));
            return;
        }
        QCOMPARE(PopUpWindows().size(), 1);
        // A QPointer turns null when its window is deleted, which lets the last check see the
        // deletion without touching a dead object.
        QPointer<PopUpWindow> window = PopUpWindows()[0];
        QVERIFY(window->isVisible());
        WaitUntil([&] { return window->windowTitle() == QString("Fenêtre surgissante"); });
        QCOMPARE(window->windowTitle(), QString("Fenêtre surgissante"));
        QCOMPARE(window->view()->url(), QUrl(m_server->url("/popup.htm")));
        QCOMPARE(page()->url(), QUrl(m_server->url("/page.htm")));
        // Closing must also delete the window. That happens through a deferred deletion, which
        // WaitUntil carries out between two turns of its loop.
        window->close();
        QVERIFY(WaitUntil([&] { return window.isNull(); }));
    }

    void backAndForwardButtonsFollowTheBrowserHistory() {
        QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowHomePage(); }));
        // The buttons may follow the history a little after the load ends, so one is waited for
        // and the other is then read directly.
        QVERIFY(WaitUntil([&] { return !button("browser_precedent")->isEnabled(); }));
        QVERIFY(!button("browser_suivant")->isEnabled());

        // The history is now home, then second: back becomes possible. Going back turns the two
        // buttons round, and going forward restores them.
        QVERIFY(LoadsFine(page(), [this] { page()->load(QUrl(m_server->url("/second.htm"))); }));
        QVERIFY(WaitUntil([&] { return button("browser_precedent")->isEnabled(); }));
        QVERIFY(!button("browser_suivant")->isEnabled());

        QVERIFY(LoadsFine(page(), [this] { m_fixture->dispatch.dispatch("browser_precedent"); }));
        QCOMPARE(page()->url(), QUrl::fromLocalFile(m_dir->filePath("home.htm")));
        QVERIFY(WaitUntil([&] { return !button("browser_precedent")->isEnabled(); }));
        QVERIFY(button("browser_suivant")->isEnabled());

        QVERIFY(LoadsFine(page(), [this] { m_fixture->dispatch.dispatch("browser_suivant"); }));
        QCOMPARE(page()->url(), QUrl(m_server->url("/second.htm")));
        QVERIFY(WaitUntil([&] { return button("browser_precedent")->isEnabled(); }));
        QVERIFY(!button("browser_suivant")->isEnabled());

        // With the record emptied, a request for /second.htm can come only from the reload
        // command.
        m_server->clearRequests();
        QVERIFY(LoadsFine(page(), [this] { m_fixture->dispatch.dispatch("browser_actualiser"); }));
        QVERIFY(!m_server->requestsTo("/second.htm").empty());
    }

    void theStopButtonAndTheProgressBarLastAsLongAsALoad() {
        QProgressBar* progress = m_fixture->window.prbChargement();
        QVERIFY(LoadsFine(page(), [this] { m_fixture->pane->ShowHomePage(); }));
        QVERIFY(!button("browser_arreter")->isEnabled());
        QVERIFY(!progress->isVisible());

        // Set up before the load starts, so that no report is missed and the last one can be
        // compared with the bar's value.
        QSignalSpy reported(page(), &QWebEnginePage::loadProgress);
        page()->load(QUrl(m_server->url("/slow.htm")));
        QVERIFY(WaitUntil([&] { return button("browser_arreter")->isEnabled(); }));
        QVERIFY(WaitUntil([&] { return progress->isVisible(); }));
        QCOMPARE(progress->maximum(), 100);
        QCOMPARE(progress->value(), reported.last().at(0).toInt());
        QSignalSpy finished(page(), &QWebEnginePage::loadFinished);
        m_fixture->dispatch.dispatch("browser_arreter");
        // Read without any wait: the button must go off within the command itself, before the page
        // reports the end of the load.
        QVERIFY(!button("browser_arreter")->isEnabled());
        QVERIFY(WaitUntil([&] { return !finished.isEmpty(); }));
        QVERIFY(!progress->isVisible());
        m_server->releaseHeld();

        // A load after a stopped one must succeed and leave the button and the bar at rest again.
        QVERIFY(LoadsFine(page(), [this] { page()->load(QUrl(m_server->url("/second.htm"))); }));
        QVERIFY(!button("browser_arreter")->isEnabled());
        QVERIFY(!progress->isVisible());
    }

    void hoveringALinkShowsItsAddressInTheStatusBar() {
        // What another pane said stays until a link is hovered.
        m_fixture->window.statusLine().setText(QStringLiteral("Synchronisation terminée : 3 abonnements"));
        // The browser sends an empty address when no link is under the mouse. With no link hovered
        // before it, that must not wipe out another pane's message.
        emit page()->linkHovered(QString());
        QCOMPARE(m_fixture->window.statePanel()->text(),
                 QStringLiteral("Synchronisation terminée : 3 abonnements"));
        QVERIFY(LoadsFine(page(), [this] { page()->load(QUrl(m_server->url("/page.htm"))); }));
        // Asks the page for the middle of the link, in coordinates of its visible area, which
        // serve as widget coordinates for the mouse.
        const QVariantList box = Evaluate(page(), "(() => { const r = document.getElementById('htm')"
                                                  ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                                  "r.y + r.height / 2]; })()")
                                     .toList();
        QCOMPARE(box.size(), 2);
        // The view passes its input on to an inner widget, its focus proxy, so the mouse events
        // must be sent there.
        QWidget* surface = m_fixture->window.WebBrowser1()->focusProxy();
        QVERIFY(surface != nullptr);
        const QPoint onLink(box[0].toInt(), box[1].toInt());
        QTest::mouseMove(surface, onLink);
        const QString address = m_server->url("/pages/e.htm");
        WaitUntil([&] { return m_fixture->window.statePanel()->text() == address; });
        QCOMPARE(m_fixture->window.statePanel()->text(), address);
        // 300 pixels lower there is no link. This time the text is cleared, since it was a link's
        // address.
        QTest::mouseMove(surface, onLink + QPoint(0, 300));
        WaitUntil([&] { return m_fixture->window.statePanel()->text().isEmpty(); });
        QCOMPARE(m_fixture->window.statePanel()->text(), QString());
    }

    void openInTheSystemBrowserHandsOverOnlyPagesAndFiles_data() {
        QTest::addColumn<QString>("shown");  // "own" generated page, "web" page, "text" without address
        QTest::addColumn<QString>("opened"); // "tmp.htm", a path on the server, empty for nothing
        QTest::newRow("the generated page as the local tmp.htm") << "own"
                                                                 << "tmp.htm";
        QTest::newRow("a web page by its address") << "web"
                                                   << "/page.htm";
        QTest::newRow("a page without address: nothing") << "text"
                                                         << "";
    }

    void openInTheSystemBrowserHandsOverOnlyPagesAndFiles() {
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        const QHash<QString, std::function<void()>> shows{
            {"own", [this] { m_fixture->pane->ShowChannelPage(); }},
            {"web", [this] { page()->load(QUrl(m_server->url("/page.htm"))); }},
            {"text", [this] { page()->setHtml("<p>sans adresse</p>"); }},
        };
        QVERIFY(LoadsFine(page(), shows[shown]));
        m_fixture->dispatch.dispatch("browser_ouvrir");
        QList<QUrl> expected;
        if (opened == QLatin1String("tmp.htm")) {
            expected.append(QUrl::fromLocalFile(tmpHtm()));
        } else if (!opened.isEmpty()) {
            expected.append(QUrl(m_server->url(opened.toStdString())));
        }
        // Compared right after the command: Qt calls the recorder during the call, so there is
        // nothing to wait for.
        QCOMPARE(m_shell.opened, expected);
    }

private:
    // Looked up anew on each call, because the window is built again for each row.
    QWebEnginePage* page() const { return m_fixture->window.WebBrowser1()->page(); }
    // Clicks the middle of the element `id` of the page with the mouse.
    void ClickLink(const QString& id) {
        const QVariantList middle =
            Evaluate(page(),
                     QString("(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                             " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                         .arg(id))
                .toList();
        // When this fails it leaves ClickLink alone; the calling test carries on without a click
        // and ends as failed.
        QCOMPARE(middle.size(), 2);
        // A real mouse event rather than a script's click(), so the browser counts it as the act
        // of a person.
        QTest::mouseClick(m_fixture->window.WebBrowser1()->focusProxy(), Qt::LeftButton, {},
                          QPoint(middle[0].toInt(), middle[1].toInt()));
    }
    QAction* button(const char* key) const { return m_fixture->bars.action(key); }
    QMenu* attachmentMenu() const { return m_fixture->bars.menu("mnuAttachment"); }
    QString tmpHtm() const { return m_dir->filePath("tmp.htm"); }

    std::unique_ptr<LoopbackHttpServer> m_server;
    ShellRecorder m_shell;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_canary;
    // Declared after the directory and so destroyed before it, the same order that cleanup
    // follows.
    std::unique_ptr<Fixture> m_fixture;
};

// Creates the application object that widgets need and runs the class. The moc file is included
// below because the classes with Q_OBJECT are defined in a source file and not in a header.
QTEST_MAIN(BrowserPaneTest)
#include "BrowserPaneTest.moc"
