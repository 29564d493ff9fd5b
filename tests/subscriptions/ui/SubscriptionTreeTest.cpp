/*
 * Exercises the tree of subscriptions in a complete window: loading it, saving and restarting,
 * moving the selection by mouse and keyboard, and showing the feed behind a node. Start lays out a
 * data directory with a chosen feeds file and cache files for chosen keys, then builds the window
 * and loads the tree. ShowOpenedAddress puts a feed from tmp.xml on display, so that a test can
 * tell "left alone" from "emptied" or "replaced". The tests then click, press keys or dispatch
 * commands and compare the tree, the list, the button states, the files and the message boxes.
 * Restart loads the same directory again and so sees only what was saved.
 */
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::FeedDocument;
using tamsik::SubscriptionEdit;
using tamsik::test::Boxes;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::FileLines;
using tamsik::test::Fixture;
using tamsik::test::kNestedFixtureTree;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::SeenMessageBox;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;

namespace {

// The placeholder takes the path of the feeds file with the platform's own separators, as the
// warning shows it.
const QString kUnusableText =
    QStringLiteral("Le fichier des abonnements %1 est illisible ; il n'a pas été modifié.");

// The expected box goes through the same formatter as the boxes seen, so both sides compare as
// plain text and a failure shows the message. The default button is not part of that text.
QString Box(const QString& title, const QString& text, QMessageBox::Icon icon) {
    return Boxes({SeenMessageBox{title, text, icon}});
}

// Lists the table in its own order as "key=value". The order matters to the tests: sorting the
// keys as text would put "10" before "2", while the tables must follow the file.
template <typename Value>
QStringList Entries(const tamsik::SubscriptionTable<Value>& table) {
    QStringList entries;
    for (const auto& [key, value] : table) {
        entries << QString::fromStdString(key) + QLatin1Char('=') + QString::fromStdString(value);
    }
    return entries;
}

} // namespace

class SubscriptionTreeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and data row. The window goes before the directory whose files it uses.
    void cleanup() {
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
    }

    // --- Loading ---------------------------------------------------------------------------------

    void loadingBuildsFoldersAndSubscriptionsWithTheirOpenStatesAndTables() {
        // No cache files are laid out: building the tree and the tables must work from the feeds
        // file alone, without a warning.
        Start("feeds_nested_folders.xml", {});
        QCOMPARE(TreeLines(tvw()), kNestedFixtureTree);
        QCOMPARE(Boxes(m_boxes->seen()), QString());
        QCOMPARE(tvw()->topLevelItem(0), tree()->rootNode());

        // In document order, with the defaults of a subscription that gives none.
        QCOMPARE(Entries(tree()->tables().updatettl), QStringList({"2=30", "4=60", "6=120", "10=45"}));
        QCOMPARE(Entries(tree()->tables().updatecache), QStringList({"2=7", "4=-7", "6=-3", "10=-7"}));
        QCOMPARE(Entries(tree()->tables().havecache), QStringList({"2=0", "4=0", "6=0", "10=0"}));
        QCOMPARE(tree()->tables().updatedate.Get("2"), std::optional<std::string>("07/09/2002 02:00:01"));
        QCOMPARE(tree()->tables().updatedate.Get("6"), std::optional<std::string>("01/01/2004"));
        // Club is the one subscription with a login. The others have no entry at all instead of an
        // empty one.
        QCOMPARE(Entries(tree()->tables().usernames), QStringList({"6=émile"}));
        // The fixture stores this password enciphered for key 6, so reading it back needs the same
        // prefix and key.
        QCOMPARE(tamsik::DecipherPassword(m_window->DESCrypt, tamsik::test::kPasswordKeyPrefix, "6",
                                          tree()->tables().passwords.Get("6").value_or("")),
                 std::string("mot de passe"));

        QStringList nodes;
        // Folders have keys as well (1, 3, 5, 7 and 8), but only subscriptions belong in this
        // dictionary.
        for (const auto& [key, node] : tree()->dicNodes()) {
            nodes << QString::fromStdString(key) + QLatin1Char('=') + tamsik::FavoritesTree::NodeName(node);
        }
        QCOMPARE(nodes, QStringList({"2=Monde", "4=Tennis", "6=Club", "10=Blog"}));
        // 9 is the only key below 11 that the file does not hold.
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{9});
    }

    void anEmptyFavorisGivesTheRootAloneAndKeyOne() {
        Start("feeds_empty.xml", {});
        QCOMPARE(TreeLines(tvw()), QStringList({"Favoris #root root closed"}));
        // A file without subscriptions is valid, so no warning comes. That separates this case
        // from the unusable files below.
        QCOMPARE(Boxes(m_boxes->seen()), QString());
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{1});
        QVERIFY(tree()->tables().updatettl.empty());
    }

    void anUnusableFileIsNamedInAWarningAndNeverWritten_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("missing") << QString();
        QTest::newRow("not well-formed") << QStringLiteral("feeds_truncated.xml");
        // This file can be parsed, but its outermost element is not the expected one, so being
        // well-formed is not enough.
        QTest::newRow("another document element") << QStringLiteral("feeds_other_root.xml");
    }

    void anUnusableFileIsNamedInAWarningAndNeverWritten() {
        QFETCH(QString, fixture);
        // Kept in a variable because Start takes a pointer into these bytes, and they have to
        // outlive the call.
        const QByteArray name = fixture.toUtf8();
        Start(name.constData(), {});
        const QByteArray before = ReadFile(m_data->feedsXml());
        const QString warning =
            Box("Avertissement", kUnusableText.arg(QDir::toNativeSeparators(m_data->feedsXml())),
                QMessageBox::Warning);
        // Loading warns exactly once and still leaves a working tree with the root alone.
        QCOMPARE(Boxes(m_boxes->seen()), warning);
        QCOMPARE(TreeLines(tvw()), QStringList({"Favoris #root root closed"}));

        // Every command that would write the file warns instead, without asking anything first.
        DialogAnswerer<QInputDialog> prompts({});
        // Something has to be open for "ajouter" to act on. Without an opened feed the command
        // could return early, and its warning would not be tested.
        feed().m_bUnsubscribed = true;
        QCOMPARE(feed().m_cCurrentFeed.load(ToPath(Fixture("rss20_without_ttl.xml"))),
                 tamsik::FeedLoad::Loaded);
        tvw()->setCurrentItem(tree()->rootNode());
        for (const char* command : {"ajouter", "mnuNouveauDossier"}) {
            // A new answerer for each command, so that the comparison requires one warning from
            // that command and does not count earlier ones.
            m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
            m_window->dispatch.dispatch(command);
            QCOMPARE(Boxes(m_boxes->seen()), warning);
        }
        // No prompt was opened: the user is not asked for a folder name that could not be saved.
        QCOMPARE(prompts.openings(), 0);
        // Saving the state reports the failure through its result, which the caller can act on.
        QCOMPARE(tree()->SaveTreeState(), SubscriptionEdit::FileUnusable);

        QCOMPARE(TreeLines(tvw()), QStringList({"Favoris #root root closed"}));
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        // Not even a cache file may be left behind for a subscription that was refused.
        QCOMPARE(QDir(m_data->filePath("feeds")).entryList(QDir::Files), QStringList());
    }

    // --- Shutdown and restart ----------------------------------------------------------------

    void aRestartAfterSavingTheStateFindsTheSameTreeAndValues() {
        Start("feeds_nested_folders.xml", {});
        // The three changes cover different cases: a folder closed, a folder opened inside the
        // closed one, and a folder opened that has no subscription in it.
        m_window->node("Actualités")->setExpanded(false);
        m_window->node("Sport")->setExpanded(true);
        m_window->node("Vide")->setExpanded(true);
        // These values are changed in memory only. SaveTreeState below has to carry them into the
        // file.
        tree()->tables().updatettl.Set("2", "15");
        tree()->tables().updatecache.Set("4", "3");
        tree()->tables().updatedate.Set("10", "09/09/2002 11:00:00");
        tree()->tables().usernames.Set("6", "paul");
        tree()->tables().passwords.Set(
            "6", tamsik::EncipherPassword(m_window->DESCrypt, tamsik::test::kPasswordKeyPrefix, "6", "neuf"));
        // Tennis is not changed by the test. Its date is noted before saving, so the restart has
        // to bring back this same text and not work out a new one.
        const std::string tennisLoadedAt = tree()->tables().updatedate.Get("4").value_or("");
        QCOMPARE(tree()->SaveTreeState(), SubscriptionEdit::Written);
        // The file records the open state as it was on screen, so Vide is written with visible=1
        // although the next load will show it closed. The root has no line of its own.
        QCOMPARE(FileLines(m_data->feedsXml()), QStringList({
                                                    "Actualités #1 dir visible=0",
                                                    "  Monde #2 feed http://monde.example/rss.xml",
                                                    "  Sport #3 dir visible=1",
                                                    "    Tennis #4 feed http://tennis.example/rss.xml",
                                                    "    Local #5 dir visible=1",
                                                    "      Club #6 feed http://club.example/rss.xml",
                                                    "Vide #7 dir visible=1",
                                                    "  Encore vide #8 dir visible=0",
                                                    "Blog #10 feed http://blog.example/rss.xml",
                                                }));

        Restart();
        // A folder without a subscription inside stays closed at load, whatever it was.
        QStringList expected = kNestedFixtureTree;
        // Index 0 is the root, 1 Actualités, 2 Monde and 3 Sport. Sport keeps its own open state
        // although the folder around it is closed.
        expected[1] = "  Actualités #1 folder closed";
        expected[3] = "    Sport #3 folder open";
        QCOMPARE(TreeLines(tvw()), expected);
        QCOMPARE(tree()->tables().updatettl.Get("2"), std::optional<std::string>("15"));
        // A value nobody touched must survive the round trip as well as the changed ones.
        QCOMPARE(tree()->tables().updatettl.Get("4"), std::optional<std::string>("60"));
        QCOMPARE(tree()->tables().updatecache.Get("4"), std::optional<std::string>("3"));
        QCOMPARE(tree()->tables().updatedate.Get("4"), std::optional<std::string>(tennisLoadedAt));
        QCOMPARE(tree()->tables().updatedate.Get("10"), std::optional<std::string>("09/09/2002 11:00:00"));
        QCOMPARE(tree()->tables().usernames.Get("6"), std::optional<std::string>("paul"));
        QCOMPARE(tamsik::DecipherPassword(m_window->DESCrypt, tamsik::test::kPasswordKeyPrefix, "6",
                                          tree()->tables().passwords.Get("6").value_or("")),
                 std::string("neuf"));
    }

    // --- Clicks, right clicks and arrow keys -------------------------------------------------

    void aClickSetsTheToolbarAndShowsTheSubscriptionOrTheStartPage_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("updating");
        // One digit for each button, 1 when enabled, as toolbarStates returns them.
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("subscriptionShown");
        QTest::addColumn<bool>("homePage");
        QTest::addColumn<bool>("sendMail");
        // The first list holds the titles in the cache file, the second the title from tmp.xml
        // that is on display before the click. A row that expects the second says that the click
        // left the list alone.
        const QStringList cached{"Gardé un", "Gardé deux"};
        const QStringList before{"Premier"};
        QTest::newRow("subscription") << "Monde" << false << "1110" << cached << true << false << false;
        QTest::newRow("folder: empty list, start page")
            << "Actualités" << false << "0100" << QStringList() << false << true << false;
        QTest::newRow("root: nothing but the buttons")
            << "Favoris" << false << "0000" << before << false << false << true;
        // While its update runs, a subscription answers a click as the root does: it is not shown
        // and no command is offered for it.
        QTest::newRow("subscription being updated")
            << "Monde" << true << "0000" << before << false << false << true;
    }

    void aClickSetsTheToolbarAndShowsTheSubscriptionOrTheStartPage() {
        QFETCH(QString, node);
        QFETCH(bool, updating);
        QFETCH(QString, toolbar);
        QFETCH(QStringList, listed);
        QFETCH(bool, subscriptionShown);
        QFETCH(bool, homePage);
        QFETCH(bool, sendMail);
        Start("feeds_nested_folders.xml", {"2"});
        // Without a feed on display beforehand, a list left alone and a list emptied by the click
        // would look the same.
        ShowOpenedAddress();
        // The mark has to be set before the click, since it decides whether the click may show the
        // subscription.
        tree()->setUpdating("2", updating);

        m_window->click(m_window->node(node));

        QCOMPARE(m_window->toolbarStates(), toolbar);
        QCOMPARE(m_window->listedTitles(), listed);
        QCOMPARE(m_window->action("send_mail")->isEnabled(), sendMail);
        // Both flags change only when a subscription takes over the display. After a click on a
        // folder or the root, the opened feed can still be subscribed.
        QCOMPARE(feed().m_bUnsubscribed, !subscriptionShown);
        QCOMPARE(feed().m_bFromTempFile, !subscriptionShown);
        // A folder leaves the feed on display as it was.
        QCOMPARE(feed().m_cCurrentFeed.path(),
                 ToPath(subscriptionShown ? m_data->cacheFile("2") : m_data->filePath("tmp.xml")));
        if (homePage) {
            // The page loads asynchronously, so the address is polled instead of compared once.
            QTRY_COMPARE(m_window->window.WebBrowser1()->url(), m_data->homePage());
        }
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void aRightClickSetsTheStatesShowsAnotherNodeAndOpensThePopUpByTheCursor_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<QString>("popUp");
        QTest::addColumn<QStringList>("listed");
        const QStringList cached{"Gardé un", "Gardé deux"};
        QTest::newRow("another subscription: selected and shown") << "Blog"
                                                                  << "1110"
                                                                  << "1111" << cached;
        // Monde is already selected, so the right click sets the states and opens the menu but
        // does not load the cache file again. The list still holds the title from tmp.xml.
        QTest::newRow("the selected subscription: nothing new shown") << "Monde"
                                                                      << "1110"
                                                                      << "1111" << QStringList{"Premier"};
        // What the tree highlights, the list shows: a folder's empty list.
        QTest::newRow("folder") << "Vide"
                                << "0100"
                                << "0101" << QStringList();
        QTest::newRow("root") << "Favoris"
                              << "0000"
                              << "0001" << QStringList{"Premier"};
    }

    void aRightClickSetsTheStatesShowsAnotherNodeAndOpensThePopUpByTheCursor() {
        QFETCH(QString, node);
        QFETCH(QString, toolbar);
        QFETCH(QString, popUp);
        QFETCH(QStringList, listed);
        Start("feeds_nested_folders.xml", {"2", "10"});
        // The order matters: Monde is selected first and tmp.xml is put on display afterwards. If
        // the right click showed Monde again, its cached titles would replace "Premier" and give
        // it away.
        tvw()->setCurrentItem(m_window->node("Monde"));
        ShowOpenedAddress();
        // Turned off beforehand, so that if it is enabled afterwards, the right click did it.
        m_window->action("mnuNouveauDossier")->setEnabled(false);
        QTreeWidgetItem* clicked = m_window->node(node);
        // The item's rectangle is in viewport coordinates, while the pointer and the menu are
        // placed on the screen, hence the conversion.
        const QPoint cursor = tvw()->viewport()->mapToGlobal(tvw()->visualItemRect(clicked).center());
        QCursor::setPos(cursor);

        m_window->rightClick(clicked);

        QMenu* menu = m_window->bars.menu("mnuTreeView");
        QVERIFY(menu != nullptr);
        QCOMPARE(m_window->toolbarStates(), toolbar);
        QCOMPARE(m_window->popUpStates(), popUp);
        QTRY_VERIFY(menu->isVisible());
        // The menu opens 5 pixels right of and below the pointer. Its position is compared once it
        // is visible, as it may not have been placed before.
        QCOMPARE(menu->pos(), cursor + QPoint(5, 5));
        QCOMPARE(tree()->selectedNode(), clicked);
        QCOMPARE(m_window->listedTitles(), listed);
        // Closed here so that the open pop-up does not stay on while the window is being taken
        // down.
        menu->close();
    }

    // Moving onto a folder clears the flag that the feed on display came from tmp.xml while it still
    // does; the next address downloaded into tmp.xml must still be the one shown.
    void anAddressOpenedAfterTheSelectionMovedOntoAFolderShowsItsOwnItems() {
        tamsik::test::LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.handle("/autre.xml", [](const httplib::Request&, httplib::Response& answer) {
            answer.set_content(
                "<rss version=\"2.0\"><channel><title>Autre</title><item><title>Ailleurs</title>"
                "</item></channel></rss>",
                "text/xml");
        });
        Start("feeds_nested_folders.xml", {"2"});
        tvw()->setCurrentItem(m_window->node("Blog"));
        ShowOpenedAddress();
        tvw()->setFocus();
        // Vide is closed, so its child Encore vide is not a stop on the way: one press leads from
        // Blog straight to Vide.
        QTest::keyClick(tvw(), Qt::Key_Up);
        QCOMPARE(tree()->selectedNode(), m_window->node("Vide"));

        m_window->window.txtURL()->setText(server.url("/autre.xml"));
        m_window->dispatch.dispatch(QStringLiteral("txtURL_Enter"));

        // The item's title exists only in the server's answer, so seeing it proves that the list
        // was filled from the new download and neither emptied nor left with "Premier".
        QTRY_COMPARE(m_window->listedTitles(), QStringList{"Ailleurs"});
        // ShowOpenedAddress had put another feed in tmp.xml, so finding the title there shows that
        // the download replaced it.
        QCOMPARE(ReadFile(m_data->filePath("tmp.xml")).contains("Ailleurs"), true);
    }

    void keysShowWhatAClickOnTheNodeTheSelectionMovesToShows_data() {
        QTest::addColumn<QString>("from");
        // Qt::Key travels through the column as an int and is cast back where the key is pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<bool>("homePage");
        const QStringList cached{"Gardé un", "Gardé deux"};
        const QStringList opened{"Premier"};
        QTest::newRow("down onto a subscription")
            << "Actualités" << int(Qt::Key_Down) << "Monde" << cached << "1110" << false;
        QTest::newRow("up onto a subscription")
            << "Sport" << int(Qt::Key_Up) << "Monde" << cached << "1110" << false;
        QTest::newRow("up onto a folder: start page, empty list")
            << "Blog" << int(Qt::Key_Up) << "Vide" << QStringList() << "0100" << true;
        // End goes to the last visible node, which is the top-level Blog, and Home goes to the
        // root.
        QTest::newRow("End onto a subscription")
            << "Actualités" << int(Qt::Key_End) << "Blog" << cached << "1110" << false;
        QTest::newRow("Home onto the root: nothing shown")
            << "Monde" << int(Qt::Key_Home) << "Favoris" << opened << "0000" << false;
        // Blog is the last node, so the selection cannot move and nothing may react. The buttons
        // still read 0001, as they did before the key.
        QTest::newRow("down past the end: no move")
            << "Blog" << int(Qt::Key_Down) << "Blog" << opened << "0001" << false;
    }

    void keysShowWhatAClickOnTheNodeTheSelectionMovesToShows() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QStringList, listed);
        QFETCH(QString, toolbar);
        QFETCH(bool, homePage);
        Start("feeds_nested_folders.xml", {"2", "10"});
        tvw()->setCurrentItem(m_window->node(from));
        ShowOpenedAddress();
        tvw()->setFocus();

        QTest::keyClick(tvw(), static_cast<Qt::Key>(key));

        // The cache files of Monde and Blog give the same titles, so the list alone cannot tell
        // which of them was reached. The selected node does.
        QCOMPARE(tree()->selectedNode(), m_window->node(to));
        QCOMPARE(m_window->listedTitles(), listed);
        QCOMPARE(m_window->toolbarStates(), toolbar);
        // Only a subscription shown says the feed on display is no longer tmp.xml.
        QCOMPARE(feed().m_bFromTempFile, listed == QStringList{"Premier"} || homePage);
        if (homePage) {
            QTRY_COMPARE(m_window->window.WebBrowser1()->url(), m_data->homePage());
        }
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    // --- Showing a subscription ------------------------------------------------------------

    void showingAnotherSubscriptionSavesTheReadMarksOfTheOneOnDisplay() {
        Start("feeds_nested_folders.xml", {"2", "10"});
        m_window->click(m_window->node("Monde"));
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Gardé deux"}));
        // Changes the document in memory only. The next click has to write it to Monde's cache
        // file before Blog's document takes its place.
        feed().m_cCurrentFeed.setItemRead(1, true);

        m_window->click(m_window->node("Blog"));

        // A separate document reads the file back, so the mark must really be on disk. Item 0 must
        // stay unread: only the mark that was set is saved.
        FeedDocument monde;
        QCOMPARE(monde.load(ToPath(m_data->cacheFile("2"))), tamsik::FeedLoad::Loaded);
        QVERIFY(!monde.itemRead(0));
        QVERIFY(monde.itemRead(1));
        QCOMPARE(feed().m_cCurrentFeed.path(), ToPath(m_data->cacheFile("10")));
    }

    void aSubscriptionWhoseCacheFileIsMissingWarnsAndKeepsTheList() {
        // Only Blog gets a cache file, so clicking Monde finds none.
        Start("feeds_nested_folders.xml", {"10"});
        ShowOpenedAddress();

        m_window->click(m_window->node("Monde"));

        QCOMPARE(Boxes(m_boxes->seen()),
                 Box("Avertissement", "Erreur lors du chargement du canal RSS", QMessageBox::Warning));
        QCOMPARE(m_window->listedTitles(), QStringList({"Premier"}));
        // A failed load must not cost the user the feed on display: the document, the list and the
        // chance to subscribe all stay.
        QCOMPARE(feed().m_cCurrentFeed.path(), ToPath(m_data->filePath("tmp.xml")));
        QVERIFY(feed().m_bUnsubscribed);
    }

    void theUpdatingPictureComesAndGoesAndDraggingFollowsIt() {
        Start("feeds_nested_folders.xml", {});
        QTreeWidgetItem* monde = m_window->node("Monde");
        // setUpdating returns whether it found a subscription under the key. A node being updated
        // cannot be dragged, and ending the update has to give that back.
        QVERIFY(tree()->setUpdating("2", true));
        QCOMPARE(tamsik::test::KindOf(monde), QString("updating"));
        QVERIFY(!(monde->flags() & Qt::ItemIsDragEnabled));
        QVERIFY(tree()->setUpdating("2", false));
        QCOMPARE(tamsik::test::KindOf(monde), QString("feed"));
        QVERIFY(monde->flags() & Qt::ItemIsDragEnabled);
        // Key 1 belongs to a folder, so the call is refused and the folder keeps its picture.
        QVERIFY(!tree()->setUpdating("1", true));
        QCOMPARE(tamsik::test::KindOf(m_window->node("Actualités")), QString("folder"));
    }

private:
    // The answerer is in place before LoadTree, because an unusable feeds file already warns while
    // loading. The keys name the subscriptions that get a cache file; the others have none.
    void Start(const char* feedsFixture, std::initializer_list<const char*> cachedKeys) {
        m_data = std::make_unique<DataDirectory>(feedsFixture, cachedKeys);
        QVERIFY(m_data->isValid());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.resize(800, 600);
        m_window->window.show();
        // Some tests turn item rectangles into screen positions, so the window has to be on screen
        // with a settled layout before they start.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        tree()->LoadTree();
    }

    void Restart() {
        // The first window has to be gone before the second opens the same directory. The answerer
        // stays and goes on recording. Nothing is clicked after a restart, so there is no wait for
        // exposure.
        m_window.reset();
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.show();
        tree()->LoadTree();
    }

    // A feed opened from an address is on display, as the opener leaves it.
    void ShowOpenedAddress() {
        // QFile::copy does not overwrite an existing file, so this can be called once per test,
        // before anything has been downloaded into tmp.xml.
        QVERIFY(QFile::copy(Fixture("rss20_without_ttl.xml"), m_data->filePath("tmp.xml")));
        QCOMPARE(feed().m_cCurrentFeed.load(ToPath(m_data->filePath("tmp.xml"))), tamsik::FeedLoad::Loaded);
        feed().m_bUnsubscribed = true;
        feed().m_bFromTempFile = true;
        // Fills the list from the document loaded above, so it has to come after the load.
        m_window->list->FillItemList();
        // Both start enabled, so that a click which turns them off can be noticed.
        m_window->action("ajouter")->setEnabled(true);
        m_window->action("send_mail")->setEnabled(true);
    }

    static std::filesystem::path ToPath(const QString& path) { return tamsik::ToPath(path); }
    // These accessors look through m_window on each call and so follow a Restart. A pointer or
    // reference kept from before it would belong to the destroyed window.
    tamsik::SubscriptionTree* tree() const { return m_window->tree; }
    tamsik::FavoritesTree* tvw() const { return m_window->tvw(); }
    tamsik::FeedOnDisplay& feed() const { return m_window->feed; }

    // Members are destroyed in reverse order, so the directory declared first outlasts the window
    // that uses it.
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
};

// The moc include has to stay below the class, since the generated code needs its full definition.
QTEST_MAIN(SubscriptionTreeTest)
#include "SubscriptionTreeTest.moc"
