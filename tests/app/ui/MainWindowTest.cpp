/*
 * Shows a real main window built from default settings and checks the geometry of its panes and
 * bands, the list's columns, the splitters, the status bar and minimising. Most tests use the
 * window that init() builds; those that need other settings at construction build their own. The
 * window and m_settings are tied together: a splitter drag is read back from the settings object
 * that was handed to the window. Band layouts travel as text, through RestoreRebarLayout into the
 * window and back out through currentRebarLayout.
 */
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWebEngineView>

#include "app/core/RebarLayout.h"
#include "app/core/Settings.h"
#include "app/ui/PaneArea.h"
#include "app/ui/SplitterBar.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/ItemFilterBar.h"

using tamsik::frmPrinc;
using tamsik::PaneArea;
using tamsik::Settings;
using tamsik::SplitterBar;

namespace {

// Sets the column widths explicitly to the defaults, the values the column tests compare with or
// replace by zero.
Settings DefaultSettings() {
    Settings settings;
    settings.columnWidth = Settings::defaultColumnWidth;
    return settings;
}

// Takes a splitter bar at its left or top edge, drags it by `distance` pixels along its moving
// axis and drops it.
void Drag(SplitterBar* bar, int distance) {
    // Only the bar of this name moves sideways; a bar of another name is dragged up or down.
    const bool across = bar->objectName() == QLatin1String("picHorizontalSplit");
    // Taken at coordinate 0 of the moving axis, so the pointer ends exactly `distance` pixels from
    // the bar's leading edge.
    const QPoint start = across ? QPoint(0, bar->height() / 2) : QPoint(bar->width() / 2, 0);
    const QPoint end = start + (across ? QPoint(distance, 0) : QPoint(0, distance));
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand so that the move reports the left button as held, which marks a drag rather
    // than a hover. sendEvent delivers it before returning, so the bar has handled it by the time
    // of the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), bar->mapToGlobal(QPointF(end)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
}

// Counts the events of one type a widget receives while it lives.
class EventCounter : public QObject {
public:
    // The count belongs to the caller and is held by reference, so it must outlive the counter.
    EventCounter(QWidget& widget, QEvent::Type type, int& count)
        : m_type(type)
        , m_count(count) {
        // Qt drops the filter when this object is destroyed, so nothing has to be removed by hand.
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == m_type) {
            ++m_count;
        }
        // The base class returns false, so the widget still receives each event and behaves as it
        // would without the counter.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

} // namespace

// The frame of the main window: its bands, panes, splitters and status bar.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so a drag or a restored layout in one test cannot carry over to the
    // next.
    void init() {
        m_settings = DefaultSettings();
        m_window = std::make_unique<frmPrinc>(m_settings);
        // The drag distances below are measured against this size.
        m_window->resize(816, 604);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The window goes first, so init() replaces the settings while no window is using them.
    void cleanup() { m_window.reset(); }

    void buildsEveryPaneUnderItsControlName() {
        for (const char* name : {"tbrMenu",
                                 "cToolbar1",
                                 "StyleBar",
                                 "fraToolbar",
                                 "tvwFavoris",
                                 "fraItems",
                                 "lblFiltre",
                                 "txtFiltre",
                                 "chkNonLus",
                                 "lvwItems",
                                 "cToolbarHost1",
                                 "WebBrowser1",
                                 "picHorizontalSplit",
                                 "picVerticalSplit",
                                 "stabPrinc",
                                 "state",
                                 "progressbar",
                                 "glue",
                                 "prbChargement",
                                 "Image1"}) {
            // Looked up as plain QWidget, so the name counts and not the class; the name is also
            // the message, to tell which pane is missing.
            QVERIFY2(m_window->findChild<QWidget*>(name) != nullptr, name);
        }
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Tamsik 3.1"));
        QCOMPARE(m_window->findChild<QLabel*>("Label1")->text(), QStringLiteral("URL :"));
        QCOMPARE(m_window->findChild<QLineEdit*>("txtURL")->text(), QStringLiteral("http://"));
        QVERIFY(!m_window->findChild<QProgressBar*>("prbChargement")->isVisible());
    }

    void aNewStatusTextLeavesTheStatusBarsLayoutAlone() {
        // The status bar paints itself whole on a layout request, over the text of a burst.
        QStatusBar* bar = m_window->findChild<QStatusBar*>("stabPrinc");
        QVERIFY(bar != nullptr);
        // Delivers the layout requests still pending from showing the window, so that the counter
        // sees only those caused by the new texts.
        QCoreApplication::processEvents();
        int layoutRequests = 0;
        EventCounter counter(*bar, QEvent::LayoutRequest, layoutRequests);
        // Sends 21 texts whose number grows from one digit to four, so a panel that sized itself
        // to its text would ask for a new layout. Events run after each text, because Qt merges
        // pending layout requests for the same widget into one.
        for (int fetched = 0; fetched <= 2000; fetched += 100) {
            m_window->statusLine().setText(
                QStringLiteral("Synchronisation : %1 / 20000 articles").arg(fetched));
            QCoreApplication::processEvents();
        }
        // Proves that the texts did arrive; without it, zero requests could mean that nothing
        // happened.
        QCOMPARE(m_window->statePanel()->text(), QStringLiteral("Synchronisation : 2000 / 20000 articles"));
        QCOMPARE(layoutRequests, 0);
    }

    void theItemListHasItsSixColumnsAtTheirStoredWidths() {
        const QTreeWidget* list = m_window->lvwItems();
        QCOMPARE(list->columnCount(), 6);
        const QStringList captions{"Titre",  "",         "Date de publication", "Date de téléchargement",
                                   "Auteur", "Catégorie"};
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(list->headerItem()->text(column), captions[column]);
            QCOMPARE(list->columnWidth(column),
                     int(m_settings.columnWidth[static_cast<std::size_t>(column)]));
        }
    }

    void aColumnOfWidthZeroStartsHidden() {
        // The width has to be in the settings before the window is built, so this test makes its
        // own window.
        Settings settings = DefaultSettings();
        settings.columnWidth[tamsik::kColumnAuthor] = 0;
        frmPrinc window(settings);
        QVERIFY(window.lvwItems()->isColumnHidden(4));
        // The next column stays visible, so the zero affects its own column alone.
        QVERIFY(!window.lvwItems()->isColumnHidden(5));
    }

    void theColumnsStandInTheStoredOrder_data() {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("onScreen");
        QTest::newRow("built in") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4, 5};
        // The two lists are inverse to each other: `positions` gives the place of each column,
        // `onScreen` the column at each place. Here column 0 goes to place 4 and column 2 to place
        // 0, so the screen starts with 2 and has 0 in its fifth place. The other two rows are
        // their own inverses, so only this one can tell a mix-up of the two meanings.
        QTest::newRow("title and read mark last")
            << QList<int>{4, 5, 0, 1, 2, 3} << QList<int>{2, 3, 4, 5, 0, 1};
        QTest::newRow("reversed") << QList<int>{5, 4, 3, 2, 1, 0} << QList<int>{5, 4, 3, 2, 1, 0};
    }

    void theColumnsStandInTheStoredOrder() {
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, onScreen);
        Settings settings = DefaultSettings();
        for (std::size_t column = 0; column < tamsik::kColumnCount; ++column) {
            settings.columnPosition[column] = static_cast<std::int16_t>(positions[static_cast<int>(column)]);
        }
        // A hidden column still keeps its place in the order, so the expected lists contain all
        // six columns.
        settings.columnWidth[tamsik::kColumnAuthor] = 0;
        frmPrinc window(settings);
        const QHeaderView* header = window.lvwItems()->header();
        QVERIFY(header->sectionsMovable());
        QList<int> order;
        for (int place = 0; place < 6; ++place) {
            // logicalIndex turns a place on screen into a column number and counts hidden sections
            // too.
            order.append(header->logicalIndex(place));
        }
        QCOMPARE(order, onScreen);
        QVERIFY(window.lvwItems()->isColumnHidden(tamsik::kColumnAuthor));
        // The width follows the column and not the place: the title keeps its 250 pixels wherever
        // it stands.
        QCOMPARE(window.lvwItems()->columnWidth(tamsik::kColumnTitle), 250);
    }

    void theMenuBarIsAloneOnTheFirstRowAndTheOtherBandsShareTheSecond() {
        const QRect menu = m_window->tbrMenu()->geometry();
        const QRect tools = m_window->cToolbar1()->geometry();
        const QRect address = m_window->styleBar()->geometry();
        // QRect::bottom() is the last pixel row inside the rectangle, so a strict comparison means
        // that the rows do not overlap.
        QVERIFY(menu.bottom() < tools.top());
        QCOMPARE(tools.top(), address.top());
        QVERIFY(tools.right() < address.left());
    }

    void thePanesArePlacedFromTheSplitterSettings() {
        const auto* area = m_window->findChild<PaneArea*>();
        const int height = area->height();
        QCOMPARE(m_window->tvwFavoris()->geometry(), QRect(2, 3, 250, height - 5));
        // The list's pane takes the list's place; the filter row runs along its top.
        const QRect list = m_window->listPane()->geometry();
        QCOMPARE(list.left(), 250 + PaneArea::kBarThickness);
        QCOMPARE(list.top(), 3);
        QCOMPARE(list.height(), 150);
        // The list gets what the tree's 250 pixels and 7 more leave over: 559 in an area 816
        // pixels wide.
        QCOMPARE(list.width(), area->width() - 250 - 7);
        const QRect filterRow = m_window->itemFilterBar()->geometry();
        const QRect items = m_window->lvwItems()->geometry();
        // Measured inside the list's pane, hence 0 here where the pane itself stands at 3.
        QCOMPARE(filterRow.top(), 0);
        QCOMPARE(filterRow.width(), list.width());
        // The list starts on the pixel row right after the filter row, with neither gap nor
        // overlap.
        QCOMPARE(items.top(), filterRow.bottom() + 1);
        QCOMPARE(items.bottom(), list.height() - 1);
        QCOMPARE(items.width(), list.width());
        const QRect browser = m_window->WebBrowser1()->geometry();
        QCOMPARE(browser.left(), list.left());
        // The browser ends on the same pixel row as the tree. In an area 500 pixels high the tree
        // starts at 3 and is 495 high, so its last row is 3 + 495 - 1 = 497, and 500 - 5 + 2 is
        // 497 too.
        QCOMPARE(browser.bottom(), height - 5 + 2);
        QCOMPARE(m_window->findChild<QWidget*>("cToolbarHost1")->height(), 26);
    }

    void aSplitterDraggedPastItsBoundsStaysAtItsLastAllowedPlace_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("distance");
        // The last two columns are the settings expected after the drop, also for the splitter
        // that was not touched.
        QTest::addColumn<int>("splitHorizontal");
        QTest::addColumn<int>("splitVertical");
        QTest::newRow("tree wider") << "picHorizontalSplit" << 100 << 350 << 150;
        // 250 - 245 would leave the tree 5 pixels. Drag sends a single move, so a refused one
        // leaves the starting value, not the bound.
        QTest::newRow("tree past the left bound") << "picHorizontalSplit" << -245 << 250 << 150;
        // 250 + 800 = 1050 lies beyond the window's width of 816.
        QTest::newRow("tree past the right bound") << "picHorizontalSplit" << 800 << 250 << 150;
        // 150 + 100, and the 3 pixels of the drop on top, make 253.
        QTest::newRow("list taller, settling 3 px lower") << "picVerticalSplit" << 100 << 250 << 253;
        // A drop re-lays the list from the bar's top, 3 pixels below the bands: even a refused drag
        // leaves the list that much taller.
        QTest::newRow("list past the bands") << "picVerticalSplit" << -150 << 250 << 153;
        QTest::newRow("list past the status bar") << "picVerticalSplit" << 600 << 250 << 153;
    }

    void aSplitterDraggedPastItsBoundsStaysAtItsLastAllowedPlace() {
        QFETCH(QString, bar);
        QFETCH(int, distance);
        QFETCH(int, splitHorizontal);
        QFETCH(int, splitVertical);
        Drag(m_window->findChild<SplitterBar*>(bar), distance);
        // The window writes into the settings object it was given, so the result can be read from
        // the fixture's own member.
        QCOMPARE(int(m_settings.splitHorizontal), splitHorizontal);
        QCOMPARE(int(m_settings.splitVertical), splitVertical);
        // splitVertical is also the height of the list's pane, so setting and screen must agree.
        QCOMPARE(m_window->listPane()->height(), splitVertical);
    }

    void aTinyWindowStillPlacesEveryPane() {
        m_window->resize(120, 90);
        // The resize may take effect only after some events, hence the retry. With 90 pixels of
        // height and a list of 150 nothing is left for the browser, whose height must stop at 0.
        QTRY_COMPARE(m_window->WebBrowser1()->height(), 0);
        QCOMPARE(m_window->tvwFavoris()->x(), 2);
    }

    void theBandLayoutComesBackInItsOrderAndRows() {
        // The built-in bands come in the order menu bar, main toolbar, address bar, so index 2 is
        // the address bar in the lines below.
        tamsik::RebarLayout layout = *tamsik::ParseRebarLayout(tamsik::params::kBuiltInRebarLayout);
        // The address bar alone on the first row, the menu bar and the main toolbar below it.
        layout.bands[2].top = 0;
        layout.bands[2].left = 0;
        // Bands with the same top share a row, and `left` orders them within it: the toolbar at
        // 300 comes after the menu bar.
        layout.bands[0].top = 30;
        layout.bands[1].top = 30;
        layout.bands[1].left = 300;
        // Text stored with a band must survive the trip through the window; it is looked for again
        // below, with the menu bar.
        layout.bands[0].text = "keep me";
        m_window->RestoreRebarLayout(QString::fromStdString(tamsik::FormatRebarLayout(layout)));
        const QRect menu = m_window->tbrMenu()->geometry();
        const QRect tools = m_window->cToolbar1()->geometry();
        const QRect address = m_window->styleBar()->geometry();
        QVERIFY(address.bottom() < menu.top());
        QCOMPARE(menu.top(), tools.top());
        QVERIFY(menu.left() < tools.left());

        const std::optional<tamsik::RebarLayout> saved =
            tamsik::ParseRebarLayout(m_window->currentRebarLayout().toStdString());
        // On failure QVERIFY leaves the test, so the lines below may dereference the optional.
        QVERIFY(saved);
        QCOMPARE(saved->rowCount, 2);
        QCOMPARE(saved->bands.size(), std::size_t{3});
        // The saved bands follow their order on screen, not the order they were restored in: the
        // address bar, now on the first row, comes first.
        QCOMPARE(saved->bands[0].data, std::string("StyleBar"));
        QCOMPARE(saved->bands[1].data, std::string("MenuBar"));
        QCOMPARE(saved->bands[1].text, std::string("keep me"));
        QCOMPARE(saved->bands[2].data, std::string("ToolBar"));
    }

    void aWindowNeverShownSavesItsBandLayoutAsItWasRestored() {
        // Started hidden in the tray and quit from there: the bands were never laid out.
        Settings settings = DefaultSettings();
        tamsik::RebarLayout stored = *tamsik::ParseRebarLayout(tamsik::params::kBuiltInRebarLayout);
        stored.bands[2].left = 240;
        stored.bands[2].right = 900;
        settings.rebarLayout = tamsik::FormatRebarLayout(stored);
        // No show() here: with no geometry to measure, 240 and 900 can only come from the stored
        // layout.
        const frmPrinc hidden(settings);

        const std::optional<tamsik::RebarLayout> saved =
            tamsik::ParseRebarLayout(hidden.currentRebarLayout().toStdString());
        QVERIFY(saved);
        QCOMPARE(saved->rowCount, 2);
        QCOMPARE(saved->bands.size(), std::size_t{3});
        QCOMPARE(saved->bands[2].data, std::string("StyleBar"));
        QCOMPARE(saved->bands[2].left, 240);
        QCOMPARE(saved->bands[2].right, 900);
    }

    void aLayoutThatIsNoBandsElementGivesTheBuiltInOne() {
        // The element is never closed, so the text cannot be parsed as a layout.
        m_window->RestoreRebarLayout(QStringLiteral("<Bands"));
        QVERIFY(m_window->tbrMenu()->geometry().bottom() < m_window->cToolbar1()->geometry().top());
        QCOMPARE(m_window->cToolbar1()->geometry().top(), m_window->styleBar()->geometry().top());
    }

    void minimisingHidesTheWindowOnlyWhenThereIsATrayToComeBackFrom_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }

    void minimisingHidesTheWindowOnlyWhenThereIsATrayToComeBackFrom() {
        QFETCH(bool, tray);
        m_window->setHidesWhenMinimised(tray);
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        // The frame hides from a call it queues when the state changes: let that call run.
        QCoreApplication::processEvents();
        // Qt still counts a minimised window as visible, so without a tray isVisible() stays true.
        QCOMPARE(m_window->isVisible(), !tray);
    }

private:
    // Declared before the window and so destroyed after it, since the window works on this object.
    Settings m_settings;
    std::unique_ptr<frmPrinc> m_window;
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
