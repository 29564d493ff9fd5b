/*
 * Drives the window's tree and item list through the next-unread command and checks which node and
 * which row end up current. The tests call Start() before touching the window, because it builds
 * the window and brings the unread counts to known values; they then click a node, choose a row
 * and trigger the command by key or through the dispatcher. The window and its data belong to
 * m_start, and m_data and m_window merely point into it, so both can be used from Start() until
 * cleanup() ends the test.
 */
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "reading/ui/ItemList.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/UnreadCount.h"
#include "subscriptions/ui/MarkAllRead.h"
#include "subscriptions/ui/UnreadTreeWindow.h"
#include "support/ui/CommandKeys.h"

using tamsik::FavoritesTree;
using tamsik::test::DataDirectory;
using tamsik::test::TreeWindow;
using tamsik::test::UnreadTreeWindow;

namespace {

// Milliseconds. It is only an upper bound: the waits end as soon as their condition holds.
constexpr int kWait = 15'000;

} // namespace

// "Message non lu suivant" (Ctrl+N, or N in the item list): the next unread item below the
// current one, then in the next subscription of the tree that has some, then from the top.
class NextUnreadTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row as well as each test, so every case starts from a fresh window. It
    // leaves m_data and m_window dangling until the next Start().
    void cleanup() { m_start.reset(); }

    void nGoesToTheNextUnreadItem_data() {
        QTest::addColumn<QString>("shown");   // the node clicked
        QTest::addColumn<QString>("current"); // the row chosen in its list, "" for none
        QTest::addColumn<QString>("listed");  // the subscription listed afterwards
        QTest::addColumn<QString>("selected");
        // "Lu" stands between the two and is read, so stepping simply to the next row would fail
        // here.
        QTest::newRow("below the current one, past a read item") << "Club"
                                                                 << "Neuf un"
                                                                 << "Club"
                                                                 << "Neuf deux";
        QTest::newRow("no current row: the first") << "Club"
                                                   << ""
                                                   << "Club"
                                                   << "Neuf un";
        // "Neuf trois" is the last unread item of Club, so the search has to leave the list and
        // start at the first unread row of Blog.
        QTest::newRow("end of the list: the next subscription with unread items") << "Club"
                                                                                  << "Neuf trois"
                                                                                  << "Blog"
                                                                                  << "Neuf un";
        // No subscription after Blog has unread items, so the search wraps round to Monde, the
        // first that has some.
        QTest::newRow("end of the tree: from its top") << "Blog"
                                                       << "Neuf trois"
                                                       << "Monde"
                                                       << "Gardé un";
        QTest::newRow("a folder listed: what follows it") << "Sport"
                                                          << ""
                                                          << "Club"
                                                          << "Neuf un";
    }

    void nGoesToTheNextUnreadItem() {
        QFETCH(QString, shown);
        QFETCH(QString, current);
        QFETCH(QString, listed);
        QFETCH(QString, selected);
        Start();
        m_window->click(m_window->node(shown));
        // With an empty name the list stays as the click on the node left it, which is the case
        // without a current row.
        if (!current.isEmpty()) {
            ChooseRow(current);
        }
        // Plain N belongs to the item list, so the list needs the focus before the key is sent.
        lvw()->setFocus();

        QTest::keyClick(lvw(), Qt::Key_N);

        QCOMPARE(FavoritesTree::NodeName(m_window->tvw()->currentItem()), listed);
        QVERIFY(m_window->list->currentItem() != nullptr);
        QCOMPARE(m_window->list->currentItem()->text(0), selected);
        // Its page is shown and the read delay runs, as for a click.
        QVERIFY(m_window->list->timRead()->isActive());
    }

    void aCountLargerThanTheFileHoldsIsPassedOver() {
        Start();
        // Club's items were all read since feeds.xml kept its 4.
        tamsik::FeedDocument club;
        // Club's file is changed directly on disk, so the tree still believes in 4 unread items
        // when the command runs.
        QCOMPARE(club.load(tamsik::ToPath(m_data->cacheFile("6"))), tamsik::FeedLoad::Loaded);
        tamsik::MarkEveryItemRead(club);
        QVERIFY(club.save());
        m_window->click(m_window->node("Monde"));
        ChooseRow("Gardé deux");
        // With the focus in a text field, only the Ctrl+N form can be meant as a command.
        m_window->window.txtURL()->setFocus();

        QTest::keySequence(m_window->window.txtURL(), QKeySequence(QStringLiteral("Ctrl+N")));

        QCOMPARE(FavoritesTree::NodeName(m_window->tvw()->currentItem()), QStringLiteral("Blog"));
        QCOMPARE(m_window->list->currentItem()->text(0), QStringLiteral("Neuf un"));
        // The label has lost its number: finding no unread item in Club also corrected the
        // outdated count.
        QCOMPARE(m_window->node("Club")->text(0), QStringLiteral("Club"));
    }

    void theItemsAboveTheCurrentOneComeLast() {
        Start();
        // This leaves Monde as the only subscription with unread items.
        for (const char* name : {"Club", "Blog"}) {
            m_window->panes.markAllRead->Mark(m_window->node(name));
        }
        // Marking goes on in the background and has to finish first, or the search could still
        // stop in Club or Blog.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->panes.markAllRead->isMarking(), kWait);
        m_window->click(m_window->node("Monde"));
        ChooseRow("Gardé deux");

        QVERIFY(m_window->dispatch.dispatch(tamsik::command::kNextUnread));

        // Nothing is unread below "Gardé deux" or elsewhere in the tree, so the search comes back
        // to the list it started from and takes the row above.
        QCOMPARE(FavoritesTree::NodeName(m_window->tvw()->currentItem()), QStringLiteral("Monde"));
        QCOMPARE(m_window->list->currentItem()->text(0), QStringLiteral("Gardé un"));
    }

    void withNothingUnreadTheStatusBarSaysSo() {
        Start();
        m_window->panes.markAllRead->Mark(m_window->tree->rootNode());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->panes.markAllRead->isMarking(), kWait);
        m_window->click(m_window->node("Club"));
        // The read item gives the test a known position, so it can check below that a fruitless
        // search moves neither the node nor the row.
        ChooseRow("Lu");

        QVERIFY(m_window->dispatch.dispatch(tamsik::command::kNextUnread));

        QCOMPARE(m_window->window.statePanel()->text(), QStringLiteral("Aucun message non lu"));
        QCOMPARE(FavoritesTree::NodeName(m_window->tvw()->currentItem()), QStringLiteral("Club"));
        QCOMPARE(m_window->list->currentItem()->text(0), QStringLiteral("Lu"));
    }

private:
    // Monde holds "Gardé un" and "Gardé deux", unread; Club and Blog "Neuf un", "Lu", "Neuf deux"
    // and "Neuf trois", one read; Tennis has no cache file. Every count is known: feeds.xml's for
    // Monde (3), Tennis (0) and Club (4), Blog's read at start.
    void Start() {
        m_start = std::make_unique<UnreadTreeWindow>(std::initializer_list<const char*>{"2"},
                                                     std::initializer_list<const char*>{"6", "10"});
        QVERIFY(m_start->data.isValid());
        QVERIFY(m_start->shown);
        m_data = &m_start->data;
        m_window = m_start->window.get();
        // The read delay must outlast the steps of a test, since the N test expects timRead to be
        // still running after the key.
        m_window->settings.readTime = 5000;
        m_window->tree->CountUnreadInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->tree->countingInBackground(), kWait);
        // Three of Blog's four items are unread. The label shows that the background count has
        // arrived, which the searches that move on to Blog rely on.
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog (3)"));
    }

    void ChooseRow(const QString& title) const {
        // Titles such as "Neuf un" occur in more than one subscription, so exactly one match also
        // confirms that the expected list is shown.
        const QList<QTreeWidgetItem*> found = lvw()->findItems(title, Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        lvw()->setCurrentItem(found.first());
    }

    QTreeWidget* lvw() const { return m_window->window.lvwItems(); }

    // Owns the window and the data directory that the two pointers below refer to.
    std::unique_ptr<UnreadTreeWindow> m_start;
    DataDirectory* m_data = nullptr;
    TreeWindow* m_window = nullptr;
};

QTEST_MAIN(NextUnreadTest)
#include "NextUnreadTest.moc"
