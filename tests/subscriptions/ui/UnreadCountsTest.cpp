/*
 * Drives a real tree window over a feed file whose kept counts add up to 7, and checks the number
 * shown after the names. Apart from the last case, which builds its own UpdateWindow, the cases
 * open their window with Start(), cause one change through the tree, the list or a command, and
 * compare the result. Where the whole tree is compared, kKeptCaptions is the baseline and the
 * lines expected to move are replaced in it, so a folder or root total that did not follow its
 * subscription shows up too. The background pass delivers its counts later, so those cases poll
 * countingInBackground() before comparing.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

#include "TreeCaptions.h"
#include "UnreadTreeWindow.h"
#include "UpdateWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/SubscriptionFile.h"
#include "support/core/LocalDateTime.h"
#include "support/ui/CommandKeys.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::FavoritesTree;
using tamsik::SubscriptionNode;
using tamsik::SubscriptionTree;
using tamsik::test::Captions;
using tamsik::test::DataDirectory;
using tamsik::test::FeedAnswer;
using tamsik::test::Fixture;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::Replaced;
using tamsik::test::ScriptedFeeds;
using tamsik::test::TreeWindow;
using tamsik::test::UnreadTreeWindow;
using tamsik::test::UpdateData;
using tamsik::test::UpdateWindow;

namespace {

// The upper limit, in milliseconds, of the polling checks. They end as soon as their condition
// holds, so a passing run does not wait this long.
constexpr int kWait = 15'000;

// feeds_unread_counts.xml as loaded: Monde, Tennis and Club have their counts in the file, Blog
// has none.
const QStringList kKeptCaptions{
    "Favoris (7) *", "  Actualités (7) *", "    Monde (3) *", "    Sport (4) *",
    "      Tennis",  "      Club (4) *",   "  Vide",          "  Blog",
};

// Goes depth first, which gives the keys in document order. A folder contributes its children and
// no entry of its own. What decides for a subscription is whether the optional holds a value, not
// whether it is above zero: a kept 0 comes out as "4=0", while a subscription without a count adds
// no entry.
void AddKeptCounts(const std::vector<SubscriptionNode>& nodes, QStringList& counts) {
    for (const SubscriptionNode& node : nodes) {
        if (node.isFolder()) {
            AddKeptCounts(node.children, counts);
        } else if (node.settings.unread) {
            counts
                << QStringLiteral("%1=%2").arg(QString::fromStdString(node.key)).arg(*node.settings.unread);
        }
    }
}

// The `unread` of each subscription that has one in the file, as "key=count", in document order.
QStringList KeptCounts(const QString& feedsXml) {
    // The date passed in is fixed, so the result does not depend on the day the test runs.
    const std::optional<tamsik::SubscriptionFileContent> content =
        tamsik::LoadSubscriptionFile(tamsik::ToPath(feedsXml), tamsik::LocalDateTime{2024, 3, 5, 14, 7, 9});
    QStringList counts;
    // A file that does not load gives the same empty list as one without counts, so compare the
    // result with a list that has entries.
    if (content) {
        AddKeptCounts(content->nodes, counts);
    }
    return counts;
}

} // namespace

// The unread items each node of the tree shows after its name: from feeds.xml at start, from the
// cache files read in the background or when shown, and after every change that moves them.
class UnreadCountsTest : public QObject {
    Q_OBJECT

private slots:
    // The update case talks to a server on the loopback address, which has to be reached directly
    // whatever proxy the machine is set up with.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // Runs after each data row too. Within m_start the window is destroyed before the data
    // directory it reads, by the order of the members there. The raw pointers into m_start must
    // not be used again until the next Start() sets them.
    void cleanup() { m_start.reset(); }

    // Start({}) puts no cache file in the directory, so the numbers can have come from feeds.xml
    // alone: Monde 3 and Club 4 make 7 for Actualités and for the root.
    void theCountsFeedsXmlKeptShowAtStartWithoutACacheFileRead() {
        Start({});
        QCOMPARE(Captions(tvw()), kKeptCaptions);
        QCOMPARE(tree()->unreadTotal(), 7);
        // Tennis (key 4) has an entry holding 0 and Blog (key 10) has none, although both captions
        // are bare. The difference matters to the background pass, which counts Blog but leaves
        // Tennis alone.
        QCOMPARE(tree()->tables().unread.Keys(), (std::vector<std::string>{"2", "4", "6"}));
        // The name stays the name: the count is only shown.
        QCOMPARE(FavoritesTree::NodeName(m_window->node("Monde")), QStringLiteral("Monde"));
    }

    // The fixture for Blog has five items, of which one is read and one deleted, so 3 are left and
    // the root goes from 7 to 7 + 3 = 10. In the other two rows Blog stays without a number and
    // the total stays at 7.
    void theBackgroundPassCountsOnlyWhatFeedsXmlDidNotKeep_data() {
        QTest::addColumn<QString>("blogCache");
        QTest::addColumn<QString>("blog");
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("total");
        QTest::newRow("read and deleted items left out") << "rss20_read_and_deleted.xml"
                                                         << "Blog (3) *"
                                                         << "Favoris (10) *" << 10;
        QTest::newRow("no cache file") << QString() << "Blog"
                                       << "Favoris (7) *" << 7;
        QTest::newRow("a cache file that is no feed") << "feeds_truncated.xml"
                                                      << "Blog"
                                                      << "Favoris (7) *" << 7;
    }

    void theBackgroundPassCountsOnlyWhatFeedsXmlDidNotKeep() {
        QFETCH(QString, blogCache);
        QFETCH(QString, blog);
        QFETCH(QString, root);
        QFETCH(int, total);
        // Monde's file holds 2 unread items, but feeds.xml's 3 is not read again before it is shown.
        Start({"2"});
        if (!blogCache.isEmpty()) {
            QVERIFY(QFile::copy(Fixture(blogCache.toUtf8().constData()), m_data->cacheFile("10")));
        }
        // The spy has to exist before the pass starts, or a total announced early would be missed.
        QSignalSpy totals(tree(), &SubscriptionTree::unreadTotalChanged);

        tree()->CountUnreadInBackground();
        // Polling also runs the event loop, without which the counts could not reach the tree.
        QTRY_VERIFY_WITH_TIMEOUT(!tree()->countingInBackground(), kWait);

        QStringList expected = Replaced(Replaced(kKeptCaptions, "Blog", blog), "Favoris", root);
        QCOMPARE(Captions(tvw()), expected);
        QCOMPARE(tree()->unreadTotal(), total);
        // No signal is demanded when the total stays as it was; the 7 from the start then stands
        // for the last value announced. If signals did come, the last one must carry the final
        // total.
        QCOMPARE(totals.isEmpty() ? 7 : totals.last().at(0).toInt(), total);
    }

    void aCountTakenWhileThePassReadsIsNotReplacedByThePasss() {
        Start({});
        QVERIFY(QFile::copy(Fixture("rss20_read_and_deleted.xml"), m_data->cacheFile("10")));
        tree()->CountUnreadInBackground();
        // Before the pass's count can arrive, the file is read anew on the window's thread (as a
        // show or an update does): that count is newer than the pass's.
        tree()->ShowUnread("10", 1);
        // Had the pass overwritten the newer count, Blog would show the file's 3 and the total
        // would be 10 instead of 7 + 1 = 8.
        QTRY_VERIFY_WITH_TIMEOUT(!tree()->countingInBackground(), kWait);
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog (1)"));
        QCOMPARE(tree()->unreadTotal(), 8);
    }

    void showingASubscriptionTakesItsCountFromItsCacheFile() {
        Start({"2"});
        m_window->click(m_window->node("Monde"));
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Gardé deux"}));
        // The file's 2 unread items replace the kept 3, and the difference goes up through both
        // levels: Actualités becomes 2 + 4 = 6, and so does the root.
        QCOMPARE(Captions(tvw()), Replaced(Replaced(Replaced(kKeptCaptions, "Monde", "Monde (2) *"),
                                                    "Actualités", "Actualités (6) *"),
                                           "Favoris", "Favoris (6) *"));
    }

    // Blog starts each row at 3 and the root at 10. Marking read or deleting an unread item takes
    // one off both, marking unread adds one, and deleting an item that was already read leaves
    // both alone.
    void theReadMarksOfTheListMoveTheCounts_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("blog");
        QTest::addColumn<QString>("root");
        QTest::newRow("marked read") << "Neuf un" << tamsik::command::kMarkAsRead << "Blog (2) *"
                                     << "Favoris (9) *";
        QTest::newRow("marked unread") << "Lu" << tamsik::command::kMarkAsUnread << "Blog (4) *"
                                       << "Favoris (11) *";
        QTest::newRow("unread item deleted") << "Neuf deux" << tamsik::command::kDeleteItem << "Blog (2) *"
                                             << "Favoris (9) *";
        QTest::newRow("read item deleted") << "Lu" << tamsik::command::kDeleteItem << "Blog (3) *"
                                           << "Favoris (10) *";
    }

    void theReadMarksOfTheListMoveTheCounts() {
        QFETCH(QString, row);
        QFETCH(QString, command);
        QFETCH(QString, blog);
        QFETCH(QString, root);
        Start({});
        QVERIFY(QFile::copy(Fixture("rss20_read_and_deleted.xml"), m_data->cacheFile("10")));
        m_window->click(m_window->node("Blog"));
        // Checked before the command runs, so that the numbers compared afterwards are the
        // command's work and not that of the first display.
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog (3)"));
        ChooseRow(row);

        m_window->dispatch.dispatch(command.toUtf8().constData());

        QCOMPARE(Captions(tvw()), Replaced(Replaced(kKeptCaptions, "Blog", blog), "Favoris", root));
    }

    void theReadDelayLowersTheCountWhenItMarksTheItemRead() {
        Start({});
        QVERIFY(QFile::copy(Fixture("rss20_read_and_deleted.xml"), m_data->cacheFile("10")));
        // Set before an item page is shown, because showing the page is what starts the delay.
        m_window->settings.readTime = 20;
        m_window->click(m_window->node("Blog"));
        ChooseRow("Neuf un");
        // Up on the first row shows its page again, which starts the delay.
        m_window->window.lvwItems()->setFocus();
        QTest::keyClick(m_window->window.lvwItems(), Qt::Key_Up);
        QVERIFY(m_window->list->timRead()->isActive());
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog (3)"));
        // The count drops from 3 to 2 when the timer marks the item, not when the page appears;
        // the check just before sees the old count with the timer already running.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->node("Blog")->text(0), QStringLiteral("Blog (2)"), kWait);
        QCOMPARE(tree()->unreadTotal(), 9);
    }

    // Club carries 4 of the 7, so deleting it, or Sport around it, leaves 3 everywhere above. A
    // move keeps 7 at the root but takes the 4 from Sport and Actualités and gives them to the new
    // parent, if that is a folder.
    void deletingOrMovingASubscriptionCountsItsFoldersAgain_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("subscription deleted")
            << "delete Club" << QStringList{"Favoris (3) *", "  Actualités (3) *", "    Monde (3) *",
                                            "    Sport",     "      Tennis",       "  Vide",
                                            "  Blog"};
        QTest::newRow("folder deleted")
            << "delete Sport"
            << QStringList{"Favoris (3) *", "  Actualités (3) *", "    Monde (3) *", "  Vide", "  Blog"};
        QTest::newRow("dropped after a top-level subscription")
            << "drop Club after Blog" << QStringList{"Favoris (7) *", "  Actualités (3) *", "    Monde (3) *",
                                                     "    Sport",     "      Tennis",       "  Vide",
                                                     "  Blog",        "  Club (4) *"};
        QTest::newRow("dropped into another folder")
            << "drop Club into Vide"
            << QStringList{"Favoris (7) *", "  Actualités (3) *", "    Monde (3) *", "    Sport",
                           "      Tennis",  "  Vide (4) *",       "    Club (4) *",  "  Blog"};
    }

    void deletingOrMovingASubscriptionCountsItsFoldersAgain() {
        QFETCH(QString, change);
        QFETCH(QStringList, captions);
        Start({"2", "4", "6"});
        const QStringList words = change.split(QLatin1Char(' '));
        // The row's text is a small command: for "delete" the second word names the node, for
        // "drop" the last word names the target.
        if (words[0] == QLatin1String("delete")) {
            tree()->DeleteNode(m_window->node(words[1]));
            // The question names the subscription or folder, never its count.
            QCOMPARE(m_boxes->seen().size(), 1);
            QVERIFY2(!m_boxes->seen().first().text.contains(QLatin1Char('(')),
                     qPrintable(m_boxes->seen().first().text));
            if (words[1] == QLatin1String("Club")) {
                QCOMPARE(m_boxes->seen().first().text,
                         QStringLiteral("Voulez-vous vraiment supprimer l'abonnement « Club » ?"));
            }
        } else {
            // Emitting the tree's signal stands in for a drag with the mouse. The moved key is
            // fixed to 6, so a drop row can only move Club.
            emit tvw()->nodeDropped(QStringLiteral("6"), m_window->node(words.last()), false);
        }
        QCOMPARE(Captions(tvw()), captions);
        // The expected total is read off the root's caption in the row, so a new row with a sum
        // other than 7 or 3 needs this line changed as well.
        QCOMPARE(tree()->unreadTotal(), captions.first().contains(QLatin1String("(7)")) ? 7 : 3);
    }

    void aNewSubscriptionShowsTheUnreadItemsItStartsWith() {
        Start({});
        tamsik::FeedDocument document;
        QCOMPARE(document.load(tamsik::ToPath(Fixture("rss20_read_and_deleted.xml"))),
                 tamsik::FeedLoad::Loaded);

        // The document is loaded here and handed over, so the count comes from its items: 3
        // unread, which show on the new node and on Vide and raise the root from 7 to 10.
        tree()->AddFeedInto(m_window->node("Vide"), document,
                            QStringLiteral("http://marque.example/rss.xml"));

        QCOMPARE(Captions(tvw()), QStringList({"Favoris (10) *", "  Actualités (7) *", "    Monde (3) *",
                                               "    Sport (4) *", "      Tennis", "      Club (4) *",
                                               "  Vide (3) *", "    Marqué (3) *", "  Blog"}));
        // The new subscription was given key 5, and its count is in the table as well as in the
        // caption.
        QCOMPARE(tree()->tables().unread.Get("5"), std::optional<int>(3));
    }

    // Mixes the three sources of a count before saving: Blog's 3 from the background pass, Monde's
    // 2 from being shown, and the kept values of Tennis and Club.
    void theCountsReachFeedsXmlWithTheTreesStateAndShowAtTheNextStart() {
        Start({"2"});
        QVERIFY(QFile::copy(Fixture("rss20_read_and_deleted.xml"), m_data->cacheFile("10")));
        tree()->CountUnreadInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(!tree()->countingInBackground(), kWait);
        m_window->click(m_window->node("Monde"));
        const QStringList shown = Captions(tvw());

        QCOMPARE(tree()->SaveTreeState(), tamsik::SubscriptionEdit::Written);

        // The zero of Tennis is written out too. Without it the next start would find a
        // subscription still to be counted.
        QCOMPARE(KeptCounts(m_data->feedsXml()), QStringList({"2=2", "4=0", "6=4", "10=3"}));
        // The old window is destroyed first, because the assignment alone would build the second
        // one on the same directory while the first still lives. m_window must then be pointed at
        // the new window before tree() is used.
        m_start->window.reset();
        m_start->window = std::make_unique<TreeWindow>(m_data->path());
        m_window = m_start->window.get();
        tree()->LoadTree();
        QCOMPARE(Captions(tvw()), shown);
        // Nothing is left to count at this start.
        tree()->CountUnreadInBackground();
        // Asked at once and without polling: with a count kept for all four subscriptions, the
        // pass does not begin.
        QVERIFY(!tree()->countingInBackground());
    }

    // Uses its own window and leaves m_window unset, so tree() and tvw() must not be called here.
    // The locals are destroyed in reverse order: window, data, script, server.
    void anUpdateShowsTheCountOfTheMergedCacheFileAndNamesTheSubscriptionWithoutIt() {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        ScriptedFeeds feeds(server);
        feeds.script("/deuxieme.xml", {FeedAnswer("update_two_new_items.xml")});
        auto data = std::make_unique<UpdateData>(server, std::initializer_list<const char*>{"3"});
        UpdateWindow window(data->path());
        window.tree->CountUnreadInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(!window.tree->countingInBackground(), kWait);
        // The two cached items are unread. The update puts two more in front, which makes 4 for
        // the subscription, its folder and the whole tree.
        QCOMPARE(window.node("Deuxième")->text(0), QStringLiteral("Deuxième (2)"));

        QVERIFY(window.update("Deuxième"));

        QCOMPARE(window.state(), QStringLiteral("Mise à jour de Deuxième terminée (2 nouveaux messages)"));
        QCOMPARE(window.node("Deuxième")->text(0), QStringLiteral("Deuxième (4)"));
        QCOMPARE(window.node("Dossier")->text(0), QStringLiteral("Dossier (4)"));
        QCOMPARE(window.tree->unreadTotal(), 4);
    }

private:
    // The pointers are taken from m_start after it is built and stay valid until cleanup() or
    // until a test replaces the window.
    void Start(std::initializer_list<const char*> cachedKeys) {
        m_start = std::make_unique<UnreadTreeWindow>(cachedKeys);
        QVERIFY(m_start->data.isValid());
        QVERIFY(m_start->shown);
        m_data = &m_start->data;
        m_window = m_start->window.get();
        m_boxes = &m_start->boxes;
    }

    // The row chosen in the list, as a click leaves it.
    void ChooseRow(const QString& title) const {
        // Demands exactly one match, which also keeps first() from being called on an empty list.
        QTreeWidget* rows = m_window->window.lvwItems();
        const QList<QTreeWidgetItem*> found = rows->findItems(title, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        rows->setCurrentItem(found.first());
    }

    // Looks the tree up through m_window each time, so it follows a test that swaps the window.
    SubscriptionTree* tree() const { return m_window->tree; }
    FavoritesTree* tvw() const { return m_window->tvw(); }

    // Owns what the three pointers below refer to.
    std::unique_ptr<UnreadTreeWindow> m_start;
    DataDirectory* m_data = nullptr;
    MessageBoxAnswerer* m_boxes = nullptr;
    TreeWindow* m_window = nullptr;
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(UnreadCountsTest)
#include "UnreadCountsTest.moc"
