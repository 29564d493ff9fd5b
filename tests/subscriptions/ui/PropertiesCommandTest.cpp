/*
 * Runs the main window's properties command over subscription tables built from a fixture, works
 * the dialog it opens and checks what was shown and stored. Start() builds the data directory, a
 * message box answerer and the window with its tree, and cleanup() takes them down after each test
 * or data row. A test puts a feed on display, gives a DialogAnswerer the lambda to run while the
 * dialog is open, dispatches the command and then compares the tables. Entries are looked up by
 * subscription key: "2" belongs to Monde, "6" to Club and "10" to Blog.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "subscriptions/core/SubscriptionPassword.h"
#include "subscriptions/ui/frmProprietes.h"
#include "support/ui/MessageBoxAnswerer.h"
#include "support/ui/UpDownButtons.h"

using tamsik::frmProprietes;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::Fixture;
using tamsik::test::kPasswordKeyPrefix;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::TreeWindow;

using Edit = std::function<void(frmProprietes&)>;
// addColumn() and QFETCH carry a cell by its meta type, so the std::function must be declared
// before a data row can hold an edit to perform.
Q_DECLARE_METATYPE(Edit)

namespace {

// What the synchronisation page shows: the interval, the days, "Ne jamais effacer", and whether
// the days can be edited.
struct ShownSynchro {
    QString interval;
    QString days;
    bool neverDelete = false;
    bool daysEditable = false;
};

// Copies the page into plain values while the dialog is open, so a test can still compare them
// after it has closed.
ShownSynchro Synchro(const frmProprietes& dialog) {
    return {dialog.txtMaj()->text(), dialog.txtCache()->text(), dialog.chkNoDel()->isChecked(),
            dialog.txtCache()->isEnabled()};
}

QString Describe(const ShownSynchro& shown) {
    // The two strings go in with one call, so a "%" in the typed text is not taken for a marker.
    // The flags then fill %3 and %4 as 1 or 0.
    return QStringLiteral("%1 min, %2 days, never delete %3, editable %4")
        .arg(shown.interval, shown.days)
        .arg(shown.neverDelete)
        .arg(shown.daysEditable);
}

// Replaces the box's text as a user does: everything selected, then typed over.
void Retype(QLineEdit* box, const QString& text) {
    // Key events respect a read-only box and emit textEdited(), neither of which holds for
    // setText().
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Has to return void, because a failing QVERIFY expands to a bare return. That return leaves this
// helper, not the test that called it.
void Apply(frmProprietes& dialog) {
    QVERIFY(dialog.cmdAppliquer()->isEnabled());
    QTest::mouseClick(dialog.cmdAppliquer(), Qt::LeftButton);
    // Applying twice without an edit in between is impossible.
    QVERIFY(!dialog.cmdAppliquer()->isEnabled());
}

} // namespace

// The properties command over the main window's tables: what the dialog shows for the feed on
// display, and what an apply stores.
class PropertiesCommandTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row. The window goes before the
    // data directory whose path it was given.
    void cleanup() {
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
    }

    void theCachePeriodIsShownAndStoredAsTheSubscriptionKeepsIt_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("applied");
        // The sign carries the never-delete flag and the magnitude the days: -7 shows as 7 with
        // the box checked, and unchecking it stores 7.
        QTest::newRow("-7: seven days greyed, never delete; unchecking stores 7")
            << "-7"
            << "30 min, 7 days, never delete 1, editable 0"
            << Edit([](frmProprietes& dialog) { QTest::mouseClick(dialog.chkNoDel(), Qt::LeftButton); })
            << "7";
        QTest::newRow("7: editable; checking never delete stores -7")
            << "7"
            << "30 min, 7 days, never delete 0, editable 1"
            << Edit([](frmProprietes& dialog) { QTest::mouseClick(dialog.chkNoDel(), Qt::LeftButton); })
            << "-7";
        // Zero has no sign to carry the flag: 3 is retyped as 0, the box is checked, and the
        // negated 0 is stored as plain "0".
        QTest::newRow("0 with never delete stays 0")
            << "3"
            << "30 min, 3 days, never delete 0, editable 1" << Edit([](frmProprietes& dialog) {
                   Retype(dialog.txtCache(), QStringLiteral("0"));
                   QTest::mouseClick(dialog.chkNoDel(), Qt::LeftButton);
               })
            << "0";
        // Text that cannot be read as a number shows as 7 days, never delete. Applying a change to
        // the interval alone then replaces the text with "-7".
        QTest::newRow("a period that is no number shows the default")
            << "une semaine"
            << "30 min, 7 days, never delete 1, editable 0"
            << Edit([](frmProprietes& dialog) { Retype(dialog.txtMaj(), QStringLiteral("45")); }) << "-7";
    }

    void theCachePeriodIsShownAndStoredAsTheSubscriptionKeepsIt() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(Edit, edit);
        QFETCH(QString, applied);
        Start();
        m_window->click(m_window->node("Monde"));
        // Set after the click, so the expected values appear only if the command reads the table
        // when it opens the dialog.
        tables().updatecache.Set("2", stored.toStdString());
        tables().havecache.Set("2", "1");
        // A second subscription is marked as well, to show that the apply resets the mark of key
        // "2" and leaves that of "10" alone.
        tables().havecache.Set("10", "1");
        QString seen;
        QString url;
        DialogAnswerer<frmProprietes> answer({[&](frmProprietes& dialog) {
            seen = Describe(Synchro(dialog));
            url = dialog.txtURL()->text();
            // Filling the boxes from the tables must not count as an edit.
            QVERIFY(!dialog.cmdAppliquer()->isEnabled());
            edit(dialog);
            Apply(dialog);
        }});

        m_window->dispatch.dispatch("proprietes");

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(seen, shown);
        QCOMPARE(url, QStringLiteral("http://monde.example/rss.xml"));
        QCOMPARE(tables().updatecache.Get("2"), std::optional<std::string>(applied.toStdString()));
        QCOMPARE(tables().havecache.Get("2"), std::optional<std::string>("0"));
        QCOMPARE(tables().havecache.Get("10"), std::optional<std::string>("1"));
        // Each replaced entry now comes last, where the scheduler reaches it last.
        QCOMPARE(tables().updatettl.Keys().back(), std::string("2"));
        QCOMPARE(tables().updatecache.Keys().back(), std::string("2"));
        QCOMPARE(m_boxes->seen().size(), 0);
    }

    // The interval is not checked for being a number: "quinze" reaches the table unchanged.
    void theIntervalIsStoredAsTyped() {
        Start();
        m_window->click(m_window->node("Blog"));
        DialogAnswerer<frmProprietes> answer({[](frmProprietes& dialog) {
            Retype(dialog.txtMaj(), QStringLiteral("quinze"));
            Apply(dialog);
        }});

        m_window->action("proprietes")->trigger();

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(tables().updatettl.Get("10"), std::optional<std::string>("quinze"));
        QCOMPARE(tables().updatecache.Get("10"), std::optional<std::string>("-7"));
    }

    void storedCredentialsAreShownDecipheredAndAppliedEnciphered() {
        Start();
        m_window->click(m_window->node("Club"));
        QStringList shown;
        DialogAnswerer<frmProprietes> answer({[&shown](frmProprietes& dialog) {
            // Stored credentials add a fifth tab to the usual four.
            QCOMPARE(dialog.tstrProp()->count(), 5);
            QCOMPARE(dialog.txtPassword()->echoMode(), QLineEdit::Password);
            shown << dialog.txtUsername()->text() << dialog.txtPassword()->text();
            Retype(dialog.txtUsername(), QStringLiteral("paul"));
            Retype(dialog.txtPassword(), QStringLiteral("neuf"));
            Apply(dialog);
        }});

        m_window->dispatch.dispatch("mnuProprietes");

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(shown, QStringList({"émile", "mot de passe"}));
        QCOMPARE(tables().usernames.Get("6"), std::optional<std::string>("paul"));
        const std::string stored = tables().passwords.Get("6").value_or("");
        QVERIFY(stored != "neuf");
        // The stored text differs from what was typed, and deciphering it with the window's
        // cipher, the key prefix and subscription key "6" gives "neuf" back.
        QCOMPARE(tamsik::DecipherPassword(m_window->DESCrypt, kPasswordKeyPrefix, "6", stored),
                 std::string("neuf"));
    }

    void aSubscriptionWithoutCredentialsHasFourTabs() {
        Start();
        m_window->click(m_window->node("Monde"));
        int tabs = 0;
        DialogAnswerer<frmProprietes> answer(
            {[&tabs](frmProprietes& dialog) { tabs = dialog.tstrProp()->count(); }});

        m_window->dispatch.dispatch("proprietes");

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(tabs, 4);
        // Looking at the properties must not create an empty user name entry for the subscription.
        QVERIFY(!tables().usernames.Contains("2"));
    }

    void aFeedOfNoSubscriptionShowsItsOwnValuesAndChangesNoSubscription_data() {
        QTest::addColumn<bool>("fromAddress");
        QTest::newRow("opened from an address") << true;
        QTest::newRow("opened from a file") << false;
    }

    void aFeedOfNoSubscriptionShowsItsOwnValuesAndChangesNoSubscription() {
        QFETCH(bool, fromAddress);
        Start();
        // The selected node is a subscription with credentials, which this feed is not.
        m_window->click(m_window->node("Club"));
        // The feed is loaded straight into the window's current feed, past the tree, so Club stays
        // selected while another feed is on display.
        QVERIFY(QFile::copy(Fixture("rss20_ttl_30.xml"), m_data->filePath("tmp.xml")));
        QCOMPARE(m_window->feed.m_cCurrentFeed.load(tamsik::ToPath(m_data->filePath("tmp.xml"))),
                 tamsik::FeedLoad::Loaded);
        m_window->feed.m_bUnsubscribed = fromAddress;
        m_window->feed.m_bFromTempFile = true;
        const QString box =
            fromAddress ? QStringLiteral("http://intervalle.example/rss.xml") : m_data->filePath("tmp.xml");
        m_window->window.txtURL()->setText(box);
        // A copy by value, since tables() returns a reference to the live tables that the command
        // would change.
        const tamsik::SubscriptionTables before = tables();
        QStringList shown;
        DialogAnswerer<frmProprietes> answer({[&shown](frmProprietes& dialog) {
            shown << dialog.txtTitle()->text() << dialog.txtURL()->text() << dialog.txtMaj()->text()
                  << QString::number(dialog.tstrProp()->count());
            for (QWidget* control :
                 std::initializer_list<QWidget*>{dialog.txtCache(), dialog.UpDown2(), dialog.chkNoDel(),
                                                 dialog.Label11(), dialog.UpDown1()}) {
                QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
            }
            QVERIFY(dialog.txtMaj()->isReadOnly());
            // The box is read-only rather than disabled: the typed 5 is dropped and the interval
            // stays 30.
            QTest::keyClicks(dialog.txtMaj(), QStringLiteral("5"));
            QCOMPARE(dialog.txtMaj()->text(), QStringLiteral("30"));
            QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        }});

        m_window->dispatch.dispatch("proprietes");

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(shown, QStringList({"Avec intervalle", box, "30", "4"}));
        // An apply moves its entry to the end, so comparing the whole key list catches a rewritten
        // or added entry as well as a changed value.
        QCOMPARE(tables().updatettl.Keys(), before.updatettl.Keys());
        QCOMPARE(tables().updatettl.Get("6"), before.updatettl.Get("6"));
        QCOMPARE(tables().passwords.Get("6"), before.passwords.Get("6"));
        QCOMPARE(tables().havecache.Get("6"), before.havecache.Get("6"));
    }

    void nothingOnDisplayOpensNoDialog() {
        Start();
        // Makes the node current without the click that the other tests use to put a feed on
        // display. Selection alone must not open the dialog.
        m_window->tvw()->setCurrentItem(m_window->node("Monde"));
        DialogAnswerer<frmProprietes> answer({});

        m_window->dispatch.dispatch("proprietes");

        QCOMPARE(answer.openings(), 0);
    }

private:
    // Each test calls this before touching the window or the tables. The directory comes first
    // because the window is built from its path, and the tree is loaded before any node is looked
    // up.
    void Start() {
        m_data = std::make_unique<DataDirectory>("feeds_nested_folders.xml",
                                                 std::initializer_list<const char*>{"2", "6", "10"});
        QVERIFY(m_data->isValid());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.resize(800, 600);
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        m_window->tree->LoadTree();
        // Items under a collapsed folder are not shown, so the folder is opened before a test
        // clicks on one.
        m_window->node("Sport")->setExpanded(true);
    }

    // Valid only between Start() and cleanup(), as m_window is null outside them.
    tamsik::SubscriptionTables& tables() const { return m_window->tree->tables(); }

    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(PropertiesCommandTest)
#include "PropertiesCommandTest.moc"
