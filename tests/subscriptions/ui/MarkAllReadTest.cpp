#include "subscriptions/ui/MarkAllRead.h"

#include <memory>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "TreeCaptions.h"
#include "UnreadTreeWindow.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/UnreadCount.h"
#include "support/core/FileSizeLimit.h"
#include "support/ui/CommandKeys.h"

using tamsik::FavoritesTree;
using tamsik::MarkAllRead;
using tamsik::SubscriptionTree;
using tamsik::test::Captions;
using tamsik::test::DataDirectory;
using tamsik::test::TreeWindow;
using tamsik::test::UnreadTreeWindow;

namespace {

constexpr int kWait = 15'000;

// The tree of feeds_unread_counts.xml once everything in it is read.
const QStringList kAllRead{"Favoris",      "  Actualités", "    Monde", "    Sport",
                           "      Tennis", "      Club",   "  Vide",    "  Blog"};

} // namespace

// "Tout marquer comme lu": on a node of the tree (a subscription, a folder at any depth, the
// root), by its pop-up or Ctrl+Maj+R, and on the item list for the feed on display.
class MarkAllReadTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { m_start.reset(); }

    void theNodesSubscriptionsAreMarkedInTheirCacheFiles_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("unreadOnDisk"); // Monde, Tennis, Club, Blog
        QTest::addColumn<QStringList>("captions");
        const QStringList clubRead{"Favoris (3) *", "  Actualités (3) *", "    Monde (3) *", "    Sport",
                                   "      Tennis",  "      Club",         "  Vide",          "  Blog"};
        QTest::newRow("a subscription") << "Club"
                                        << "2 2 0 3" << clubRead;
        QTest::newRow("a folder") << "Sport"
                                  << "2 0 0 3" << clubRead;
        QTest::newRow("a folder holding a folder") << "Actualités"
                                                   << "0 0 0 3" << kAllRead;
        QTest::newRow("the root") << "Favoris"
                                  << "0 0 0 0" << kAllRead;
    }

    void theNodesSubscriptionsAreMarkedInTheirCacheFiles() {
        QFETCH(QString, node);
        QFETCH(QString, unreadOnDisk);
        QFETCH(QStringList, captions);
        Start();

        m_window->rightClick(m_window->node(node));
        QAction* entry = m_window->action(tamsik::command::kMarkAllRead);
        QVERIFY(entry->isEnabled());
        entry->trigger();

        QTRY_VERIFY_WITH_TIMEOUT(!marker()->isMarking(), kWait);
        QCOMPARE(UnreadOnDisk(), unreadOnDisk);
        QCOMPARE(Captions(m_window->tvw()), captions);
        QCOMPARE(tree()->unreadTotal(), captions.first().contains(QLatin1String("(3)")) ? 3 : 0);
    }

    void theFeedOnDisplayShowsItsMarksAtOnceAndKeepsThem() {
        Start();
        m_window->click(m_window->node("Blog"));
        QCOMPARE(BoldRows(), QStringList({"Neuf un", "Neuf deux", "Neuf trois"}));

        m_window->rightClick(m_window->node("Blog"));
        m_window->action(tamsik::command::kMarkAllRead)->trigger();

        // Before the event loop turns: the feed on display is marked where it is.
        QCOMPARE(BoldRows(), QStringList());
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog"));
        QCOMPARE(UnreadOnDisk(), QStringLiteral("2 2 3 0"));
        // Showing another feed saves Blog's marks again, as they now are.
        m_window->click(m_window->node("Monde"));
        QCOMPARE(UnreadOnDisk(), QStringLiteral("2 2 3 0"));
    }

    void theShortcutMarksTheCurrentNodeAndTheFeedKeptBehindAFolder() {
        Start();
        // Club stays loaded while its folder is chosen: its next save must not undo the marks.
        m_window->click(m_window->node("Club"));
        m_window->click(m_window->node("Actualités"));
        QVERIFY(m_window->tvw()->hasFocus());

        QTest::keySequence(m_window->tvw(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));

        QTRY_VERIFY_WITH_TIMEOUT(!marker()->isMarking(), kWait);
        QCOMPARE(UnreadOnDisk(), QStringLiteral("0 0 0 3"));
        m_window->click(m_window->node("Monde"));
        QCOMPARE(UnreadOnDisk(), QStringLiteral("0 0 0 3"));
        QCOMPARE(Captions(m_window->tvw()), kAllRead);
    }

    void theListsPopUpMarksTheFeedOnDisplayAndSavesIt() {
        Start();
        m_window->click(m_window->node("Blog"));

        QVERIFY(m_window->dispatch.dispatch(tamsik::command::kMarkAllItemsRead));

        QCOMPARE(BoldRows(), QStringList());
        QCOMPARE(m_window->node("Blog")->text(0), QStringLiteral("Blog"));
        QCOMPARE(UnreadOnDisk(), QStringLiteral("2 2 3 0"));
    }

    void aCacheFileThatCannotBeWrittenKeepsItsCountAndIsNamed() {
        Start();
        const QByteArray before = Contents("6");
        m_window->tvw()->setCurrentItem(m_window->node("Club"));
        {
            tamsik::test::FileSizeLimit full(64);
            QVERIFY(full.engaged());
            QVERIFY(m_window->dispatch.dispatch(tamsik::command::kMarkAllRead));
        }
        QVERIFY(!marker()->isMarking());
        QCOMPARE(m_window->window.statePanel()->text(),
                 QStringLiteral("Les messages de « Club » n'ont pas pu être marqués comme lus."));
        QCOMPARE(Contents("6"), before);
        // The count is the file's, no longer the one feeds.xml kept.
        QCOMPARE(m_window->node("Club")->text(0), QStringLiteral("Club (3)"));
    }

private:
    // Monde and Tennis hold 2 unread items, Club and Blog 3; feeds.xml says Monde 3, Tennis 0,
    // Club 4, and nothing of Blog.
    void Start() {
        m_start = std::make_unique<UnreadTreeWindow>(std::initializer_list<const char*>{"2", "4"},
                                                     std::initializer_list<const char*>{"6", "10"});
        QVERIFY(m_start->data.isValid());
        QVERIFY(m_start->shown);
        m_data = &m_start->data;
        m_window = m_start->window.get();
    }

    // The unread items of Monde, Tennis, Club and Blog as their cache files hold them.
    QString UnreadOnDisk() const {
        QStringList counts;
        for (const char* key : {"2", "4", "6", "10"}) {
            tamsik::FeedDocument cache;
            counts << (cache.load(tamsik::ToPath(m_data->cacheFile(key))) == tamsik::FeedLoad::Loaded
                           ? QString::number(tamsik::CountUnread(cache))
                           : QStringLiteral("-"));
        }
        return counts.join(QLatin1Char(' '));
    }

    QByteArray Contents(const char* key) const {
        QFile file(m_data->cacheFile(key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The titles the list shows in bold: its unread items.
    QStringList BoldRows() const {
        QStringList titles;
        QTreeWidget* rows = m_window->window.lvwItems();
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            if (rows->topLevelItem(row)->font(0).bold()) {
                titles << rows->topLevelItem(row)->text(0);
            }
        }
        return titles;
    }

    SubscriptionTree* tree() const { return m_window->tree; }
    MarkAllRead* marker() const { return m_window->panes.markAllRead; }

    std::unique_ptr<UnreadTreeWindow> m_start;
    DataDirectory* m_data = nullptr;
    TreeWindow* m_window = nullptr;
};

QTEST_MAIN(MarkAllReadTest)
#include "MarkAllReadTest.moc"
