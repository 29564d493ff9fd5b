/*
 * Drives the search dialog from the menu command to the result the main window shows, using real
 * mouse and key events. A test registers the one answer the server may give, prepares an answerer
 * with the steps to run inside the modal dialog, and then dispatches the command. Those steps
 * record how the dialog opened, make the choices of a data row and send the search, and the test
 * follows the result into the address box, the item list or the browser pane. The server lives
 * through the whole run, while the data directory, the message box answerer and the main window
 * are rebuilt for each test row. Answers and answerers have to be in place before the dispatch,
 * because the dialog is worked while that call is running.
 */
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "exchange/ui/SearchCommands.h"
#include "exchange/ui/frmRechercher.h"
#include "reading/ui/BrowserPane.h"
#include "reading/ui/ItemList.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "subscriptions/ui/FeedOpener.h"
#include "support/core/InstallationSettings.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/FilePaths.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MainWindowFixture.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/UpDownButtons.h"

using tamsik::BrowserPane;
using tamsik::CommandBars;
using tamsik::CommandDispatch;
using tamsik::FeedOnDisplay;
using tamsik::FeedOpener;
using tamsik::frmPrinc;
using tamsik::frmRechercher;
using tamsik::InstallationSettings;
using tamsik::ItemList;
using tamsik::SearchCommands;
using tamsik::Settings;
using tamsik::ToPath;
using tamsik::test::DialogAnswerer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MainWindowFixture;
using tamsik::test::MessageBoxAnswerer;

namespace {

// Downloads and page loads run on other threads and processes; this only bounds a broken run.
constexpr int kLoadWait = 20'000;
// Has to match the titles in search_results.xml, in the order the item list shows them.
const QStringList kResultTitles{QStringLiteral("Premier résultat"), QStringLiteral("Second résultat")};

// What the user does in the dialog before the search goes out.
using Choose = std::function<void(frmRechercher&)>;

// Gives an empty array when the fixture is not found or cannot be opened; initTestCase turns that
// into a failure before the first search runs.
QByteArray ReadFixture(const char* name) {
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives all five hosts the same value, so a single server can stand for them. A test that has to
// tell hosts apart overwrites single fields afterwards.
InstallationSettings HostsAt(const std::string& host) {
    InstallationSettings hosts;
    hosts.feedsterHost = host;
    hosts.dayPopHost = host;
    hosts.webDirectory1Host = host;
    hosts.webDirectory2Host = host;
    hosts.webDirectory3Host = host;
    return hosts;
}

Settings ListedSettings() {
    Settings settings;
    settings.columnWidth = Settings::defaultColumnWidth;
    return settings;
}

// The main window put together as the program does, its item list showing every column, with
// the search hosts given.
struct Window : MainWindowFixture {
    Window(const std::filesystem::path& dataDirectory, const InstallationSettings& hosts)
        : MainWindowFixture(dataDirectory, ListedSettings(), hosts) {}

    // Taken from the base's panes, which exist by now because a base is constructed before the
    // members. They are plain copies: clearing one here leaves the base's own member as it was.
    ItemList* list = panes.itemList;
    FeedOpener* opener = panes.feedOpener;
    SearchCommands* search = panes.searchCommands;
};

// How the dialog stood when it came up.
struct Opening {
    // Tabs are recorded from 1, as currentIndex() + 1, so a value still at -1 means that the step
    // inside the dialog never ran.
    int tab = -1;
    QStringList visiblePanels;
    bool modal = false;
    QWidget* owner = nullptr;
};

// isVisible() is true only when the panel's ancestors are shown too, so this gives an empty list
// for a dialog that has not been shown. The names come in tab order.
QStringList VisiblePanels(const frmRechercher& dialog) {
    QStringList visible;
    for (QWidget* panel : {dialog.picFeedster(), dialog.picDayPop(), dialog.picWeb()}) {
        if (panel->isVisible()) {
            visible << panel->objectName();
        }
    }
    return visible;
}

// Records how the dialog opened, lets the user choose, then clicks "&Rechercher".
DialogAnswerer<frmRechercher>::Step SearchWith(const Choose& choose, Opening* opening) {
    // The choice is copied into the step, but the record is held by pointer, so the caller's
    // Opening has to outlive the answerer that runs the step.
    return [choose, opening](frmRechercher& dialog) {
        opening->tab = dialog.tstrPrinc()->currentIndex() + 1;
        opening->visiblePanels = VisiblePanels(dialog);
        opening->modal = dialog.isModal();
        opening->owner = dialog.parentWidget();
        choose(dialog);
        // A choice may already have sent the search itself, as the row that presses Enter does.
        // The dialog is then hidden and the button must not be clicked a second time.
        if (dialog.isVisible()) {
            QTest::mouseClick(dialog.cmdRechercher(), Qt::LeftButton);
        }
    };
}

// The panel counts from 0, unlike the tab numbers in the data tables, which count from 1. The text
// is captured by value because the returned function runs only once the dialog is open.
Choose Type(int panel, const QString& text) {
    return [panel, text](frmRechercher& dialog) { QTest::keyClicks(dialog.txtRecherche(panel), text); };
}

// Runs the two in the order given. Calls nest for longer chains: Then(Then(a, b), Then(c, d)) runs
// a, b, c, d.
Choose Then(const Choose& first, const Choose& second) {
    return [first, second](frmRechercher& dialog) {
        first(dialog);
        second(dialog);
    };
}

// Takes a function that finds the control instead of the control itself, because the data rows are
// built before their dialog exists.
Choose Click(const std::function<QWidget*(frmRechercher&)>& control) {
    return [control](frmRechercher& dialog) { QTest::mouseClick(control(dialog), Qt::LeftButton); };
}

// The test's own host in the form tamsik.conf gives hosts: no scheme, a port.
std::string HostOf(const LoopbackHttpServer& server) {
    return server.address() + ":" + std::to_string(server.port());
}

} // namespace

// Lets a Choose travel in a test data column, which addColumn and QFETCH need. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(Choose)

// The search dialog against a real HTTP server on 127.0.0.1 that stands for all five directories:
// the dialog's controls as it opens, the menu commands that open it, the feeds the two engines
// answer with and the pages of the three web directories, in a fresh data directory.
class SearchDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Whatever the environment says, these requests stay on the loopback interface.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Made once for the run; init() only clears the requests it has recorded. A failed check
        // in this function keeps all the test functions from running, so a missing fixture shows
        // here and not as a load that times out.
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        QVERIFY(!ReadFixture("search_results.xml").isEmpty());
        QVERIFY(!ReadFixture("search_results.html").isEmpty());
    }

    // Runs before each test function and again for each data row. The order matters: the window
    // needs the directory's path, and the message box answerer is in place before the window is
    // built, so a box raised during construction also meets it.
    void init() {
        m_dataDirectory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataDirectory->isValid());
        m_server->clearRequests();
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<Window>(ToPath(m_dataDirectory->path()), HostsAt(HostOf(*m_server)));
        m_window->window.resize(800, 600);
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
    }

    // The window goes first, while its data directory still exists and boxes can still be
    // answered. Destroying the QTemporaryDir removes the directory from disk.
    void cleanup() {
        m_window.reset();
        m_boxes.reset();
        m_dataDirectory.reset();
    }

    // --- The dialog as it opens --------------------------------------------------------------------

    void theDialogOpensWithItsThreeTabsTheirControlsAndTheirInitialValues() {
        // Three different hosts, so that the tips compared further down show which directory asks
        // which host; with one host for all, swapped directories would still pass.
        InstallationSettings hosts = HostsAt("annuaire.test");
        hosts.webDirectory2Host = "deux.test";
        hosts.webDirectory3Host = "trois.test:8080";
        // This dialog is never shown, so the checks below rely on ancestry, properties and text,
        // not on visibility.
        frmRechercher dialog(hosts, &m_window->window);
        QCOMPARE(dialog.objectName(), QStringLiteral("frmRechercher"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rechercher"));

        QTabWidget* tabs = dialog.findChild<QTabWidget*>("tstrPrinc");
        QCOMPARE(tabs, dialog.tstrPrinc());
        QCOMPARE(tabs->count(), 3);
        const QStringList captions{"Feedster", "DayPop", "Via le web"};
        // A tab's key is separate from its caption: the second tab is captioned DayPop but carries
        // the key "syndic8".
        const QStringList keys{"feedster", "syndic8", "web"};
        const QStringList panels{"picFeedster", "picDayPop", "picWeb"};
        for (int tab = 0; tab < 3; ++tab) {
            QCOMPARE(tabs->tabText(tab), captions[tab]);
            QCOMPARE(tabs->tabBar()->tabData(tab).toString(), keys[tab]);
            QCOMPARE(tabs->widget(tab)->objectName(), panels[tab]);
        }
        QCOMPARE(tabs->currentIndex(), 0);

        // The three search boxes share one object name and are told apart by their "index"
        // property, which has to equal the number of the tab they stand on.
        for (int panel = 0; panel < 3; ++panel) {
            QLineEdit* search = dialog.txtRecherche(panel);
            QCOMPARE(search->objectName(), QStringLiteral("txtRecherche"));
            QCOMPARE(search->property("index").toInt(), panel);
            QVERIFY(tabs->widget(panel)->isAncestorOf(search));
            QVERIFY(search->text().isEmpty());
            QCOMPARE(CaptionOf(search), QStringLiteral("Rechercher :"));
        }
        // Only the first two panels are asked for a result count. The 15 expected here is also the
        // limit=15 and c=15 in the addresses of searches sent without changing it.
        for (int panel = 0; panel < 2; ++panel) {
            QLineEdit* count = dialog.txtNbResult(panel);
            QCOMPARE(count->objectName(), QStringLiteral("txtNbResult"));
            QCOMPARE(count->property("index").toInt(), panel);
            QVERIFY(tabs->widget(panel)->isAncestorOf(count));
            QCOMPARE(count->text(), QStringLiteral("15"));
            QCOMPARE(CaptionOf(count), QStringLiteral("Nombre de résultats à afficher :"));
        }

        CheckChoice(dialog.optTri(0), dialog.optTri(1), "optTri", "Date", "Pertinence", "Trier par :");
        CheckChoice(dialog.optCategory(0), dialog.optCategory(1), "optCategory", "Partourt",
                    "Sur les blogs seulement", "Rechercher :");
        CheckChoice(dialog.optTriDayPop(0), dialog.optTriDayPop(1), "optTriDayPop", "Date", "Pertinence",
                    "Trier par :");
        CheckChoice(dialog.optSearchText(0), dialog.optSearchText(1), "optSearchText", "le texte complet",
                    "les titres seulement", "Rechercher :");
        QVERIFY(dialog.picFeedster()->isAncestorOf(dialog.optTri(0)));
        QVERIFY(dialog.picFeedster()->isAncestorOf(dialog.optCategory(0)));
        QVERIFY(dialog.picDayPop()->isAncestorOf(dialog.optTriDayPop(0)));
        QVERIFY(dialog.picDayPop()->isAncestorOf(dialog.optSearchText(0)));

        CheckList(dialog.cboWhere(), "cboWhere",
                  "Rechercher dans :", {"Flux RSS et blogs", "Flux RSS", "Blogs"});
        CheckList(dialog.cboLangue(), "cboLangue", "Langue :",
                  {"Toutes les langues", "English", "Français", "Deutsch", "Nederlands", "Svenska", "Español",
                   "Suomi", "Norsk", "Português", "Italiano"});
        QVERIFY(dialog.picDayPop()->isAncestorOf(dialog.cboWhere()));

        for (int directory = 0; directory < 3; ++directory) {
            QRadioButton* option = dialog.optWebSearch(directory);
            QCOMPARE(option->objectName(), QStringLiteral("optWebSearch"));
            QCOMPARE(option->property("index").toInt(), directory);
            QVERIFY(dialog.picWeb()->isAncestorOf(option));
            QCOMPARE(option->isChecked(), directory == 0);
            QVERIFY(!option->icon().isNull());
            // Each directory's picture and tip name the host it asks.
            QCOMPARE(option->toolTip(),
                     QStringList({"annuaire.test", "deux.test", "trois.test:8080"})[directory]);
        }
        // Done after the loop, since it changes the checked state the loop compares. Choosing the
        // third directory has to release the first.
        dialog.optWebSearch(2)->click();
        QVERIFY(!dialog.optWebSearch(0)->isChecked());

        QCOMPARE(dialog.cmdRechercher()->objectName(), QStringLiteral("cmdRechercher"));
        QCOMPARE(dialog.cmdRechercher()->text(), QStringLiteral("&Rechercher"));
        QVERIFY(dialog.cmdRechercher()->isDefault());
        QCOMPARE(dialog.cmdAnnuler()->objectName(), QStringLiteral("cmdAnnuler"));
        QCOMPARE(dialog.cmdAnnuler()->text(), QStringLiteral("&Annuler"));
        // Choosing options makes no request; it stays empty because neither button has been
        // pressed.
        QVERIFY(!dialog.request().has_value());
    }

    // Each step starts from the value the one before left. From 15, one step up gives 20; ten
    // steps down would go below zero and stop at 0. A typed 250 is kept although it is beyond the
    // arrows' range, and a step up leaves it alone, but a step down brings it to the upper end,
    // 100, and not to 245.
    void theResultCountArrowsStepWithinTheirRangeAndATypedCountStays() {
        frmRechercher dialog(HostsAt("annuaire.test"));
        for (int panel = 0; panel < 2; ++panel) {
            tamsik::UpDownButtons* arrows = dialog.udNbResult(panel);
            QCOMPARE(arrows->objectName(), QStringLiteral("udNbResult"));
            arrows->stepBy(1);
            QCOMPARE(dialog.txtNbResult(panel)->text(), QStringLiteral("20"));
            arrows->stepBy(-10);
            QCOMPARE(dialog.txtNbResult(panel)->text(), QStringLiteral("0"));
            dialog.txtNbResult(panel)->setText(QStringLiteral("250"));
            arrows->stepBy(1);
            QCOMPARE(dialog.txtNbResult(panel)->text(), QStringLiteral("250"));
            arrows->stepBy(-1);
            QCOMPARE(dialog.txtNbResult(panel)->text(), QStringLiteral("100"));
        }
    }

    // "first" is the panel shown beforehand, always a different one from the target when the index
    // is valid. The two rows outside 1 to 3 start from panels 2 and 3, so falling back to the
    // first tab would be noticed.
    void changePicsShowsThePanelOfItsTabAlone_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1 shows Feedster") << 3 << 1 << "picFeedster";
        QTest::newRow("2 shows DayPop") << 1 << 2 << "picDayPop";
        QTest::newRow("3 shows the web directories") << 1 << 3 << "picWeb";
        QTest::newRow("0 leaves the panel shown") << 2 << 0 << "picDayPop";
        QTest::newRow("4 leaves the panel shown") << 3 << 4 << "picWeb";
    }

    void changePicsShowsThePanelOfItsTabAlone() {
        QFETCH(int, first);
        QFETCH(int, index);
        QFETCH(QString, shown);
        frmRechercher dialog(HostsAt("annuaire.test"), &m_window->window);
        // Called once before the dialog is shown and once after, so both cases are covered. The
        // wait for exposure comes first because VisiblePanels sees nothing in a hidden dialog.
        dialog.changePics(first);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.changePics(index);
        QCOMPARE(VisiblePanels(dialog), QStringList{shown});
        QCOMPARE(dialog.tstrPrinc()->currentWidget()->objectName(), shown);
    }

    // --- The menu commands ---------------------------------------------------------------------

    void eachMenuCommandOpensTheDialogOnItsTabAndAnnulerSearchesNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("panel");
        QTest::newRow("Avec Feedster") << "mnuRechercherFeedster" << 1 << "picFeedster";
        QTest::newRow("Avec DayPop") << "mnuRechercherDayPop" << 2 << "picDayPop";
        QTest::newRow("Via le web") << "mnuRechercherWeb" << 3 << "picWeb";
    }

    void eachMenuCommandOpensTheDialogOnItsTabAndAnnulerSearchesNothing() {
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(QString, panel);
        // A marker: the address has to be unchanged after the dialog is cancelled.
        txtURL()->setText(QStringLiteral("http://avant.test/feed.xml"));
        Opening opening;
        DialogAnswerer<frmRechercher> answerer({[&opening](frmRechercher& dialog) {
            opening.tab = dialog.tstrPrinc()->currentIndex() + 1;
            opening.visiblePanels = VisiblePanels(dialog);
            opening.modal = dialog.isModal();
            opening.owner = dialog.parentWidget();
            // Something is typed first, so that cancelling has a search to discard. The current
            // index counts from 0 and so is also the number of the panel's search box.
            QTest::keyClicks(dialog.txtRecherche(dialog.tstrPrinc()->currentIndex()), QStringLiteral("rss"));
            QTest::mouseClick(dialog.cmdAnnuler(), Qt::LeftButton);
        }});

        // The checks that follow read the recorded values without waiting, so they count on the
        // dispatch returning only after the dialog has closed.
        QVERIFY(m_window->dispatch.dispatch(key));

        QCOMPARE(answerer.openings(), 1);
        QCOMPARE(opening.tab, tab);
        QCOMPARE(opening.visiblePanels, QStringList{panel});
        QVERIFY(opening.modal);
        QCOMPARE(opening.owner, &m_window->window);
        // The dialog was owned by the main window, so one that was merely hidden would still be
        // found here; it has to be destroyed.
        QVERIFY(m_window->window.findChildren<frmRechercher*>().isEmpty());
        QCOMPARE(txtURL()->text(), QStringLiteral("http://avant.test/feed.xml"));
        QVERIFY(!m_window->opener->dwlFeed()->isBusy());
        QVERIFY(m_boxes->seen().isEmpty());
        QVERIFY(m_server->requests().empty());
    }

    void theCommandsAreGoneWithTheirObject() {
        // Deleting the object has to withdraw its three commands, after which dispatch answers
        // false for their keys. A handler left behind would run on a destroyed object.
        delete m_window->search;
        m_window->search = nullptr;
        for (const char* key : {"mnuRechercherFeedster", "mnuRechercherDayPop", "mnuRechercherWeb"}) {
            QVERIFY2(!m_window->dispatch.dispatch(QLatin1String(key)), key);
        }
    }

    // --- Searches --------------------------------------------------------------------------------

    void aFeedsterOrDayPopSearchOpensTheResultsAsAFeed_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Choose>("choose");
        QTest::addColumn<QString>("shownAddress"); // after the host, as the address box shows it
        QTest::addColumn<QString>("sent");         // path and query as the server received them
        // With nothing changed, the Feedster address sorts by date, holds no category and asks for
        // 15 results.
        QTest::newRow("Feedster as it opens, blanks as plus signs")
            << "mnuRechercherFeedster" << 1 << Type(0, "flux rss")
            << "/search.php?hl=en&ie=UTF-8&q=flux+rss&sort=date&content=full&type=rss&limit=15"
            << "/search.php?hl=en&ie=UTF-8&q=flux+rss&sort=date&content=full&type=rss&limit=15";
        // Runs as four steps: type, choose relevance, choose blogs, click the up arrow. The arrow
        // moves the count from 15 to 20, which gives limit=20.
        const Choose relevantBlogs =
            Then(Then(Type(0, "C++ & co"), Click([](frmRechercher& d) { return d.optTri(1); })),
                 Then(Click([](frmRechercher& d) { return d.optCategory(1); }),
                      Click([](frmRechercher& d) { return d.udNbResult(0)->upButton(); })));
        // A plus sign in the text becomes %2B and an ampersand %26, while a blank becomes a bare
        // plus: "C++ & co" goes out as C%2B%2B+%26+co. Unescaped, the ampersand would end the q
        // value early.
        QTest::newRow("Feedster by relevance on blogs, one step up, text that holds & and +")
            << "mnuRechercherFeedster" << 1 << relevantBlogs
            << "/search.php?hl=en&ie=UTF-8&q=C%2B%2B+%26+co&sort=relevance&category=blog&content=full"
               "&type=rss&limit=20"
            << "/search.php?hl=en&ie=UTF-8&q=C%2B%2B+%26+co&sort=relevance&category=blog&content=full"
               "&type=rss&limit=20";
        QTest::newRow("DayPop as it opens") << "mnuRechercherDayPop" << 2 << Type(1, "podcast")
                                            << "/search?q=podcast&sort=date&t=a&o=rss&c=15"
                                            << "/search?q=podcast&sort=date&t=a&o=rss&c=15";
        const Choose frenchTitles = [](frmRechercher& dialog) {
            // Typed through the input method: key events carry no letters beyond ASCII.
            dialog.txtRecherche(1)->insert(QStringLiteral("été 2004"));
            QTest::mouseClick(dialog.optTriDayPop(1), Qt::LeftButton);
            QTest::mouseClick(dialog.optSearchText(1), Qt::LeftButton);
            dialog.cboWhere()->setCurrentText(QStringLiteral("Flux RSS"));
            dialog.cboLangue()->setCurrentText(QStringLiteral("Français"));
            dialog.txtNbResult(1)->setText(QStringLiteral("30"));
            // Enter in the search box presses the default button.
            QTest::keyClick(dialog.txtRecherche(1), Qt::Key_Return);
        };
        // The two addresses differ only in the accents: the box shows "été", and the server
        // receives each é as its two UTF-8 bytes, %C3%A9. Against the row above, sort=date is
        // gone, ts=true and ln=fr are added, t=a has become t=n and the count is 30.
        QTest::newRow("DayPop titles of French feeds by relevance, sent with Enter")
            << "mnuRechercherDayPop" << 2 << frenchTitles << "/search?q=été+2004&ts=true&t=n&ln=fr&o=rss&c=30"
            << "/search?q=%C3%A9t%C3%A9+2004&ts=true&t=n&ln=fr&o=rss&c=30";
    }

    void aFeedsterOrDayPopSearchOpensTheResultsAsAFeed() {
        QFETCH(QString, key);
        QFETCH(int, tab);
        QFETCH(Choose, choose);
        QFETCH(QString, shownAddress);
        QFETCH(QString, sent);
        // The server is given only the part before the question mark, such as "/search.php"; the
        // query is compared inside the handler.
        const std::string path = sent.section(QLatin1Char('?'), 0, 0).toStdString();
        AnswerOnly(path, sent.toStdString(), ReadFixture("search_results.xml").toStdString(),
                   "application/rss+xml");
        // A login left over from an earlier feed, planted so that the checks at the end can show
        // it was neither sent nor kept.
        m_window->feed.strUsername = "ancien";
        m_window->feed.strPassword = "ancien mot";
        // Connected before the dispatch, so that a completion cannot slip by unrecorded.
        QSignalSpy completions(m_window->opener->dwlFeed(), &tamsik::Downloader::downloadComplete);
        Opening opening;
        DialogAnswerer<frmRechercher> answerer({SearchWith(choose, &opening)});

        QVERIFY(m_window->dispatch.dispatch(key));

        QCOMPARE(opening.tab, tab);
        QVERIFY(m_window->window.findChildren<frmRechercher*>().isEmpty());
        QCOMPARE(txtURL()->text(), m_server->url(shownAddress.toStdString()));
        // wait() answers only to a signal that arrives after it has started. The checks between
        // the dispatch and this line therefore must not run the event loop, or the completion
        // could come too early and the wait would time out.
        QVERIFY(completions.wait(kLoadWait));
        // Polled because the list need not be filled at the moment the download reports
        // completion.
        QTRY_COMPARE_WITH_TIMEOUT(Titles(), kResultTitles, kLoadWait);
        // value(0) gives a default entry when there are no boxes, so the message can be built
        // whether or not the check holds.
        QVERIFY2(m_boxes->seen().isEmpty(), qPrintable(m_boxes->seen().value(0).text));
        const auto requests = m_server->requestsTo(path);
        QCOMPARE(requests.size(), std::size_t{1});
        // A login typed for an earlier feed is not sent to a search engine.
        QVERIFY(!requests.front().hasHeader("Authorization"));
        QVERIFY(m_window->feed.strUsername.empty());
        QVERIFY(m_window->feed.strPassword.empty());
        // Opened like a typed address, the result can be subscribed.
        QVERIFY(m_window->feed.m_bUnsubscribed);
        QVERIFY(m_window->bars.action("ajouter")->isEnabled());
    }

    void aWebDirectorySearchShowsItsPageInTheBrowserPane_data() {
        QTest::addColumn<Choose>("choose");
        QTest::addColumn<QString>("sent");
        QTest::newRow("directory 1 as it opens")
            << Type(2, "flux rss") << "/feedlist.php?ShowStatus=all&ShowMatch=flux+rss";
        // Without escaping, "a&b=c" would split into a query of "a" and a second parameter b. Sent
        // as a%26b%3Dc it stays one value.
        QTest::newRow("directory 2, an ampersand in the text")
            << Then(Click([](frmRechercher& d) { return d.optWebSearch(1); }), Type(2, "a&b=c"))
            << "/siets/?type=search&search=Search&query=a%26b%3Dc";
        // A bare hash would start the fragment, which a browser does not send to the server, so it
        // has to go out as %23. The blank becomes a plus and the question mark %3F.
        QTest::newRow("directory 3, a hash in the text")
            << Then(Click([](frmRechercher& d) { return d.optWebSearch(2); }), Type(2, "#1 ?"))
            << "/bin/rsssearch.cgi?x=0&y=0&period=0&q=%231+%3F";
    }

    void aWebDirectorySearchShowsItsPageInTheBrowserPane() {
        QFETCH(Choose, choose);
        QFETCH(QString, sent);
        const std::string path = sent.section(QLatin1Char('?'), 0, 0).toStdString();
        AnswerOnly(path, sent.toStdString(), ReadFixture("search_results.html").toStdString(), "text/html");
        txtURL()->setText(QStringLiteral("http://avant.test/feed.xml"));
        Opening opening;
        DialogAnswerer<frmRechercher> answerer({SearchWith(choose, &opening)});

        QVERIFY(m_window->dispatch.dispatch(QStringLiteral("mnuRechercherWeb")));

        QCOMPARE(opening.tab, 3);
        QVERIFY(m_window->window.findChildren<frmRechercher*>().isEmpty());
        QWebEngineView* browser = m_window->window.WebBrowser1();
        // The title has to be that of the page in search_results.html. The 404 answer is plain
        // text without that title, so a wrong address ends here as a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Annuaire"), kLoadWait);
        QCOMPARE(browser->url(), QUrl(m_server->url(sent.toStdString())));
        // Counts requests to the searched path alone, so anything else a browser asks for by
        // itself, such as a site icon, does not disturb the result.
        QCOMPARE(m_server->requestsTo(path).size(), std::size_t{1});
        // Nothing was downloaded as a feed.
        QCOMPARE(txtURL()->text(), QStringLiteral("http://avant.test/feed.xml"));
        QVERIFY(!m_window->opener->dwlFeed()->isBusy());
        QVERIFY(m_boxes->seen().isEmpty());
    }

private:
    // `path` answers `body` to exactly the request `sent` (path and query as they arrive) and 404
    // to any other, so that a wrong address shows as the program's 404 message.
    void AnswerOnly(const std::string& path, std::string sent, std::string body, std::string type) {
        // The strings are moved into the handler because it runs later, on the server's side, when
        // this call's parameters are gone. It reads only its own copies and touches no member of
        // the test.
        m_server->handle(path, [sent = std::move(sent), body = std::move(body), type = std::move(type)](
                                   const httplib::Request& request, httplib::Response& answer) {
            // The target is compared undecoded, so a difference in escaping or in parameter order
            // counts as a wrong address.
            if (request.target == sent) {
                answer.set_content(body, type);
            } else {
                answer.status = 404;
                answer.set_content("unexpected " + request.target, "text/plain");
            }
        });
    }

    // The caption beside a search row's field.
    static QString CaptionOf(QWidget* field) {
        // Finds the label by its buddy, searching the field's whole window, so a caption that only
        // stands nearby is not accepted. The fallback text makes a missing caption readable in the
        // failed comparison.
        for (QLabel* label : field->window()->findChildren<QLabel*>()) {
            if (label->buddy() == field) {
                return label->text();
            }
        }
        return QStringLiteral("<no caption>");
    }

    // Checks a pair of options as the dialog opens, so the first has to be the chosen one. A
    // failed check returns from this helper alone: the test is marked as failed, but the calling
    // function goes on with its next line. The same holds for CheckList.
    static void CheckChoice(QRadioButton* first, QRadioButton* second, const char* name,
                            const char* firstCaption, const char* secondCaption, const char* caption) {
        QCOMPARE(first->objectName(), QLatin1String(name));
        QCOMPARE(second->objectName(), QLatin1String(name));
        QCOMPARE(first->property("index").toInt(), 0);
        QCOMPARE(second->property("index").toInt(), 1);
        QCOMPARE(first->text(), QString::fromUtf8(firstCaption));
        QCOMPARE(second->text(), QString::fromUtf8(secondCaption));
        QVERIFY(first->isChecked());
        QVERIFY(!second->isChecked());
        // The two exclude each other.
        second->setChecked(true);
        QVERIFY(!first->isChecked());
        // Also puts the pair back as it opened, so the checks that follow meet the initial choice.
        first->setChecked(true);
        QVERIFY(!second->isChecked());
        const auto* frame = qobject_cast<QGroupBox*>(first->parentWidget());
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->objectName(), QStringLiteral("fraOptions"));
        // The caption belongs to the pair and not to one field, so it is looked for by its text
        // among the frame's labels and not through a buddy.
        bool captioned = false;
        for (const QLabel* label : frame->findChildren<QLabel*>()) {
            captioned |= label->text() == QString::fromUtf8(caption);
        }
        QVERIFY2(captioned, caption);
    }

    // The entries have to agree in number and order, and the first one has to be the current one.
    // The expected list must not be empty, because front() is read from it.
    static void CheckList(QComboBox* list, const char* name, const char* caption,
                          const QStringList& entries) {
        QCOMPARE(list->objectName(), QLatin1String(name));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->itemText(i);
        }
        QCOMPARE(shown, entries);
        QCOMPARE(list->currentText(), entries.front());
        QCOMPARE(CaptionOf(list), QString::fromUtf8(caption));
    }

    // Reads the first column of the top-level rows in list order, so comparing with kResultTitles
    // checks the order and the number of items too.
    QStringList Titles() const {
        QStringList titles;
        const QTreeWidget* list = m_window->window.lvwItems();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            titles << list->topLevelItem(row)->text(0);
        }
        return titles;
    }

    QLineEdit* txtURL() const { return m_window->window.txtURL(); }

    // Declared first and therefore destroyed last, after the three members below that init() and
    // cleanup() make and release around each test row.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dataDirectory;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<Window> m_window;
};

// Supplies main() with a QApplication and runs the private slots. The .moc include is needed
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(SearchDialogTest)
#include "SearchDialogTest.moc"
