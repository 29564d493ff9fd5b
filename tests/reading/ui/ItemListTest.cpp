/*
 * Drives the item list of the main window through real clicks, keys, menu entries and filter text,
 * then checks the rows shown, the feed document and the pages asked for. Before each test, and
 * each data row of a test, a window is built on a temporary copy of a feed file and filled, so
 * changes made by one test do not reach the next. Four of the feed's five items are listed; the
 * item with index 1 is already deleted. Page requests go to a recorder instead of a browser, and
 * most tests clear it just before the action they measure. Rows are looked up by title and matched
 * to the document through the index stored in their first column.
 */
#include "reading/ui/ItemList.h"

#include <ctime>
#include <filesystem>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/core/Settings.h"
#include "app/ui/CommandBars.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemFilterBar.h"
#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/ui/FeedOnDisplay.h"
#include "support/ui/CommandDispatch.h"
#include "support/ui/Pictures.h"

using tamsik::CommandBars;
using tamsik::CommandDispatch;
using tamsik::FeedDocument;
using tamsik::FeedLoad;
using tamsik::FeedOnDisplay;
using tamsik::frmPrinc;
using tamsik::ItemList;
using tamsik::ItemPageDisplay;
using tamsik::ListPicture;
using tamsik::Settings;
namespace Pictures = tamsik::Pictures;

namespace {

// The browser pane as the list sees it: every page asked for, in order.
struct RecordingPages : ItemPageDisplay {
    void ShowChannelPage() override { shown.append(QStringLiteral("channel")); }
    // The index is the item's place in the document, not its row: alpha is on the second row, but
    // its page is recorded as "item 2" because the deleted item 1 still counts.
    void ShowItemPage(int index) override { shown.append(QStringLiteral("item %1").arg(index)); }
    QStringList shown;
};

// The main window with its menus, the feed on display and the item list, as the program wires
// them. The dispatch outlives the window, as the application's does.
struct Fixture {
    explicit Fixture(const Settings& initial, const std::filesystem::path& feedPath)
        : settings(initial)
        , window(settings)
        , bars(window, settings, dispatch) {
        // The document must be loaded before the list is asked to fill. The result is kept in a
        // member so that Start can check it once construction is over.
        loaded = feed.load(feedPath);
        list =
            new ItemList(*window.lvwItems(), *window.itemFilterBar(), bars, dispatch, feed, settings, pages);
        list->Follow(display);
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the window reads the settings copy, and the bars need window, settings and
    // dispatch, so each stands after what it uses.
    Settings settings;
    CommandDispatch dispatch;
    frmPrinc window;
    CommandBars bars;
    FeedOnDisplay display;
    // This refers to the document inside the display, so a change made through either name is seen
    // by both. It has to come after display.
    FeedDocument& feed = display.m_cCurrentFeed;
    FeedLoad loaded = FeedLoad::FileNotFound;
    RecordingPages pages;
    ItemList* list = nullptr; // owned by the window
};

// QIcon has no equality operator, so icons are compared by their pixels at size 16. An empty icon
// gives a null image, and two null images are equal, which Images relies on for columns without an
// arrow.
QImage Rendered(const QIcon& icon) {
    return icon.pixmap(16).toImage();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the test of the same name, and init and cleanup run around each of those rows.
class ItemListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Converted dates are shown on the local clock; these tests read it as UTC.
        qputenv("TZ", "UTC");
        ::tzset();
    }

    // A negative read time turns automatic marking off, so an item changes state only where a test
    // makes it. Tests of the delay call Start again with their own value.
    void init() { Start(-1); }
    void cleanup() { m_fixture.reset(); }

    // The keys skip 1 because that item is already deleted in the feed. Building the fixture and
    // filling the list together must ask for the channel page exactly once.
    void fillShowsOneRowPerItemNotDeletedInDocumentOrder() {
        QCOMPARE(Titles(), QStringList({"Bravo", "alpha", "Charlie", "Delta"}));
        QList<int> keys;
        for (int row = 0; row < lvw()->topLevelItemCount(); ++row) {
            keys.append(lvw()->topLevelItem(row)->data(0, Qt::UserRole).toInt());
        }
        QCOMPARE(keys, QList<int>({0, 2, 3, 4}));
        QCOMPARE(pages(), QStringList({"channel"}));
    }

    void fillShowsTheCellsOfEachRow_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("read, rfc date on the local clock")
            << "Bravo"
            << QStringList{"Bravo", "r", "07/09/2002 08:00:00", "10/09/2002 08:00:00", "Ana", "Vie"};
        // A missing publication date gives an empty cell rather than a substitute date, while the
        // download date is still shown.
        QTest::newRow("unread, no date, download date as the document gives it")
            << "alpha" << QStringList{"alpha", "u", "", "09/09/2002 08:00:00", "Carl", "Art"};
        QTest::newRow("unread, gmt date")
            << "Charlie"
            << QStringList{"Charlie", "u", "07/09/2002 09:30:00", "09/09/2002 07:00:00", "bea", "Zen"};
        QTest::newRow("read, iso date")
            << "Delta"
            << QStringList{"Delta", "r", "30/08/2002 12:00:00", "01/10/2002 08:00:00", "Dan", "Art"};
    }

    void fillShowsTheCellsOfEachRow() {
        QFETCH(QString, title);
        QFETCH(QStringList, cells);
        QTreeWidgetItem* row = Row(title);
        QStringList shown;
        // All six columns are read, including the category, which starts hidden but still has its
        // text.
        for (int column = 0; column < lvw()->columnCount(); ++column) {
            shown.append(row->text(column));
        }
        QCOMPARE(shown, cells);
        // The expected state letter also decides the look of the row: "r" means a plain title and
        // the read mark, "u" a bold title and the unread mark.
        const bool read = cells[1] == QLatin1String("r");
        QCOMPARE(row->font(0).bold(), !read);
        QCOMPARE(Rendered(row->icon(1)),
                 Rendered(Pictures::list(read ? ListPicture::ReadMark : ListPicture::UnreadMark)));
        QCOMPARE(Rendered(row->icon(0)), Rendered(Pictures::list(ListPicture::ItemRow)));
    }

    void fillDisablesTheItemButtonsOfTheBrowserToolbar() {
        // Both buttons are switched on first, so finding them off afterwards can only be the work
        // of the fill.
        for (const char* key : {"browser_comments", "browser_attachment"}) {
            m_fixture->bars.action(key)->setEnabled(true);
        }
        m_fixture->list->FillItemList();
        QVERIFY(!m_fixture->bars.action("browser_comments")->isEnabled());
        QVERIFY(!m_fixture->bars.action("browser_attachment")->isEnabled());
    }

    void fillDuringAnUpdateLeavesTheBrowserPaneAlone() {
        // Start has already recorded a channel page, so the record is emptied first. The rows must
        // still be rebuilt during an update; only the page request is held back.
        pages().clear();
        m_fixture->list->setUpdating(true);
        m_fixture->list->FillItemList();
        QCOMPARE(Titles().size(), 4);
        QVERIFY(pages().isEmpty());
    }

    void aFeedWhoseItemsAreAllDeletedGivesAnEmptyListAndTheChannelPage() {
        // Deleting marks an item and leaves the count at five, so the loop reaches each index.
        // Index 1 is simply deleted a second time.
        for (int i = 0; i < m_fixture->feed.itemCount(); ++i) {
            m_fixture->feed.deleteItem(i);
        }
        pages().clear();
        m_fixture->list->FillItemList();
        QCOMPARE(lvw()->topLevelItemCount(), 0);
        QCOMPARE(pages(), QStringList({"channel"}));
    }

    // Text sorts by character code, so "alpha" follows "Delta", and the author "bea" follows
    // "Dan". Dates sort by value: as text, 01/10/2002 would come before 09/09/2002, yet Delta is
    // last by download date. Alpha and Delta share the category Art and stay in that order in both
    // directions, so a descending sort is not just the ascending one reversed.
    void headerClicksSortEachKindOfColumnInBothOrders_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        QTest::newRow("title, capitals first") << 0 << QStringList{"Bravo", "Charlie", "Delta", "alpha"}
                                               << QStringList{"alpha", "Delta", "Charlie", "Bravo"};
        QTest::newRow("read state, read first") << 1 << QStringList{"Bravo", "Delta", "alpha", "Charlie"}
                                                << QStringList{"alpha", "Charlie", "Bravo", "Delta"};
        QTest::newRow("publication date by value, no date first")
            << 2 << QStringList{"alpha", "Delta", "Bravo", "Charlie"}
            << QStringList{"Charlie", "Bravo", "Delta", "alpha"};
        QTest::newRow("download date by value, not text")
            << 3 << QStringList{"Charlie", "alpha", "Bravo", "Delta"}
            << QStringList{"Delta", "Bravo", "alpha", "Charlie"};
        QTest::newRow("author") << 4 << QStringList{"Bravo", "alpha", "Delta", "Charlie"}
                                << QStringList{"Charlie", "Delta", "alpha", "Bravo"};
        QTest::newRow("category, equal cells keep their order")
            << 5 << QStringList{"alpha", "Delta", "Bravo", "Charlie"}
            << QStringList{"Charlie", "Bravo", "alpha", "Delta"};
    }

    // The first click on a column sorts it ascending and the second click on the same column
    // reverses it. The arrow is checked twice, as the picture on the header item and as the
    // header's own sort indicator, because the two are separate states.
    void headerClicksSortEachKindOfColumnInBothOrders() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        QCOMPARE(SortArrow(), QString("none"));
        ClickHeader(column);
        QCOMPARE(Titles(), ascending);
        QCOMPARE(HeaderImages(), Images(column, ListPicture::SortAscending));
        QCOMPARE(SortArrow(), QStringLiteral("%1 ascending").arg(column));
        ClickHeader(column);
        QCOMPARE(Titles(), descending);
        QCOMPARE(HeaderImages(), Images(column, ListPicture::SortDescending));
        QCOMPARE(SortArrow(), QStringLiteral("%1 descending").arg(column));
    }

    // A fill puts the rows in document order again.
    void theSortArrowLeavesWhenTheListIsFilledAgain() {
        const QStringList documentOrder = Titles();
        ClickHeader(2);
        // The second click leaves Charlie, Bravo, Delta, alpha, which differs from document order,
        // so the comparison after the fill shows that the rows really were put back.
        ClickHeader(2);
        QCOMPARE(SortArrow(), QString("2 descending"));

        m_fixture->list->FillItemList();

        QCOMPARE(Titles(), documentOrder);
        QCOMPARE(SortArrow(), QString("none"));
    }

    // Charlie moves to another row with each sort but must remain the current item. Comparing the
    // images of all columns also shows that the arrow of column 0 was taken away when column 4
    // received its own.
    void sortingAnotherColumnMovesTheArrowAndKeepsTheCurrentRow() {
        lvw()->setCurrentItem(Row("Charlie"));
        ClickHeader(0);
        ClickHeader(4);
        QCOMPARE(HeaderImages(), Images(4, ListPicture::SortAscending));
        QCOMPARE(SortArrow(), QString("4 ascending"));
        QCOMPARE(m_fixture->list->currentItem(), Row("Charlie"));
    }

    void sortingByTheReadColumnGroupsAnItemByItsNewState() {
        lvw()->setCurrentItem(Row("Bravo"));
        // The argument is true for unread and false for read. Bravo becomes unread here, so Delta
        // is the one read item left, and the three unread ones follow in document order.
        m_fixture->list->MarkSelectedItem(true);
        ClickHeader(1);
        QCOMPARE(Titles(), QStringList({"Delta", "Bravo", "alpha", "Charlie"}));
    }

    void draggingAHeaderSectionMovesTheColumnWithoutSorting() {
        QHeaderView* header = lvw()->header();
        const QStringList documentOrder = Titles();
        // The press lands 30 pixels inside the title section, away from its edge, where a drag
        // would resize the column instead of moving it.
        const QPoint from(header->sectionViewportPosition(tamsik::kColumnTitle) + 30, header->height() / 2);
        // The right end of the author's section: the title goes after it.
        const QPoint to(header->sectionViewportPosition(tamsik::kColumnAuthor) +
                            header->sectionSize(tamsik::kColumnAuthor) - 2,
                        header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        // The first move, of 20 pixels, goes far enough to start the drag; the second carries the
        // section to its goal. The events are built by hand because they must report the left
        // button as held: a header ends the drag on a move without a button.
        for (const QPoint& at : {from + QPoint(20, 0), to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), header->viewport()->mapToGlobal(QPointF(at)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &move);
        }
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);

        // The title goes from place 0 to place 4 and the columns it passed shift left by one, so
        // the read column is now first. Logical column numbers do not change.
        QCOMPARE(header->visualIndex(tamsik::kColumnTitle), 4);
        QCOMPARE(header->logicalIndex(0), int(tamsik::kColumnRead));
        QCOMPARE(Titles(), documentOrder);
        QCOMPARE(SortArrow(), QString("none"));
        // The cells stay with their column.
        QCOMPARE(Row("alpha")->text(tamsik::kColumnAuthor), QStringLiteral("Carl"));
        // Charlie was unread, so a click on the read mark at its new place must mark it read. This
        // shows that a click is matched to the column under it and not to its place on screen.
        Click(Row("Charlie"), tamsik::kColumnRead, Qt::LeftButton);
        QVERIFY(m_fixture->feed.itemRead(3));
    }

    // At either end of the list the current row stays, but its page is asked for again: Down on
    // Delta still gives "item 4".
    void arrowKeysShowThePageOfTheRowTheyMoveTo_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("current");
        QTest::newRow("down") << "alpha" << int(Qt::Key_Down) << "item 3"
                              << "Charlie";
        QTest::newRow("down on the last row") << "Delta" << int(Qt::Key_Down) << "item 4"
                                              << "Delta";
        QTest::newRow("up") << "Charlie" << int(Qt::Key_Up) << "item 2"
                            << "alpha";
        QTest::newRow("up on the first row") << "Bravo" << int(Qt::Key_Up) << "item 0"
                                             << "Bravo";
    }

    void arrowKeysShowThePageOfTheRowTheyMoveTo() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, page);
        QFETCH(QString, current);
        lvw()->setCurrentItem(Row(from));
        // The record is emptied after the starting row is chosen, so that the single page expected
        // below can only come from the key.
        pages().clear();
        QTest::keyClick(lvw(), static_cast<Qt::Key>(key));
        QCOMPARE(pages(), QStringList({page}));
        QCOMPARE(m_fixture->list->currentItem(), Row(current));
    }

    // After a fill no row is current. Delete must then remove nothing, and Down must ask for no
    // page, whichever row the tree itself goes on to choose.
    void keysWithoutACurrentItemAreLeftToTheList() {
        pages().clear();
        QTest::keyClick(lvw(), Qt::Key_Delete);
        QCOMPARE(Titles().size(), 4);
        QTest::keyClick(lvw(), Qt::Key_Down);
        QVERIFY(pages().isEmpty());
    }

    void deleteKeyRemovesTheRowAndShowsTheOneThatTakesItsPlace_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("page");
        QTest::newRow("a middle row: the next one")
            << "alpha" << QStringList{"Bravo", "Charlie", "Delta"} << "Charlie"
            << "item 3";
        QTest::newRow("the last row: the one before")
            << "Delta" << QStringList{"Bravo", "alpha", "Charlie"} << "Charlie"
            << "item 3";
        QTest::newRow("the first row") << "Bravo" << QStringList{"alpha", "Charlie", "Delta"} << "alpha"
                                       << "item 2";
    }

    void deleteKeyRemovesTheRowAndShowsTheOneThatTakesItsPlace() {
        QFETCH(QString, from);
        QFETCH(QStringList, left);
        QFETCH(QString, current);
        QFETCH(QString, page);
        // The document index has to be read now, because the key takes the row away together with
        // the index stored in it.
        const int index = Row(from)->data(0, Qt::UserRole).toInt();
        lvw()->setCurrentItem(Row(from));
        pages().clear();
        QTest::keyClick(lvw(), Qt::Key_Delete);
        QCOMPARE(Titles(), left);
        QCOMPARE(m_fixture->list->currentItem(), Row(current));
        QCOMPARE(pages(), QStringList({page}));
        // Saved at once, marked deleted rather than removed.
        FeedDocument saved;
        // A second document reads the file from disk, and no save is called in this test, so the
        // deletion must have been written by the key itself.
        QCOMPARE(saved.load(m_feedPath), tamsik::FeedLoad::Loaded);
        QCOMPARE(saved.itemCount(), 5);
        QVERIFY(saved.itemDeleted(index));
    }

    // Three of the four rows are removed by direct calls and the last by the key. The first row is
    // made current each time, so the loop does not depend on which row a deletion selects.
    void deletingTheOnlyRowLeavesAnEmptyListAndShowsTheChannelPage() {
        for (int i = 0; i < 3; ++i) {
            lvw()->setCurrentItem(lvw()->topLevelItem(0));
            m_fixture->list->DeleteSelectedItem();
        }
        lvw()->setCurrentItem(lvw()->topLevelItem(0));
        pages().clear();
        QTest::keyClick(lvw(), Qt::Key_Delete);
        QCOMPARE(lvw()->topLevelItemCount(), 0);
        QCOMPARE(pages(), QStringList({"channel"}));
    }

    // Unlike the Delete key, which shows the page of the next row, the pop-up entry must leave the
    // browser pane as it was. Both mark the item deleted in the document.
    void deleteFromThePopUpRemovesTheRowAndLeavesThePageAlone() {
        lvw()->setCurrentItem(Row("alpha"));
        pages().clear();
        m_fixture->bars.action("mnuPopLvwSupprimer")->trigger();
        QCOMPARE(Titles(), QStringList({"Bravo", "Charlie", "Delta"}));
        QVERIFY(pages().isEmpty());
        QVERIFY(m_fixture->feed.itemDeleted(2));
    }

    void popUpMarksChangeTheBoldTitleTheMarkAndTheDocument_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("read");
        QTest::newRow("unread item marked read") << "Charlie"
                                                 << "mnuPopLvwMarkAsRead" << true;
        QTest::newRow("read item marked unread") << "Bravo"
                                                 << "mnuPopLvwMarkAsUnread" << false;
        // Marking sets a state and does not toggle it, so an item already read stays read.
        QTest::newRow("read item marked read again") << "Delta"
                                                     << "mnuPopLvwMarkAsRead" << true;
    }

    void popUpMarksChangeTheBoldTitleTheMarkAndTheDocument() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(bool, read);
        // The row pointer is used again after the command, so marking has to change the row in
        // place. A command that refilled the list would delete this row and leave the pointer
        // dangling.
        QTreeWidgetItem* row = Row(title);
        lvw()->setCurrentItem(row);
        m_fixture->bars.action(key)->trigger();
        QCOMPARE(row->font(0).bold(), !read);
        QCOMPARE(row->text(1), read ? QStringLiteral("r") : QStringLiteral("u"));
        QCOMPARE(Rendered(row->icon(1)),
                 Rendered(Pictures::list(read ? ListPicture::ReadMark : ListPicture::UnreadMark)));
        QCOMPARE(m_fixture->feed.itemRead(row->data(0, Qt::UserRole).toInt()), read);
    }

    void marksActOnTheCurrentItemAloneWhenSeveralRowsAreSelected() {
        lvw()->setCurrentItem(Row("alpha"));
        // Selecting a second row this way leaves alpha as the current item. The commands must
        // follow the current item, so Charlie stays unread and is still there after the deletion.
        Row("Charlie")->setSelected(true);
        QCOMPARE(lvw()->selectedItems().size(), 2);
        m_fixture->list->MarkSelectedItem(false);
        QVERIFY(m_fixture->feed.itemRead(2));
        QVERIFY(!m_fixture->feed.itemRead(3));
        QVERIFY(Row("Charlie")->font(0).bold());
        m_fixture->list->DeleteSelectedItem();
        QCOMPARE(Titles(), QStringList({"Bravo", "Charlie", "Delta"}));
    }

    // The list is freshly filled and has no current item, so both commands must return without
    // touching a row or the document.
    void commandsWithoutACurrentItemDoNothing() {
        m_fixture->list->MarkSelectedItem(false);
        m_fixture->list->DeleteSelectedItem();
        QCOMPARE(Titles().size(), 4);
        QVERIFY(!m_fixture->feed.itemRead(2));
    }

    void rightClickOffersTheMarkThatChangesTheState_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("read");
        QTest::newRow("unread") << "alpha" << false;
        QTest::newRow("read") << "Bravo" << true;
    }

    void rightClickOffersTheMarkThatChangesTheState() {
        QFETCH(QString, title);
        QFETCH(bool, read);
        lvw()->setCurrentItem(Row(title));
        Click(Row(title), 0, Qt::RightButton);
        QMenu* popUp = m_fixture->bars.menu("mnuPopUpListView");
        QVERIFY(popUp != nullptr);
        // The menu may open a little after the click returns, so the check runs the event loop
        // until it is visible. It is closed at the end so that an open pop-up does not hold the
        // input of the next test.
        QTRY_VERIFY(popUp->isVisible());
        QCOMPARE(m_fixture->bars.action("mnuPopLvwMarkAsRead")->isEnabled(), !read);
        QCOMPARE(m_fixture->bars.action("mnuPopLvwMarkAsUnread")->isEnabled(), read);
        QVERIFY(m_fixture->bars.action("send_mail")->isEnabled());
        popUp->close();
    }

    void leftClickOnTheTitleShowsTheItemPage() {
        Click(Row("Charlie"), 0, Qt::LeftButton);
        // The leading "channel" comes from the fill in Start, as the record is not emptied here.
        QCOMPARE(pages(), QStringList({"channel", "item 3"}));
        QCOMPARE(m_fixture->list->currentItem(), Row("Charlie"));
    }

    void leftClickOnTheReadMarkTogglesItAndLeavesTheRowUnselected_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("readAfter");
        QTest::newRow("read becomes unread") << "Bravo" << false;
        QTest::newRow("unread becomes read") << "Charlie" << true;
    }

    // A click in the read column acts like a switch: the state flips, but the row is not selected
    // and no page is shown.
    void leftClickOnTheReadMarkTogglesItAndLeavesTheRowUnselected() {
        QFETCH(QString, title);
        QFETCH(bool, readAfter);
        QTreeWidgetItem* row = Row(title);
        pages().clear();
        Click(row, 1, Qt::LeftButton);
        QCOMPARE(m_fixture->feed.itemRead(row->data(0, Qt::UserRole).toInt()), readAfter);
        QCOMPARE(row->font(0).bold(), !readAfter);
        QVERIFY(!row->isSelected());
        QVERIFY(pages().isEmpty());
    }

    void aClickBelowTheLastRowDoesNothing() {
        lvw()->setCurrentItem(Row("alpha"));
        pages().clear();
        // The window is tall enough for four rows to leave blank space at the bottom. The itemAt
        // check guards that assumption, since a click that hit a row would test something else.
        const QPoint below(10, lvw()->viewport()->height() - 2);
        QVERIFY(lvw()->itemAt(below) == nullptr);
        QTest::mouseClick(lvw()->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseClick(lvw()->viewport(), Qt::RightButton, {}, below);
        QVERIFY(pages().isEmpty());
        QCOMPARE(m_fixture->list->currentItem(), Row("alpha"));
        // With alpha current, a right click on blank space opens neither menu. The header pop-up
        // opens there only when there is no current item, as the next test checks.
        QVERIFY(!m_fixture->bars.menu("mnuPopUpListView")->isVisible());
        QVERIFY(!m_fixture->bars.menu("mnuPopUpListViewHeader")->isVisible());
        QVERIFY(!m_fixture->feed.itemRead(2));
    }

    void rightClickWithoutACurrentItemShowsTheHeaderPopUp() {
        const QPoint below(10, lvw()->viewport()->height() - 2);
        QTest::mouseClick(lvw()->viewport(), Qt::RightButton, {}, below);
        QMenu* popUp = m_fixture->bars.menu("mnuPopUpListViewHeader");
        QVERIFY(popUp != nullptr);
        QTRY_VERIFY(popUp->isVisible());
        popUp->close();
    }

    // The author column starts at the 140 given by Start and returns to it. The category starts at
    // width 0, so it has no earlier width to return to and takes 100.
    void headerPopUpHidesAColumnAndBringsItBackAtItsWidth_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("widthBack");
        QTest::newRow("a column shown at start comes back at its width") << "mnuPopLvwHdrAuthor" << 4 << 140;
        QTest::newRow("a column hidden at start comes back at the built-in width")
            << "mnuPopLvwHdrCategory" << 5 << 100;
        QTest::newRow("the title") << "mnuPopLvwHdrTitle" << 0 << 250;
    }

    void headerPopUpHidesAColumnAndBringsItBackAtItsWidth() {
        QFETCH(QString, key);
        QFETCH(int, column);
        QFETCH(int, widthBack);
        QAction* entry = m_fixture->bars.action(key);
        const bool shownAtStart = !lvw()->isColumnHidden(column);
        QCOMPARE(entry->isChecked(), shownAtStart);
        // A column hidden at the start skips the hiding step, so the one trigger below brings it
        // into view. In both cases the entry's check mark must follow the column.
        if (shownAtStart) {
            entry->trigger();
            QVERIFY(lvw()->isColumnHidden(column));
            QVERIFY(!entry->isChecked());
        }
        entry->trigger();
        QVERIFY(!lvw()->isColumnHidden(column));
        QCOMPARE(lvw()->columnWidth(column), widthBack);
        QVERIFY(entry->isChecked());
    }

    void aReadTimeOfZeroMarksTheItemReadWhenItsPageIsShown() {
        // This replaces the fixture made by init, so rows and menus must be fetched after it.
        Start(0);
        Click(Row("Charlie"), 0, Qt::LeftButton);
        QCOMPARE(pages().last(), QStringLiteral("item 3"));
        QVERIFY(m_fixture->feed.itemRead(3));
        QVERIFY(!Row("Charlie")->font(0).bold());
    }

    void aPositiveReadTimeMarksTheItemReadAfterTheDelay() {
        Start(50);
        Click(Row("Charlie"), 0, Qt::LeftButton);
        QVERIFY(m_fixture->list->timRead()->isActive());
        QCOMPARE(m_fixture->list->timRead()->interval(), 50);
        // The item must still be unread while the timer runs. The next check waits for the change,
        // and the timer must then have stopped instead of repeating.
        QVERIFY(!m_fixture->feed.itemRead(3));
        QTRY_VERIFY(m_fixture->feed.itemRead(3));
        QVERIFY(!Row("Charlie")->font(0).bold());
        QVERIFY(!m_fixture->list->timRead()->isActive());
    }

    // The timer marks whichever item is current when it ends, not the one that started it. Charlie
    // is left before its 50 ms are over, so alpha, item 2, becomes read and Charlie does not.
    void theDelayMarksTheItemCurrentWhenItEnds() {
        Start(50);
        Click(Row("Charlie"), 0, Qt::LeftButton);
        QTest::keyClick(lvw(), Qt::Key_Up); // alpha, unread: the count starts again
        QTRY_VERIFY(m_fixture->feed.itemRead(2));
        QVERIFY(!m_fixture->feed.itemRead(3));
    }

    void aNegativeReadTimeNeverMarksAutomatically() {
        Start(-1);
        Click(Row("Charlie"), 0, Qt::LeftButton);
        QVERIFY(!m_fixture->list->timRead()->isActive());
        QTest::qWait(100);
        QVERIFY(!m_fixture->feed.itemRead(3));
        QVERIFY(Row("Charlie")->font(0).bold());
    }

    // Each word typed must be found somewhere in the row, not all in one cell: "dan art" finds
    // Delta by its author Dan and its category Art. The category is searched although its column
    // starts hidden. The download dates hold 2002 in each row too, so the empty result for "2002"
    // covers both date columns.
    void theFilterShowsOnlyTheRowsHoldingEveryWordTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a word of the category") << "art" << false << QStringList{"alpha", "Delta"};
        QTest::newRow("an author, whatever the case") << "ANA" << false << QStringList{"Bravo"};
        QTest::newRow("letters inside the title") << "har" << false << QStringList{"Charlie"};
        QTest::newRow("every word, in any order") << "dan art" << false << QStringList{"Delta"};
        QTest::newRow("accents typed are not needed") << "\u00C0rt" << false << QStringList{"alpha", "Delta"};
        QTest::newRow("no row holds it") << "zz" << false << QStringList{};
        QTest::newRow("unread only") << "" << true << QStringList{"alpha", "Charlie"};
        QTest::newRow("unread only, and a word") << "art" << true << QStringList{"alpha"};
        QTest::newRow("publication dates are not searched") << "2002" << false << QStringList{};
    }

    void theFilterShowsOnlyTheRowsHoldingEveryWordTyped() {
        QFETCH(QString, typed);
        QFETCH(bool, unreadOnly);
        QFETCH(QStringList, shown);
        filterBox()->setText(typed);
        unreadOnlyBox()->setChecked(unreadOnly);
        QCOMPARE(ShownTitles(), shown);
        // The filter hides rows without removing them, so the tree still holds all four.
        QCOMPARE(Titles().size(), 4);
    }

    // All four rows hold an "a". "ar" drops Bravo, whose cells are Bravo, Ana and Vie, and keeps
    // Charlie for the letters in its title. "art" drops Charlie and leaves the two rows of
    // category Art.
    void typingNarrowsTheListAtEachKeystroke() {
        QTest::keyClicks(filterBox(), "a");
        QCOMPARE(ShownTitles(), QStringList({"Bravo", "alpha", "Charlie", "Delta"}));
        QTest::keyClicks(filterBox(), "r");
        QCOMPARE(ShownTitles(), QStringList({"alpha", "Charlie", "Delta"}));
        QTest::keyClicks(filterBox(), "t");
        QCOMPARE(ShownTitles(), QStringList({"alpha", "Delta"}));
    }

    void clearingTheFilterShowsTheListAsBeforeWithTheSameItemSelected() {
        lvw()->setCurrentItem(Row("Bravo"));
        filterBox()->setText(QStringLiteral("art"));
        unreadOnlyBox()->setChecked(true);
        QCOMPARE(ShownTitles(), QStringList({"alpha"}));
        // Bravo is hidden by the filter, so the list reports no current item and the index -1. The
        // choice is still remembered and returns once the row is shown again.
        QVERIFY(m_fixture->list->currentItem() == nullptr);
        QCOMPARE(m_fixture->list->currentItemIndex(), -1);

        unreadOnlyBox()->setChecked(false);
        filterBox()->clear();

        QCOMPARE(ShownTitles(), QStringList({"Bravo", "alpha", "Charlie", "Delta"}));
        QCOMPARE(m_fixture->list->currentItem(), Row("Bravo"));
        QVERIFY(Row("Bravo")->isSelected());
    }

    // A row chosen while the filter is on replaces the remembered one, so clearing the filter must
    // not bring Bravo back.
    void anItemChosenWhileFilteredStaysChosenWhenTheFilterIsCleared() {
        lvw()->setCurrentItem(Row("Bravo"));
        filterBox()->setText(QStringLiteral("art"));
        Click(Row("Delta"), 0, Qt::LeftButton);
        QCOMPARE(pages().last(), QStringLiteral("item 4"));
        filterBox()->clear();
        QCOMPARE(m_fixture->list->currentItem(), Row("Delta"));
        QVERIFY(!Row("Bravo")->isSelected());
    }

    // The filter "art" shows alpha and Delta with Charlie hidden between them. Down from alpha
    // must therefore give item 4 and not item 3, and the rows shown at either end behave like the
    // ends of a full list.
    void arrowKeysMoveAmongTheRowsShown_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("current");
        QTest::newRow("down past a hidden row") << "alpha" << int(Qt::Key_Down) << "item 4"
                                                << "Delta";
        QTest::newRow("down on the last row shown") << "Delta" << int(Qt::Key_Down) << "item 4"
                                                    << "Delta";
        QTest::newRow("up past a hidden row") << "Delta" << int(Qt::Key_Up) << "item 2"
                                              << "alpha";
        QTest::newRow("up on the first row shown") << "alpha" << int(Qt::Key_Up) << "item 2"
                                                   << "alpha";
    }

    void arrowKeysMoveAmongTheRowsShown() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, page);
        QFETCH(QString, current);
        filterBox()->setText(QStringLiteral("art"));
        lvw()->setCurrentItem(Row(from));
        pages().clear();
        QTest::keyClick(lvw(), static_cast<Qt::Key>(key));
        QCOMPARE(pages(), QStringList({page}));
        QCOMPARE(m_fixture->list->currentItem(), Row(current));
    }

    // No shown row follows Delta, so the choice falls back past the hidden Charlie to alpha. After
    // the second deletion Bravo and Charlie are still in the tree but hidden, and this counts as
    // an empty list: the channel page is shown.
    void deleteOnTheLastRowShownSelectsTheRowShownBeforeIt() {
        filterBox()->setText(QStringLiteral("art"));
        lvw()->setCurrentItem(Row("Delta"));
        pages().clear();
        QTest::keyClick(lvw(), Qt::Key_Delete);
        QCOMPARE(Titles(), QStringList({"Bravo", "alpha", "Charlie"}));
        QCOMPARE(m_fixture->list->currentItem(), Row("alpha"));
        QCOMPARE(pages(), QStringList({"item 2"}));
        QTest::keyClick(lvw(), Qt::Key_Delete);
        QCOMPARE(ShownTitles(), QStringList{});
        QCOMPARE(pages(), QStringList({"item 2", "channel"}));
    }

    void aSortKeepsTheFilteredRowsHidden() {
        filterBox()->setText(QStringLiteral("art"));
        ClickHeader(0);
        // The hidden state moves with its row. Delta now stands before alpha because capitals sort
        // first, and Bravo and Charlie stay hidden at their new places.
        QCOMPARE(ShownTitles(), QStringList({"Delta", "alpha"}));
        QCOMPARE(Titles(), QStringList({"Bravo", "Charlie", "Delta", "alpha"}));
    }

    void theFilterStaysWhenTheFeedOnDisplayIsReadAgainAfterAnUpdate() {
        filterBox()->setText(QStringLiteral("art"));
        lvw()->setCurrentItem(Row("Delta"));
        m_fixture->display.reload(m_feedPath, true, 0);
        QCOMPARE(filterBox()->text(), QStringLiteral("art"));
        QCOMPARE(ShownTitles(), QStringList({"alpha", "Delta"}));
        // Delta's row is looked up again after the reload, since a row pointer taken earlier may
        // no longer be valid.
        QCOMPARE(m_fixture->list->currentItem(), Row("Delta"));
    }

    // Charlie is both hidden and out of the current position when the feed is read again, so the
    // remembered choice must survive the reload for the cleared filter to restore it.
    void aCurrentItemHiddenBeforeAnUpdateComesBackWhenTheFilterIsCleared() {
        lvw()->setCurrentItem(Row("Charlie"));
        filterBox()->setText(QStringLiteral("art"));
        m_fixture->display.reload(m_feedPath, true, 0);
        QVERIFY(m_fixture->list->currentItem() == nullptr);
        filterBox()->clear();
        QCOMPARE(m_fixture->list->currentItem(), Row("Charlie"));
    }

    void anotherFeedShownClearsTheFilter() {
        filterBox()->setText(QStringLiteral("art"));
        unreadOnlyBox()->setChecked(true);
        // The path is the same one as before, yet showing a subscription clears the text and the
        // check box, whereas a reload of that path keeps the filter.
        QCOMPARE(m_fixture->display.showSubscription(m_feedPath), FeedLoad::Loaded);
        QCOMPARE(filterBox()->text(), QString());
        QVERIFY(!unreadOnlyBox()->isChecked());
        QCOMPARE(ShownTitles(), QStringList({"Bravo", "alpha", "Charlie", "Delta"}));
    }

    void aListEmptiedClearsTheFilter() {
        filterBox()->setText(QStringLiteral("art"));
        m_fixture->display.hideItems();
        QCOMPARE(lvw()->topLevelItemCount(), 0);
        QCOMPARE(filterBox()->text(), QString());
    }

private:
    // A fresh window on a fresh copy of the feed, filled.
    void Start(std::int32_t readTime) {
        // The old window goes first, so that nothing still uses the feed file when the line below
        // deletes its folder.
        m_fixture.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        const QString copy = m_dir->filePath(QStringLiteral("feed.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/rss20_item_list.xml"), copy));
        // A copy takes over the permissions of its source. If the source is read-only, the tests
        // that save a deletion could not write to the copy without this.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        m_feedPath = std::filesystem::path(copy.toStdString());
        Settings settings;
        settings.columnWidth = Settings::defaultColumnWidth;
        settings.columnWidth[tamsik::kColumnAuthor] = 140;
        // A width of 0 makes a column start hidden, which the header pop-up test and ClickHeader
        // both count on.
        settings.columnWidth[tamsik::kColumnCategory] = 0;
        settings.readTime = readTime;
        m_fixture = std::make_unique<Fixture>(settings, m_feedPath);
        QCOMPARE(m_fixture->loaded, FeedLoad::Loaded);
        m_fixture->window.resize(640, 700);
        m_fixture->window.show();
        // Clicks are sent to pixel positions, so the window must be on screen and laid out before
        // a test computes them.
        QVERIFY(QTest::qWaitForWindowExposed(&m_fixture->window));
        m_fixture->list->FillItemList();
    }

    // These helpers go through m_fixture on each call, so they stay correct after a test calls
    // Start again. A pointer kept from before that call does not.
    QTreeWidget* lvw() const { return m_fixture->window.lvwItems(); }
    QStringList& pages() { return m_fixture->pages.shown; }

    // The two filter controls are found by object name; findChild returns null if no child of that
    // type has the name.
    QLineEdit* filterBox() const { return m_fixture->window.findChild<QLineEdit*>("txtFiltre"); }
    QCheckBox* unreadOnlyBox() const { return m_fixture->window.findChild<QCheckBox*>("chkNonLus"); }

    // The titles of the rows the filter shows, in their order.
    QStringList ShownTitles() const {
        QStringList titles;
        for (int row = 0; row < lvw()->topLevelItemCount(); ++row) {
            if (!lvw()->topLevelItem(row)->isHidden()) {
                titles.append(lvw()->topLevelItem(row)->text(0));
            }
        }
        return titles;
    }

    // Rows hidden by the filter are included, which is how tests tell a hidden row from a removed
    // one.
    QStringList Titles() const {
        QStringList titles;
        for (int row = 0; row < lvw()->topLevelItemCount(); ++row) {
            titles.append(lvw()->topLevelItem(row)->text(0));
        }
        return titles;
    }

    // Returns null when no row, or more than one, has exactly this title, so the titles in the
    // feed must be unique. Filtered rows are found too.
    QTreeWidgetItem* Row(const QString& title) const {
        const QList<QTreeWidgetItem*> found = lvw()->findItems(title, Qt::MatchExactly, 0);
        return found.size() == 1 ? found.first() : nullptr;
    }

    // The x comes from the header section and the y from the row, so the click follows a column
    // that was dragged elsewhere. Both must be visible, since a hidden row or column has no area
    // to hit.
    void Click(QTreeWidgetItem* row, int column, Qt::MouseButton button) const {
        QHeaderView* header = lvw()->header();
        const QRect rect = lvw()->visualItemRect(row);
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(lvw()->viewport(), button, {}, QPoint(x, rect.center().y()));
    }

    void ClickHeader(int column) const {
        QHeaderView* header = lvw()->header();
        if (header->isSectionHidden(column)) {
            // A hidden section has no width to click on. The category is the one column Start
            // hides, so its menu entry is the one triggered, and this must happen before the
            // position is computed below.
            m_fixture->bars.action(QStringLiteral("mnuPopLvwHdrCategory"))->trigger();
        }
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // The arrow the header shows: its column and direction, or "none".
    QString SortArrow() const {
        const QHeaderView* header = lvw()->header();
        // An indicator that is switched on but points outside the real columns, such as section
        // -1, also counts as no arrow.
        if (!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0 ||
            header->sortIndicatorSection() >= lvw()->columnCount()) {
            return QStringLiteral("none");
        }
        return QStringLiteral("%1 %2")
            .arg(header->sortIndicatorSection())
            .arg(header->sortIndicatorOrder() == Qt::AscendingOrder ? "ascending" : "descending");
    }

    QList<QImage> HeaderImages() const {
        QList<QImage> images;
        for (int column = 0; column < lvw()->columnCount(); ++column) {
            images.append(Rendered(lvw()->headerItem()->icon(column)));
        }
        return images;
    }

    // The expected header has the picture on the sorted column and a null image on the others, so
    // an arrow left behind on another column makes the comparison fail.
    QList<QImage> Images(int sorted, ListPicture picture) const {
        QList<QImage> images;
        for (int column = 0; column < lvw()->columnCount(); ++column) {
            images.append(column == sorted ? Rendered(Pictures::list(picture)) : Rendered(QIcon()));
        }
        return images;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::filesystem::path m_feedPath;
    // Declared last so that it is destroyed first: the window is gone before the folder holding
    // its feed is removed. It is empty between cleanup and the next init.
    std::unique_ptr<Fixture> m_fixture;
};

// Creates the application object the widgets need and runs the tests. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(ItemListTest)
#include "ItemListTest.moc"
