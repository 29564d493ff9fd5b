/*
 * Tests the properties dialog by itself: a FeedProperties goes into the constructor, mouse and key
 * events change the boxes, and the applied() signal hands AppliedProperties back. Subscription()
 * builds the input, AppliedLog collects the output, and Retype(), Click() and ClickTab() play the
 * user. Most tests show the dialog without blocking, while those about closing or placement run it
 * through ExecWhile(), inside the modal loop. Tabs are addressed by index, with 2 for
 * synchronisation and 4 for authentication, which exists only when the dialog has credentials or
 * addAuthentication() was called.
 */
#include <functional>
#include <optional>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "subscriptions/core/FeedDocument.h"
#include "subscriptions/core/FeedProperties.h"
#include "subscriptions/ui/frmProprietes.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::AppliedProperties;
using tamsik::FeedCredentials;
using tamsik::FeedProperties;
using tamsik::frmProprietes;
using tamsik::UpDownButtons;
using tamsik::test::MessageBoxAnswerer;

using Edit = std::function<void(frmProprietes&)>;
using CachePeriod = std::optional<std::int16_t>;
using StoredCache = std::optional<std::string>;
// The aliases are needed as well as the declarations: a template type with a comma would break the
// macro, and QFETCH needs one name for each column type.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(CachePeriod)
Q_DECLARE_METATYPE(StoredCache)

namespace {

// A subscription's properties as the main window hands them over.
FeedProperties Subscription(std::optional<std::int16_t> cachePeriod,
                            std::optional<FeedCredentials> credentials = std::nullopt) {
    // The defaults give a title, an address and an interval of "30", so a test names just the
    // cache period and, if it needs the fifth tab, the credentials. An empty cache period stands
    // for a feed that has none.
    FeedProperties properties;
    properties.title = "Blog";
    properties.url = "http://blog.example/rss.xml";
    properties.interval = "30";
    properties.cachePeriod = cachePeriod;
    properties.credentials = std::move(credentials);
    return properties;
}

// The accent, the space and the markup characters show that the text reaches the boxes unaltered.
const FeedCredentials kCredentials{"émile", "s3cret é&<"};

// Records what each apply handed out.
struct AppliedLog {
    // The lambda captures this, so the log must stay where it was built and outlive the last
    // apply. Tests declare it after the dialog and before the first click.
    explicit AppliedLog(frmProprietes& dialog) {
        QObject::connect(&dialog, &frmProprietes::applied,
                         [this](const AppliedProperties& values) { values_.push_back(values); });
    }
    std::vector<AppliedProperties> values_;
};

// Mouse clicks and geometry checks need a window that is really on screen, so tests call this
// before either.
void Show(frmProprietes& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// Replaces the box's text as a user does: everything selected, then typed over.
void Retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the selected text in place, so an empty text needs the Delete
    // key.
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
    }
    for (const QChar c : text) {
        // Sends the character as the event's text with no key code, so letters such as the é of
        // "zoé" do not depend on a key being known for them.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClickTab(frmProprietes& dialog, int index) {
    // tabRect() is in the tab bar's own coordinates, so the click goes to the bar and not to the
    // tab widget. The index must exist: 4 is valid only with the authentication page.
    QTabBar* bar = dialog.tstrProp()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Finds the caption through the label's buddy, the link Qt also uses for mnemonics, so a label
// that merely stands nearby does not count. The fallback text makes a missing link readable in the
// failure message.
QString LabelFor(const QWidget* control) {
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control) {
            return label->text();
        }
    }
    return QStringLiteral("<no label>");
}

// Runs `whileOpen` inside the modal loop of exec(); a last reject keeps a failing test from hanging.
void ExecWhile(frmProprietes& dialog, const Edit& whileOpen) {
    // The answerer must exist before exec(), which blocks until the dialog closes.
    tamsik::test::DialogAnswerer<frmProprietes> answerer({whileOpen});
    dialog.exec();
}

} // namespace

// The properties dialog of the feed on display.
class PropertiesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void isAResizableDialogWithItsCaptionAndButtons() {
        frmProprietes dialog(Subscription(7));
        QCOMPARE(dialog.objectName(), QStringLiteral("frmProprietes"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Propriétés"));
        QCOMPARE(dialog.cmdAppliquer()->objectName(), QStringLiteral("cmdAppliquer"));
        QCOMPARE(dialog.cmdAppliquer()->text(), QStringLiteral("Appliquer"));
        // Fermer is the default button, so Enter closes the dialog and does not apply.
        QVERIFY(!dialog.cmdAppliquer()->isDefault());
        QCOMPARE(dialog.cmdFermer()->objectName(), QStringLiteral("cmdFermer"));
        QCOMPARE(dialog.cmdFermer()->text(), QStringLiteral("&Fermer"));
        QVERIFY(dialog.cmdFermer()->isDefault());
        Show(dialog);
        const QSize before = dialog.size();
        dialog.resize(before + QSize(120, 80));
        // The window system may deliver the new size later, so the comparison is retried until it
        // holds.
        QTRY_COMPARE(dialog.size(), before + QSize(120, 80));
    }

    void putsEachControlOnItsPageUnderItsCaption_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("readOnly");
        // Names each row after its control. The page and the control name become QStrings when
        // streamed into the row, while the caption is converted explicitly from UTF-8 because of
        // its accents.
        const auto row = [](const char* page, const char* control, const char* caption, bool readOnly) {
            QTest::newRow(control) << page << control << QString::fromUtf8(caption) << readOnly;
        };
        row("picGeneral", "txtTitle", "Titre du canal :", true);
        row("picGeneral", "txtURL", "URL du canal :", true);
        row("picGeneral", "txtSite", "Site web :", true);
        row("picGeneral", "txtDescription", "Description :", true);
        row("picInfos", "txtVersion", "Version :", true);
        row("picInfos", "txtLangue", "Langue :", true);
        row("picInfos", "txtEditeur", "Editeur :", true);
        row("picInfos", "txtWebmaster", "Webmaster :", true);
        row("picInfos", "txtCopyright", "Copyright :", true);
        row("picSynchro", "txtMaj", "Mise à jour toutes les (min) :", false);
        row("picSynchro", "txtCache", "Garder en cache pour (jour) :", false);
        row("picAdvanced", "txtExtensions", "Extensions :", true);
        row("picAuthentication", "txtUsername", "Nom d'utilisateur :", false);
        row("picAuthentication", "txtPassword", "Mot de passe :", false);
    }

    void putsEachControlOnItsPageUnderItsCaption() {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(bool, readOnly);
        // Credentials are passed for every row, since picAuthentication and its two boxes do not
        // exist without them.
        frmProprietes dialog(Subscription(7, kCredentials));
        auto* pageWidget = dialog.findChild<QWidget*>(page);
        QVERIFY(pageWidget != nullptr);
        // Searching from the page and not from the dialog proves that the control sits on that
        // page.
        auto* widget = pageWidget->findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        QCOMPARE(LabelFor(widget), caption);
        // Read through the property system because QLineEdit and QPlainTextEdit both have a
        // readOnly property but share no base class that offers it.
        QCOMPARE(widget->property("readOnly").toBool(), readOnly);
    }

    void putsTheUpDownsAndTheNeverDeleteBoxBesideTheirNumbers() {
        frmProprietes dialog(Subscription(7));
        auto* synchro = dialog.findChild<QWidget*>(QStringLiteral("picSynchro"));
        QVERIFY(synchro != nullptr);
        QCOMPARE(synchro->findChild<UpDownButtons*>(QStringLiteral("UpDown1")), dialog.UpDown1());
        QCOMPARE(synchro->findChild<UpDownButtons*>(QStringLiteral("UpDown2")), dialog.UpDown2());
        QCOMPARE(synchro->findChild<QLabel*>(QStringLiteral("Label11")), dialog.Label11());
        QCOMPARE(dialog.Label11()->text(), QStringLiteral("Garder en cache pour (jour) :"));
        auto* noDel = synchro->findChild<QCheckBox*>(QStringLiteral("chkNoDel"));
        QVERIFY(noDel != nullptr);
        QCOMPARE(noDel->text(), QStringLiteral("Ne jamais effacer"));
        QCOMPARE(dialog.txtExtensions()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        Show(dialog);
        // The page has to be the one shown before its controls can be measured as laid out.
        ClickTab(dialog, 2);
        // Each up-down stands right of its box, at the same height.
        for (const auto& [box, upDown] :
             {std::pair{dialog.txtMaj(), dialog.UpDown1()}, std::pair{dialog.txtCache(), dialog.UpDown2()}}) {
            // Both rectangles are mapped to the page, so they compare correctly whatever the
            // direct parents of the box and the up-down are.
            const QRect boxRect(box->mapTo(synchro, QPoint(0, 0)), box->size());
            const QRect upDownRect(upDown->mapTo(synchro, QPoint(0, 0)), upDown->size());
            // QRect::right() is left + width - 1. A box at 10 that is 50 wide has right() 59, so
            // an up-down touching it starts at 60.
            QCOMPARE(upDownRect.left(), boxRect.right() + 1);
            QVERIFY(upDownRect.top() < boxRect.center().y() && upDownRect.bottom() > boxRect.center().y());
        }
    }

    void showsTheFeedItIsGiven() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("feed.xml"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../core/fixtures/rss20_modules.xml"), path));
        tamsik::FeedDocument feed;
        QCOMPARE(feed.load(path.toStdString()), tamsik::FeedLoad::Loaded);
        // Found through the namespace of its argument, as no using declaration names it. The
        // address, the interval and the cache period are then filled in by the test.
        FeedProperties properties = PropertiesOfFeed(feed);
        properties.url = "http://blog.example/rss.xml";
        properties.interval = "45";
        properties.cachePeriod = 12;

        frmProprietes dialog(properties);
        QCOMPARE(dialog.txtTitle()->text(), QStringLiteral("Blog"));
        QCOMPARE(dialog.txtURL()->text(), QStringLiteral("http://blog.example/rss.xml"));
        QCOMPARE(dialog.txtSite()->text(), QStringLiteral("http://blog.example/"));
        QCOMPARE(dialog.txtDescription()->toPlainText(), QStringLiteral("Short"));
        QCOMPARE(dialog.txtVersion()->text(), QStringLiteral("RSS 2.0"));
        QCOMPARE(dialog.txtLangue()->text(), QStringLiteral("pt"));
        QCOMPARE(dialog.txtEditeur()->text(), QStringLiteral("Ana"));
        // A field the feed leaves out shows as an empty box, not as a placeholder text.
        QCOMPARE(dialog.txtWebmaster()->text(), QString());
        QCOMPARE(dialog.txtCopyright()->text(), QStringLiteral("CC-BY"));
        QCOMPARE(dialog.txtMaj()->text(), QStringLiteral("45"));
        QCOMPARE(dialog.txtCache()->text(), QStringLiteral("12"));
        // One extension a line.
        QCOMPARE(dialog.txtExtensions()->toPlainText(), QStringLiteral("content\nwfw\ndc\nitunes\n"));
        // Four names, each followed by a line break, make five blocks, the last of them empty.
        QCOMPARE(dialog.txtExtensions()->document()->blockCount(), 5);
    }

    void showsTheCachePeriodAndGreysWhatCannotBeEdited_data() {
        QTest::addColumn<CachePeriod>("cache");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("neverDelete");
        QTest::addColumn<bool>("daysEditable");
        QTest::addColumn<bool>("neverDeleteEditable");
        QTest::newRow("kept 7 days") << CachePeriod(7) << "7" << false << true << true;
        QTest::newRow("shown 7 days, never deleted") << CachePeriod(-7) << "7" << true << false << true;
        QTest::newRow("kept 0 days") << CachePeriod(0) << "0" << false << true << true;
        // The up-down stops at 60, but a stored period above that is shown as it is and not cut
        // down.
        QTest::newRow("beyond the up-down range") << CachePeriod(365) << "365" << false << true << true;
        // The negation of -32768 does not fit in 16 bits, so the days must be worked out in a
        // wider type to show as 32768.
        QTest::newRow("the lowest period") << CachePeriod(-32768) << "32768" << true << false << true;
        // Without a cache period the days are blank, and the box, its up-down, its label and the
        // check box are all greyed.
        QTest::newRow("a feed opened from an address") << CachePeriod() << "" << false << false << false;
    }

    void showsTheCachePeriodAndGreysWhatCannotBeEdited() {
        QFETCH(CachePeriod, cache);
        QFETCH(QString, days);
        QFETCH(bool, neverDelete);
        QFETCH(bool, daysEditable);
        QFETCH(bool, neverDeleteEditable);
        frmProprietes dialog(Subscription(cache));
        Show(dialog);
        QCOMPARE(dialog.txtCache()->text(), days);
        QCOMPARE(dialog.chkNoDel()->isChecked(), neverDelete);
        QCOMPARE(dialog.txtCache()->isEnabled(), daysEditable);
        QCOMPARE(dialog.UpDown2()->isEnabled(), daysEditable);
        QCOMPARE(dialog.chkNoDel()->isEnabled(), neverDeleteEditable);
        // The label follows the check box and not the days: at -7 the days are greyed while their
        // caption stays enabled.
        QCOMPARE(dialog.Label11()->isEnabled(), neverDeleteEditable);
        // A missing cache period does not lock the interval by itself, which stays editable in
        // every row.
        QVERIFY(dialog.txtMaj()->isEnabled());
        QVERIFY(dialog.UpDown1()->isEnabled());
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
    }

    void uncheckingNeverDeleteMakesTheDaysEditableAndApplyingStoresThemAsKept() {
        frmProprietes dialog(Subscription(-7));
        AppliedLog log(dialog);
        Show(dialog);
        ClickTab(dialog, 2);
        // The dialog opened on -7 with the box checked, so one click unchecks it and frees the 7
        // already shown.
        Click(dialog.chkNoDel());
        QVERIFY(!dialog.chkNoDel()->isChecked());
        QVERIFY(dialog.txtCache()->isEnabled());
        QVERIFY(dialog.UpDown2()->isEnabled());
        QVERIFY(dialog.cmdAppliquer()->isEnabled());
        Click(dialog.cmdAppliquer());
        QCOMPARE(log.values_.size(), std::size_t{1});
        QCOMPARE(log.values_[0].cachePeriod, StoredCache("7"));
        // An apply hands out all the values, including the interval that nobody touched.
        QCOMPARE(log.values_[0].interval, std::string("30"));

        // Checked again, the days are greyed once more.
        Click(dialog.chkNoDel());
        QVERIFY(!dialog.txtCache()->isEnabled());
        QVERIFY(!dialog.UpDown2()->isEnabled());
    }

    void appliesTheCachePeriodAsItIsStored_data() {
        QTest::addColumn<CachePeriod>("cache");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<StoredCache>("stored");
        // A click toggles the box, so this edit checks it only in rows that start unchecked, as
        // periods 0 and 7 do.
        const Edit checkNeverDelete = [](frmProprietes& d) { Click(d.chkNoDel()); };
        QTest::newRow("0 days never deleted stays 0")
            << CachePeriod(0) << checkNeverDelete << StoredCache("0");
        QTest::newRow("7 days never deleted") << CachePeriod(7) << checkNeverDelete << StoredCache("-7");
        QTest::newRow("a typed number beyond the up-down range")
            << CachePeriod(7) << Edit([](frmProprietes& d) { Retype(d.txtCache(), QStringLiteral("365")); })
            << StoredCache("365");
        // With never delete unchecked there is no sign to add, so the text goes out without being
        // read as a number.
        QTest::newRow("words, taken as typed when items are deleted")
            << CachePeriod(7)
            << Edit([](frmProprietes& d) { Retype(d.txtCache(), QStringLiteral("un mois")); })
            << StoredCache("un mois");
        // The 90 is typed first because checking the box greys the days. The apply then negates
        // what the box holds, giving "-90".
        QTest::newRow("a number typed before never delete is checked")
            << CachePeriod(7) << Edit([](frmProprietes& d) {
                   Retype(d.txtCache(), QStringLiteral("90"));
                   Click(d.chkNoDel());
               })
            << StoredCache("-90");
        // The page shows 7 with the box checked. Editing just the interval has to put the sign
        // back, or the subscription would start losing its items.
        QTest::newRow("the days of a never-deleting period, kept as they were")
            << CachePeriod(-7) << Edit([](frmProprietes& d) { Retype(d.txtMaj(), QStringLiteral("15")); })
            << StoredCache("-7");
        // No period in means no period out: the value stays empty and does not become "0".
        QTest::newRow("a feed opened from an address has no cache period")
            << CachePeriod() << Edit([](frmProprietes& d) { Retype(d.txtMaj(), QStringLiteral("15")); })
            << StoredCache();
    }

    void appliesTheCachePeriodAsItIsStored() {
        QFETCH(CachePeriod, cache);
        QFETCH(Edit, edit);
        QFETCH(StoredCache, stored);
        frmProprietes dialog(Subscription(cache));
        AppliedLog log(dialog);
        Show(dialog);
        ClickTab(dialog, 2);
        edit(dialog);
        Click(dialog.cmdAppliquer());
        QCOMPARE(log.values_.size(), std::size_t{1});
        QCOMPARE(log.values_[0].cachePeriod, stored);
    }

    void neverDeleteOverWordsAsksForDaysAndAppliesNothing() {
        frmProprietes dialog(Subscription(7));
        AppliedLog log(dialog);
        Show(dialog);
        ClickTab(dialog, 2);
        Retype(dialog.txtCache(), QStringLiteral("un mois"));
        // Never delete needs a number to negate, and "un mois" gives none, so the apply that
        // follows has to refuse.
        Click(dialog.chkNoDel());
        {
            // Created before the click, because the message box blocks inside it. The block ends
            // the answerer before the later apply, which is expected to go through without a
            // question.
            MessageBoxAnswerer answerer(QMessageBox::Ok);
            Click(dialog.cmdAppliquer());
            QCOMPARE(answerer.seen().size(), 1);
            QCOMPARE(answerer.seen()[0].title, QStringLiteral("Attention"));
            QCOMPARE(answerer.seen()[0].text,
                     QStringLiteral("Veuillez spécifier le nombre de jours à garder en cache"));
            QCOMPARE(answerer.seen()[0].icon, QMessageBox::Warning);
        }
        QVERIFY(log.values_.empty());
        QVERIFY(dialog.isVisible());
        // A refused apply keeps the button enabled and the text as typed, so the user can correct
        // it and try again.
        QVERIFY(dialog.cmdAppliquer()->isEnabled());
        QCOMPARE(dialog.txtCache()->text(), QStringLiteral("un mois"));

        // The days are greyed while the box is checked. It is therefore unchecked, 5 is typed, and
        // it is checked again before the apply gives "-5".
        Click(dialog.chkNoDel());
        Retype(dialog.txtCache(), QStringLiteral("5"));
        Click(dialog.chkNoDel());
        Click(dialog.cmdAppliquer());
        QCOMPARE(log.values_.size(), std::size_t{1});
        QCOMPARE(log.values_[0].cachePeriod, StoredCache("-5"));
    }

    void appliesTheIntervalAsTypedAndTheCredentialsOnlyWithTheirPage_data() {
        QTest::addColumn<bool>("withCredentials");
        QTest::newRow("a subscription without credentials") << false;
        QTest::newRow("a subscription with credentials") << true;
    }

    void appliesTheIntervalAsTypedAndTheCredentialsOnlyWithTheirPage() {
        QFETCH(bool, withCredentials);
        frmProprietes dialog(
            Subscription(7, withCredentials ? std::optional<FeedCredentials>(kCredentials) : std::nullopt));
        AppliedLog log(dialog);
        Show(dialog);
        ClickTab(dialog, 2);
        // Nothing is checked: whatever the box holds becomes the interval.
        Retype(dialog.txtMaj(), QStringLiteral("toutes les heures"));
        if (withCredentials) {
            // Tab 4 is there only in the row with credentials, hence the condition around the
            // typing.
            ClickTab(dialog, 4);
            Retype(dialog.txtUsername(), QStringLiteral("zoé"));
            Retype(dialog.txtPassword(), QStringLiteral("nouveau mot"));
        }
        Click(dialog.cmdAppliquer());
        QCOMPARE(log.values_.size(), std::size_t{1});
        AppliedProperties expected;
        expected.interval = "toutes les heures";
        expected.cachePeriod = "7";
        if (withCredentials) {
            expected.credentials = FeedCredentials{"zoé", "nouveau mot"};
        }
        // Comparing the whole struct also proves that the credentials stay unset when the dialog
        // has no page for them.
        QVERIFY(log.values_[0] == expected);
        QVERIFY(dialog.isVisible());
    }

    void enablesApplyOnEveryEditAndDisablesItAfterEachApply_data() {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("typing in the interval")
            << Edit([](frmProprietes& d) { QTest::keyClicks(d.txtMaj(), QStringLiteral("5")); });
        QTest::newRow("the interval's up arrow")
            << Edit([](frmProprietes& d) { Click(d.UpDown1()->upButton()); });
        // The Down key is sent to the text box, which passes it on to its up-down, and that step
        // counts as an edit like a click on the arrow.
        QTest::newRow("the Down key in the interval")
            << Edit([](frmProprietes& d) { QTest::keyClick(d.txtMaj(), Qt::Key_Down); });
        QTest::newRow("typing in the cache")
            << Edit([](frmProprietes& d) { QTest::keyClicks(d.txtCache(), QStringLiteral("1")); });
        QTest::newRow("the cache's down arrow")
            << Edit([](frmProprietes& d) { Click(d.UpDown2()->downButton()); });
        QTest::newRow("a click on never delete") << Edit([](frmProprietes& d) { Click(d.chkNoDel()); });
        QTest::newRow("typing in the user name") << Edit([](frmProprietes& d) {
            ClickTab(d, 4);
            QTest::keyClicks(d.txtUsername(), QStringLiteral("x"));
        });
        QTest::newRow("typing in the password") << Edit([](frmProprietes& d) {
            ClickTab(d, 4);
            QTest::keyClicks(d.txtPassword(), QStringLiteral("x"));
        });
    }

    void enablesApplyOnEveryEditAndDisablesItAfterEachApply() {
        QFETCH(Edit, edit);
        frmProprietes dialog(Subscription(7, kCredentials));
        AppliedLog log(dialog);
        Show(dialog);
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
        ClickTab(dialog, 2);
        // Two rounds show that an apply leaves the dialog ready to notice the next edit. For never
        // delete, the first round checks the box and the second unchecks it.
        for (std::size_t round = 1; round <= 2; ++round) {
            edit(dialog);
            QVERIFY(dialog.cmdAppliquer()->isEnabled());
            Click(dialog.cmdAppliquer());
            QCOMPARE(log.values_.size(), round);
            QVERIFY(!dialog.cmdAppliquer()->isEnabled());
            // A second click without an edit in between applies nothing more.
            Click(dialog.cmdAppliquer());
            QCOMPARE(log.values_.size(), round);
            // The credential edits leave tab 4 on display, so every round ends on the
            // synchronisation tab where the other edits expect to work.
            ClickTab(dialog, 2);
        }
    }

    void hasTheAuthenticationTabOnlyForStoredCredentials_data() {
        QTest::addColumn<bool>("withCredentials");
        QTest::newRow("without credentials") << false;
        QTest::newRow("with credentials") << true;
    }

    void hasTheAuthenticationTabOnlyForStoredCredentials() {
        QFETCH(bool, withCredentials);
        frmProprietes dialog(
            Subscription(7, withCredentials ? std::optional<FeedCredentials>(kCredentials) : std::nullopt));
        QTabWidget* tabs = dialog.tstrProp();
        QCOMPARE(tabs->objectName(), QStringLiteral("tstrProp"));
        QStringList keys{"general", "infos", "synchronisation", "advanced"};
        QStringList captions{"Général", "Informations sur le canal", "Synchronisation", "Avancé"};
        QStringList pages{"picGeneral", "picInfos", "picSynchro", "picAdvanced"};
        if (withCredentials) {
            keys << QStringLiteral("authentication");
            captions << QStringLiteral("Authentification");
            pages << QStringLiteral("picAuthentication");
        }
        QCOMPARE(tabs->count(), keys.size());
        for (int i = 0; i < tabs->count(); ++i) {
            // The tab data holds a key that does not depend on the caption. Keys, captions and
            // pages are compared at the same index, which also fixes their order.
            QCOMPARE(tabs->tabBar()->tabData(i).toString(), keys[i]);
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->widget(i)->objectName(), pages[i]);
        }
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("picAuthentication")) != nullptr, withCredentials);
        // The accessor returns null when the page was not built, so callers have to test it before
        // using the box.
        QCOMPARE(dialog.txtUsername() != nullptr, withCredentials);
        if (withCredentials) {
            QCOMPARE(dialog.txtUsername()->text(), QStringLiteral("émile"));
            QCOMPARE(dialog.txtPassword()->text(), QStringLiteral("s3cret é&<"));
            QCOMPARE(dialog.txtPassword()->echoMode(), QLineEdit::Password);
            const QString shown = dialog.txtPassword()->displayText();
            // The mask has one character for each one typed, all of them equal, and that character
            // does not occur in the password. Together these show that nothing of the text is
            // displayed.
            QCOMPARE(shown.size(), dialog.txtPassword()->text().size());
            QCOMPARE(QString(shown.size(), shown.front()), shown);
            QVERIFY(!dialog.txtPassword()->text().contains(shown.front()));
        }
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
    }

    void addsTheAuthenticationTabOnceAndEmpty() {
        frmProprietes dialog(Subscription(7));
        dialog.addAuthentication();
        // The second call must find the page already there: the count stays 5 and a single
        // txtUsername exists, not a hidden duplicate.
        dialog.addAuthentication();
        QCOMPARE(dialog.tstrProp()->count(), 5);
        QCOMPARE(dialog.tstrProp()->tabText(4), QStringLiteral("Authentification"));
        QCOMPARE(dialog.findChildren<QLineEdit*>(QStringLiteral("txtUsername")).size(), 1);
        QCOMPARE(dialog.txtUsername()->text(), QString());
        QCOMPARE(dialog.txtPassword()->text(), QString());
    }

    void showsOnePageAtATimeTheOneOfTheTabClicked() {
        frmProprietes dialog(Subscription(7, kCredentials));
        Show(dialog);
        const QStringList pages{"picGeneral", "picInfos", "picSynchro", "picAdvanced", "picAuthentication"};
        const auto shownPages = [&dialog, &pages] {
            QStringList shown;
            for (const QString& page : pages) {
                if (dialog.findChild<QWidget*>(page)->isVisible()) {
                    shown << page;
                }
            }
            return shown;
        };
        // The general page is on display when the dialog opens, before any tab is clicked.
        QCOMPARE(shownPages(), QStringList{"picGeneral"});
        // The order skips around and does not begin with 0, which is already shown, so every click
        // has to change the page.
        for (const int tab : {3, 1, 4, 2, 0}) {
            ClickTab(dialog, tab);
            QCOMPARE(shownPages(), QStringList{pages[tab]});
        }
    }

    void stepsTheNumberWithinTheRangeButLeavesATypedOneAlone_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("after");
        // A negative count means steps down. The rows fix the range at 0 to 60 for both boxes.
        QTest::newRow("up") << "5" << 1 << "6";
        QTest::newRow("down") << "5" << -1 << "4";
        QTest::newRow("three times up") << "5" << 3 << "8";
        // The first step takes 59 to 60 and the second stays there: the number stops at the end
        // and does not wrap.
        QTest::newRow("up to the top") << "59" << 2 << "60";
        QTest::newRow("down to the bottom") << "1" << -2 << "0";
        // A step towards the range lands on its nearest end, so 365 goes down to 60 and not to
        // 364. A step away from the range, as in the next row, leaves the typed number alone.
        QTest::newRow("down past a typed number above the range") << "365" << -1 << "60";
        QTest::newRow("up past a typed number above the range") << "365" << 1 << "365";
        QTest::newRow("up from a typed number below the range") << "-3" << 1 << "0";
        QTest::newRow("down from a typed number below the range") << "-3" << -1 << "-3";
        // Text that is no number becomes 0 on the first step in either direction, so "abc" stepped
        // up gives 0 and not 1.
        QTest::newRow("up from words") << "abc" << 1 << "0";
        QTest::newRow("down from an empty box") << "" << -1 << "0";
        QTest::newRow("a number between blanks") << " 7 " << 1 << "8";
        QTest::newRow("down from the largest number a box can read") << "2147483647" << -1 << "60";
        // Adding one to the largest int would overflow, so the range has to be checked before the
        // sum is made.
        QTest::newRow("up from the largest number a box can read") << "2147483647" << 1 << "2147483647";
    }

    void stepsTheNumberWithinTheRangeButLeavesATypedOneAlone() {
        QFETCH(QString, before);
        QFETCH(int, clicks);
        QFETCH(QString, after);
        // Arrow buttons and arrow keys must give the same results. Each way starts with a fresh
        // dialog.
        for (const bool withKeys : {false, true}) {
            frmProprietes dialog(Subscription(7));
            Show(dialog);
            ClickTab(dialog, 2);
            for (const auto& [box, upDown] : {std::pair{dialog.txtMaj(), dialog.UpDown1()},
                                              std::pair{dialog.txtCache(), dialog.UpDown2()}}) {
                // Set directly and not typed, since the rows include an empty box and blanks
                // around the number.
                box->setText(before);
                for (int i = 0; i < std::abs(clicks); ++i) {
                    if (withKeys) {
                        QTest::keyClick(box, clicks > 0 ? Qt::Key_Up : Qt::Key_Down);
                    } else {
                        Click(clicks > 0 ? upDown->upButton() : upDown->downButton());
                    }
                }
                QCOMPARE(box->text(), after);
            }
        }
    }

    void greyedCacheArrowsChangeNothing() {
        frmProprietes dialog(Subscription(-7));
        Show(dialog);
        ClickTab(dialog, 2);
        // Period -7 opens with the days greyed. The clicks must neither step the 7 nor enable the
        // apply button.
        Click(dialog.UpDown2()->upButton());
        Click(dialog.UpDown2()->downButton());
        QCOMPARE(dialog.txtCache()->text(), QStringLiteral("7"));
        QVERIFY(!dialog.cmdAppliquer()->isEnabled());
    }

    void closesWithoutApplyingWhatWasNotApplied_data() {
        QTest::addColumn<Edit>("close");
        QTest::newRow("Fermer") << Edit([](frmProprietes& d) { Click(d.cmdFermer()); });
        QTest::newRow("the close box") << Edit([](frmProprietes& d) { d.close(); });
        QTest::newRow("Escape") << Edit(
            [](frmProprietes& d) { QTest::keyClick(d.txtMaj(), Qt::Key_Escape); });
        // Fermer is the default button.
        QTest::newRow("Enter") << Edit([](frmProprietes& d) { QTest::keyClick(d.txtMaj(), Qt::Key_Return); });
    }

    void closesWithoutApplyingWhatWasNotApplied() {
        QFETCH(Edit, close);
        frmProprietes dialog(Subscription(7));
        AppliedLog log(dialog);
        bool closed = false;
        ExecWhile(dialog, [&](frmProprietes& d) {
            ClickTab(d, 2);
            Retype(d.txtMaj(), QStringLiteral("99"));
            close(d);
            // Noted while the modal loop still runs: the answerer's last reject would hide the
            // dialog too, and a close that did nothing would then look as if it had worked.
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        // The pending 99 is dropped: no way of closing applies it.
        QVERIFY(log.values_.empty());
    }

    void staysOpenAfterApplyingAndHandsOutOnlyWhatWasApplied() {
        frmProprietes dialog(Subscription(7));
        AppliedLog log(dialog);
        ExecWhile(dialog, [](frmProprietes& d) {
            ClickTab(d, 2);
            Retype(d.txtMaj(), QStringLiteral("15"));
            Click(d.cmdAppliquer());
            QVERIFY(d.isVisible());
            // Typed after the apply of 15 and never applied, so it must be missing from the log
            // once Fermer has closed the dialog.
            Retype(d.txtMaj(), QStringLiteral("99"));
            Click(d.cmdFermer());
        });
        QCOMPARE(log.values_.size(), std::size_t{1});
        QCOMPARE(log.values_[0].interval, std::string("15"));
    }

    void placesTheTabStripAndTheButtonsOnResize_data() {
        QTest::addColumn<QSize>("inner");
        QTest::newRow("roomy") << QSize(640, 480);
        // A width of 0 is a marker and not a size. The test replaces it once the buttons have
        // their real widths.
        QTest::newRow("just wide enough for both buttons at the right") << QSize(0, 300);
        QTest::newRow("narrower than both buttons") << QSize(120, 300);
        QTest::newRow("very narrow") << QSize(30, 300);
        // At height 20 the formula for the tab strip goes below zero, so its height must be held
        // at 0.
        QTest::newRow("lower than the buttons") << QSize(400, 20);
    }

    void placesTheTabStripAndTheButtonsOnResize() {
        QFETCH(QSize, inner);
        frmProprietes dialog(Subscription(7));
        Show(dialog);
        const QPushButton* apply = dialog.cmdAppliquer();
        const QPushButton* close = dialog.cmdFermer();
        if (inner.width() == 0) {
            // Where both rules of Fermer's left meet: 20 + Appliquer's width = width - Fermer's width - 10.
            inner.setWidth(apply->width() + close->width() + 30);
        }
        dialog.resize(inner);
        // Holds only if the dialog has no minimum size that stops it from shrinking, down to 30
        // pixels wide or 20 high.
        QTRY_COMPARE(dialog.size(), inner);

        const QRect tabs = dialog.tstrProp()->geometry();
        QCOMPARE(tabs.topLeft(), QPoint(5, 5));
        QCOMPARE(tabs.width(), std::max(0, inner.width() - 10));
        // The 15 is three gaps of 5: above the strip, between strip and buttons, and below the
        // buttons. With buttons 25 high, a height of 480 gives a strip of 440, buttons at 450 and
        // their lower edge at 475.
        QCOMPARE(tabs.height(), std::max(0, inner.height() - close->height() - 15));
        QCOMPARE(close->y(), tabs.height() + 10);
        QCOMPARE(apply->y(), close->y());

        const int rightAligned = inner.width() - close->width() - 10;
        const int leftAligned = 20 + apply->width();
        // Fermer keeps 10 pixels from the right edge until that would push it into Appliquer,
        // which stands at 10 or further right. From then on it stays at 20 + Appliquer's width and
        // may run past the edge.
        QCOMPARE(close->x(), std::max(leftAligned, rightAligned));
        QCOMPARE(apply->x(), std::max(10, close->x() - apply->width() - 10));
        if (rightAligned >= leftAligned) {
            // 10 pixels right of Fermer and between the buttons.
            QCOMPARE(close->geometry().right() + 1, inner.width() - 10);
            QCOMPARE(apply->geometry().right() + 1 + 10, close->x());
        } else {
            QCOMPARE(apply->x(), 10);
            QCOMPARE(close->x(), 20 + apply->width());
        }
        // Below this height the strip is already at 0 and the buttons stay at 10, so the gap under
        // them no longer holds.
        if (inner.height() > close->height() + 15) {
            // The buttons end 5 pixels above the bottom edge.
            QCOMPARE(close->geometry().bottom() + 1, inner.height() - 5);
        }

        // The page shown fills the tab strip's client area.
        auto* page = dialog.findChild<QWidget*>(QStringLiteral("picGeneral"));
        // QTabWidget keeps its pages in an internal QStackedWidget, which is therefore the page's
        // parent.
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        QVERIFY(stack != nullptr);
        QCOMPARE(page->geometry(), stack->contentsRect());
    }

    void opensCentredOverItsOwner_data() {
        QTest::addColumn<QRect>("ownerGeometry");
        QTest::newRow("an owner larger than the dialog") << QRect(100, 120, 901, 701);
        QTest::newRow("an owner of even size") << QRect(100, 120, 900, 700);
        // Smaller than the dialog in the screen's bottom right corner: the dialog is not pushed
        // back on screen. (Past the top left corner, the platform itself would push it back.)
        QTest::newRow("an owner smaller than the dialog") << QRect(700, 560, 120, 50);
    }

    void opensCentredOverItsOwner() {
        QFETCH(QRect, ownerGeometry);
        QWidget owner;
        owner.setGeometry(ownerGeometry);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // The frame includes the window borders and is reliable only once the window is exposed.
        const QRect ownerFrame = owner.frameGeometry();

        frmProprietes dialog(Subscription(7), &owner);
        QRect dialogFrame;
        ExecWhile(dialog, [&dialogFrame](frmProprietes& d) {
            // Read while the dialog is open, because placement happens as it is shown. The
            // rectangle starts out invalid, so the isValid() check fails if this lambda never ran.
            dialogFrame = d.frameGeometry();
            d.reject();
        });
        QVERIFY(dialogFrame.isValid());
        // Integer division rounds towards zero, also when the dialog is the larger one: an owner
        // 120 wide and a dialog 401 wide give -281 / 2 = -140, which puts the dialog 140 pixels
        // left of its owner.
        QCOMPARE(dialogFrame.x(), ownerFrame.x() + (ownerFrame.width() - dialogFrame.width()) / 2);
        QCOMPARE(dialogFrame.y(), ownerFrame.y() + (ownerFrame.height() - dialogFrame.height()) / 2);
    }
};

QTEST_MAIN(PropertiesDialogTest)
#include "PropertiesDialogTest.moc"
