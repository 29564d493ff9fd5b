/*
 * Drives the import wizard the way a user would, with simulated clicks and keys, then checks what
 * it left in its widgets, the subscription tree, the data directory, the message boxes and the
 * server's request log. One loopback server lives for the whole run, while Start builds a new data
 * directory, main window, tree and wizard, and cleanup takes them down again. An import test calls
 * Start, goes to the list with ShowFeedsPage, ticks feeds with Tick, clicks "Terminer" and waits
 * for QDialog::finished. Expected texts carry placeholders such as {server}, which can be filled
 * in only once the server and the data directory exist.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "exchange/ui/frmImport.h"
#include "subscriptions/ui/Downloader.h"
#include "subscriptions/ui/SubscriptionTreeWindow.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/DialogPlacement.h"
#include "support/ui/FileDialogChoice.h"
#include "support/ui/LoopbackHttpServer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::frmImport;
using tamsik::test::Boxes;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::LoopbackHttpServer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;
using tamsik::test::TypeFileName;

namespace {

// In milliseconds, and an upper bound only: the QTRY macros poll and go on as soon as the
// condition holds, so a generous value costs time only when a test fails.
constexpr int kDownloadWait = 15'000;
// Room for the wizard's time-out of about ten seconds on a loaded machine, and still well under
// the downloader's own thirty seconds without a byte: an import that goes on within this bound
// went on by the wizard's time-out.
constexpr int kTimeOutWait = 25'000;

// QFINDTESTDATA gives an empty string when it finds no such file, so a misspelt fixture name shows
// up later, as empty contents or a wrong path.
QString ImportFixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name));
}

// The nodes of the wizard's list, one "key | text | address | ticked" line each.
QStringList NodeLines(const QTreeWidget* list) {
    // Only top-level items are walked, because the wizard's list is flat: a feed's place in its
    // groups is told by its key, such as "0/1/0", and not by nesting in the widget.
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = list->topLevelItem(i);
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(frmImport::NodeKey(node), node->text(0), frmImport::NodeUrl(node),
                          node->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral(" "));
    }
    return lines;
}

// Gives null both when no node has the text and when several have it, so a test never acts on an
// arbitrary one of two namesakes. Without Qt::MatchRecursive the search covers top-level items
// only, which is where the feeds are.
QTreeWidgetItem* NodeNamed(const QTreeWidget* list, const QString& text) {
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

} // namespace

// The import wizard over the main window and its subscription tree, against a real HTTP server
// on 127.0.0.1 and a fresh data directory: its pages and buttons, the list read from a file or
// an address, its messages, the ticks, and the import that subscribes the ticked feeds.
class ImportWizardTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. QtTest takes every private slot of the class for a test,
    // apart from its reserved names and the "_data" functions that supply rows, so helpers belong
    // among the private functions further down.
    void initTestCase() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        LoopbackHttpServer* server = m_server.get();
        // The list names the server's own address and port, so its text can be made only once the
        // server is listening.
        const std::string list = ListText().toStdString();
        Serve("/liste.opml", list, "text/x-opml");
        Serve("/un.xml", ReadFile(ImportFixture("import_feed_un.xml")).toStdString(), "application/rss+xml");
        Serve("/deux.xml", ReadFile(ImportFixture("import_feed_deux.xml")).toStdString(),
              "application/rss+xml");
        Serve("/trois.xml", ReadFile(ImportFixture("import_feed_trois.xml")).toStdString(),
              "application/rss+xml");
        Serve("/page.html", ReadFile(ImportFixture("import_page.html")).toStdString(), "text/html");
        // Served as it stands: the placeholders are filled in by ListText, and this file does not
        // pass through it.
        Serve("/casse.opml", ReadFile(ImportFixture("import_broken_list.opml")).toStdString(), "text/x-opml");
        m_server->handle("/erreur.opml", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("Erreur", "text/plain");
        });
        m_server->handle("/vers-ftp.opml", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/liste.opml");
        });
        // A server that takes the request and keeps the client waiting well past the time-out.
        const std::string muet = ReadFile(ImportFixture("import_feed_un.xml")).toStdString();
        // The hold of 60 seconds is longer than kTimeOutWait, so an import that gets past this
        // feed in time did so without its answer. The handler runs while a test goes on, hence its
        // own copy of the body and a plain pointer to the server, which outlives every test.
        m_server->handle("/muet.xml", [server, muet](const httplib::Request&, httplib::Response& response) {
            server->holdUntilReleased(std::chrono::seconds(60));
            response.set_content(muet, "application/rss+xml");
        });
    }

    // Runs after each test, failed ones included. The held request is let go first. The wizard
    // must go before the window: it refers to the window's tree and is a child of the window,
    // which would otherwise delete it while m_wizard still owns it. The data directory goes once
    // nothing works on it any more, and the request log is emptied so that the next test counts
    // from zero.
    void cleanup() {
        m_server->releaseHeld();
        m_wizard.reset();
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
        m_server->clearRequests();
    }

    void opensOnTheSourcePageWithTheFileOptionChosenAndNoCloseButton() {
        Start();
        QCOMPARE(m_wizard->windowTitle(), QStringLiteral("Importer des flux RSS"));
        QVERIFY(!m_wizard->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(m_wizard->isModal());
        // Indexed by page number: 0 chooses the source, 1 takes a file, 2 takes an address, 3
        // shows the feeds.
        const QStringList captions{"Sélectionner une source", "À partir d'un fichier",
                                   "À partir d'un site web", "Sélectionner les flux à importer"};
        for (int page = 0; page < 4; ++page) {
            QCOMPARE(m_wizard->fraWizard(page)->objectName(), QStringLiteral("fraWizard"));
            QCOMPARE(m_wizard->fraWizard(page)->title(), captions.at(page));
            QCOMPARE(m_wizard->fraWizard(page)->isVisible(), page == 0);
        }
        QCOMPARE(m_wizard->page(), 0);
        QCOMPARE(m_wizard->optSource(0)->text(), QStringLiteral("À partir d'un fichier"));
        QCOMPARE(m_wizard->optSource(1)->text(), QStringLiteral("À partir d'un site web"));
        QVERIFY(m_wizard->optSource(0)->isChecked());
        QCOMPARE(m_wizard->txtURL()->text(), QStringLiteral("http://"));
        QCOMPARE(m_wizard->chkCkeckAll()->text(), QStringLiteral("&Tout cocher"));
        QVERIFY(!m_wizard->fraImportation()->isVisible());
        QCOMPARE(m_wizard->fraImportation()->title(), QStringLiteral("Importation en cours"));
        QCOMPARE(m_wizard->lblTitre()->text(), QStringLiteral("Téléchargement de "));
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent- &Suivant+"));
        QVERIFY(m_wizard->cmdSuivant()->isDefault());
        // "Terminer" and the import's own "Annuler" are hidden at this point and so absent from
        // ButtonStates; their captions are checked on the buttons themselves.
        QCOMPARE(m_wizard->cmdTerminer()->text(), QStringLiteral("Terminer"));
        QCOMPARE(m_wizard->cmdCanceller()->text(), QStringLiteral("Annuler"));
    }

    void placesThePagesAndButtonsAsTheWindowIsResized_data() {
        QTest::addColumn<QSize>("size");
        // At 640 by 480 every formula below gives its plain value: the frame is 625 by 430 and the
        // tree in it 425 by 350.
        QTest::newRow("roomy") << QSize(640, 480);
        // At 200 by 260 the lower limits come into play: the frame is 185 wide, and 185 - 200 =
        // -15 makes the tree 0 wide, while its height is still 210 - 80 = 130.
        QTest::newRow("narrow") << QSize(200, 260);
    }

    void placesThePagesAndButtonsAsTheWindowIsResized() {
        QFETCH(QSize, size);
        Start();
        ShowFeedsPage(0);
        m_wizard->resize(size);
        // The window system may apply a new size later, so the size is awaited before any geometry
        // is read.
        QTRY_COMPARE(m_wizard->size(), size);
        const QRect frame(8, 8, size.width() - 15, size.height() - 50);
        for (int page = 0; page < 4; ++page) {
            QCOMPARE(m_wizard->fraWizard(page)->geometry(), frame);
        }
        QCOMPARE(m_wizard->fraImportation()->geometry(), frame);
        QCOMPARE(m_wizard->vbalProgressBar1()->width(), frame.width() - 33);
        QCOMPARE(m_wizard->lblTitre()->width(), m_wizard->vbalProgressBar1()->width());

        const int top = size.height() - 35;
        const int width = m_wizard->cmdSuivant()->width();
        // Buttons are placed from the right edge until the window is too narrow for three of them.
        // From then on they stand at x = 10, width + 20 and 2 * width + 30, that is 10 apart from
        // the left edge, and the last may run out of the window. At a window width of 200 this
        // happens once a button is wider than 53.
        const QPoint next(std::max(2 * width + 30, size.width() - width - 10), top);
        QCOMPARE(m_wizard->cmdSuivant()->pos(), next);
        QCOMPARE(m_wizard->cmdTerminer()->pos(), next);
        // The import's "Annuler" covers exactly the place of "Terminer", which it replaces while
        // feeds are being fetched.
        QCOMPARE(m_wizard->cmdCanceller()->geometry(), QRect(next, m_wizard->cmdTerminer()->size()));
        const QPoint back(std::max(width + 20, size.width() - 2 * width - 20), top);
        QCOMPARE(m_wizard->cmdPrecedent()->pos(), back);
        QCOMPARE(m_wizard->cmdAnnuler()->pos(), QPoint(std::max(10, back.x() - width - 10), top));

        const QRect tree = m_wizard->tvwListeFlux()->geometry();
        QCOMPARE(tree.height(), std::max(0, frame.height() - 80));
        QCOMPARE(tree.width(), std::max(0, frame.width() - 200));
        const QRect description = m_wizard->txtDescription()->parentWidget()->geometry();
        // QRect::right() is left + width - 1, so the 1 leads to the tree's true edge and the 3 is
        // the gap. This holds for a tree of width 0 too, whose right() lies one to the left of its
        // left().
        QCOMPARE(description.left(), tree.right() + 1 + 3);
        QCOMPARE(description.top(), tree.top());
        QCOMPARE(description.height(), tree.height());
        QCOMPARE(m_wizard->chkCkeckAll()->y(), frame.height() - 26);
    }

    void theWindowSystemsCloseLeavesItOpenAndEscapeClosesIt() {
        Start();
        // The spy has to exist before the action that ends the dialog, since it records only what
        // is emitted after its creation. The single argument of finished is the dialog's result
        // code.
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);
        // close() returns false when the widget ignores the close event, which is how the wizard
        // refuses it; Escape takes another way, through the dialog's rejection.
        QVERIFY(!m_wizard->close());
        QVERIFY(m_wizard->isVisible());
        QTest::keyClick(m_wizard.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int{QDialog::Rejected});
        QVERIFY(!m_wizard->isVisible());
    }

    void aListFileChosenWithTheBrowseButtonListsEveryFeedOfItsFoldersInOrder() {
        Start();
        const QString path = WriteListFile();
        Click(m_wizard->cmdSuivant());
        QCOMPARE(m_wizard->page(), 1);
        QVERIFY(m_wizard->fraWizard(1)->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent+ &Suivant+"));
        QStringList filters;
        // The answerer stands ready before the click that opens the file dialog. Its function
        // works on path and filters by reference, so both are declared before it, and the filters
        // are copied out to be compared once the dialog is gone.
        DialogAnswerer<QFileDialog> chooser({[&](QFileDialog& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("dlgOPMLFile"));
            filters = dialog.nameFilters();
            TypeFileName(dialog, path);
        }});
        Click(m_wizard->Image1());
        QCOMPARE(chooser.openings(), 1);
        QCOMPARE(filters, QStringList{"Fichier OPML (*.opml)"});
        QCOMPARE(m_wizard->txtOPMLPath()->text(), path);

        Click(m_wizard->cmdSuivant());

        // No waiting here: a list in a file is read within the click itself, unlike one at an
        // address.
        QCOMPARE(m_wizard->page(), 3);
        QCOMPARE(m_wizard->fraWizard(3)->isVisible(), true);
        QCOMPARE(m_wizard->fraWizard(1)->isVisible(), false);
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent+ Terminer+"));
        QCOMPARE(m_wizard->txtTitre()->text(), QStringLiteral("Liste de test"));
        QVERIFY(m_wizard->txtTitre()->isReadOnly());
        QCOMPARE(NodeLines(m_wizard->tvwListeFlux()), ExpectedNodes());
        QCOMPARE(m_wizard->checkedCount(), 0);
        QCOMPARE(m_boxes->seen().size(), 0);
    }

    void aListAtAnAddressIsListedOnceItsDownloadEnds() {
        Start();
        Click(m_wizard->optSource(1));
        Click(m_wizard->cmdSuivant());
        QCOMPARE(m_wizard->page(), 2);
        QVERIFY(m_wizard->fraWizard(2)->isVisible());
        m_wizard->txtURL()->setText(m_server->url("/liste.opml"));

        Click(m_wizard->cmdSuivant());

        // The click only starts the download. The page may change only when the event loop
        // delivers the answer, so right after the click the wizard still has to be on the address
        // page.
        QCOMPARE(m_wizard->page(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_wizard->page(), 3, kDownloadWait);
        QVERIFY(!m_wizard->fraWizard(2)->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent+ Terminer+"));
        QCOMPARE(m_wizard->txtTitre()->text(), QStringLiteral("Liste de test"));
        QCOMPARE(NodeLines(m_wizard->tvwListeFlux()), ExpectedNodes());
        // The downloaded list is kept in the data directory as tmp.opml, byte for byte as the
        // server sent it, and it is this file that messages about a bad download name.
        QCOMPARE(ReadFile(m_data->filePath("tmp.opml")), ListText().toUtf8());
        QCOMPARE(m_server->requestsTo("/liste.opml").size(), std::size_t{1});
    }

    void precedentGoesBackToThePageEachPageWasEnteredFrom_data() {
        QTest::addColumn<int>("source");
        QTest::newRow("from a file") << 0;
        QTest::newRow("from an address") << 1;
    }

    void precedentGoesBackToThePageEachPageWasEnteredFrom() {
        QFETCH(int, source);
        Start();
        ShowFeedsPage(source);
        Click(m_wizard->cmdPrecedent());
        // The page follows from the source: 0, a file, leads to page 1, and 1, an address, leads
        // to page 2. Going back from the feeds must find the one that was used.
        QCOMPARE(m_wizard->page(), 1 + source);
        QVERIFY(m_wizard->fraWizard(1 + source)->isVisible());
        QVERIFY(!m_wizard->fraWizard(3)->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent+ &Suivant+"));

        Click(m_wizard->cmdPrecedent());
        QCOMPARE(m_wizard->page(), 0);
        QVERIFY(m_wizard->fraWizard(0)->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent- &Suivant+"));

        // The way forward again, through the same page.
        Click(m_wizard->cmdSuivant());
        QCOMPARE(m_wizard->page(), 1 + source);
    }

    // Rows are built before the test function runs, when there is no data directory yet, so places
    // are written as {data}, {fixtures} and {closed} and filled in by the test. Each expected box
    // reads "title | text | icon number".
    void aListThatCannotBeUsedIsReportedAndTheWizardStaysOnItsPage_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("box");
        QTest::newRow("file that does not exist")
            << 0 << "{data}/absente.opml"
            << "Avertissement | Le fichier {data}/absente.opml est incorrect | " + Icon(QMessageBox::Warning);
        QTest::newRow("file that is a web page")
            << 0 << "{fixtures}/import_page.html"
            << "Avertissement | Le fichier {fixtures}/import_page.html est incorrect | " +
                   Icon(QMessageBox::Warning);
        QTest::newRow("file cut short")
            << 0 << "{fixtures}/import_broken_list.opml"
            << "Avertissement | Le fichier {fixtures}/import_broken_list.opml est incorrect | " +
                   Icon(QMessageBox::Warning);
        QTest::newRow("address not found")
            << 1 << "/absente.opml"
            << "Erreur 404 | Le fichier n'a pas été trouvé sur le serveur | " + Icon(QMessageBox::Warning);
        // A status other than 404 gets no sentence of its own: the box has the program's name as
        // title, the bare number as text and no icon.
        QTest::newRow("address answering 500") << 1 << "/erreur.opml"
                                               << "Tamsik | 500 | " + Icon(QMessageBox::NoIcon);
        // The failures the downloader finds itself say what went wrong, and where.
        QTest::newRow("address on a port where nothing listens")
            << 1 << "{closed}/liste.opml"
            << "Erreur | La connexion au serveur 127.0.0.1 a échoué | " + Icon(QMessageBox::Warning);
        QTest::newRow("address that is not a web address")
            << 1 << "ftp://127.0.0.1/liste.opml"
            << "Erreur | L'adresse ftp://127.0.0.1/liste.opml n'est pas une adresse web valide | " +
                   Icon(QMessageBox::Warning);
        QTest::newRow("address redirected to ftp:")
            << 1 << "/vers-ftp.opml"
            << "Erreur | Le serveur 127.0.0.1 redirige vers une adresse non sécurisée ou qui n'est pas une "
               "adresse web | " +
                   Icon(QMessageBox::Warning);
        // Here the download succeeds and reading the list fails, so the message names the local
        // copy, tmp.opml, and not the address.
        QTest::newRow("address of a list cut short")
            << 1 << "/casse.opml"
            << "Avertissement | Le fichier {data}/tmp.opml est incorrect | " + Icon(QMessageBox::Warning);
        QTest::newRow("address of a web page")
            << 1 << "/page.html"
            << "Avertissement | Le fichier {data}/tmp.opml est incorrect | " + Icon(QMessageBox::Warning);
    }

    void aListThatCannotBeUsedIsReportedAndTheWizardStaysOnItsPage() {
        QFETCH(int, source);
        QFETCH(QString, input);
        QFETCH(QString, box);
        Start();
        // Only possible after Start, since {data} stands for the directory Start creates. Each
        // call may probe another port for {closed}, which does no harm because the expected
        // message names the host alone.
        input = Placed(input);
        box = Placed(box);
        Click(m_wizard->optSource(source));
        Click(m_wizard->cmdSuivant());
        if (source == 0) {
            m_wizard->txtOPMLPath()->setText(input);
            Click(m_wizard->cmdSuivant());
        } else {
            // downloadComplete is expected for every address row, those whose download fails
            // included. wait() counts only signals that arrive while it runs, so the signal must
            // come from the event loop and not from within the click.
            QSignalSpy completed(m_wizard->dwlOPML(), &tamsik::Downloader::downloadComplete);
            // An input that begins with a slash is a path on the test server; anything else is a
            // complete address and is typed as it is.
            m_wizard->txtURL()->setText(input.startsWith('/') ? m_server->url(input.toStdString()) : input);
            Click(m_wizard->cmdSuivant());
            QVERIFY(completed.wait(kDownloadWait));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 1, kDownloadWait);
        QCOMPARE(Boxes(m_boxes->seen()), box);
        QCOMPARE(m_wizard->page(), 1 + source);
        QVERIFY(m_wizard->fraWizard(1 + source)->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("&Annuler+ &Précédent+ &Suivant+"));
        QCOMPARE(m_wizard->tvwListeFlux()->topLevelItemCount(), 0);
    }

    void aFeedsDescriptionIsShownWhenItIsChosenAndASlashWhenItHasNone() {
        Start();
        ShowFeedsPage(0);
        QTreeWidget* list = m_wizard->tvwListeFlux();
        QPlainTextEdit* description = m_wizard->txtDescription();
        QVERIFY(description->isReadOnly());
        ClickNode(NodeNamed(list, "Un"));
        QCOMPARE(list->currentItem(), NodeNamed(list, "Un"));
        QCOMPARE(description->toPlainText(), QStringLiteral("Le premier flux"));
        // "Deux" comes right after "Un" in the list, so one step down and one up move between
        // them. The description has to follow the current item, whether the mouse or the keyboard
        // moves it.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem(), NodeNamed(list, "Deux"));
        QCOMPARE(description->toPlainText(), QStringLiteral("/"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(description->toPlainText(), QStringLiteral("Le premier flux"));
        // An empty description is one.
        ClickNode(NodeNamed(list, "Trois"));
        QCOMPARE(description->toPlainText(), QString());
    }

    void ticksAreCountedAndToutCocherTicksOrUnticksEveryFeed() {
        Start();
        ShowFeedsPage(0);
        QTreeWidget* list = m_wizard->tvwListeFlux();
        // Tick presses the space bar and so toggles: the first call leaves "Deux" and "Trois"
        // ticked, and the second, naming "Deux" again, takes that tick off, which brings the count
        // from 2 to 1.
        Tick({"Deux", "Trois"});
        QCOMPARE(m_wizard->checkedCount(), 2);
        QCOMPARE(NodeLines(list).filter(" | x").size(), 2);
        Tick({"Deux"});
        QCOMPARE(m_wizard->checkedCount(), 1);
        QCOMPARE(NodeNamed(list, "Deux")->checkState(0), Qt::Unchecked);

        // Starts from a mixed state, with one feed of six ticked: "Tout cocher" must tick all six
        // and not invert each tick. A second click takes the count from 6 to 0.
        Click(m_wizard->chkCkeckAll());
        QCOMPARE(m_wizard->checkedCount(), 6);
        QCOMPARE(NodeLines(list).filter(" | x").size(), 6);
        Click(m_wizard->chkCkeckAll());
        QCOMPARE(m_wizard->checkedCount(), 0);
        QCOMPARE(NodeLines(list).filter(" | x").size(), 0);
    }

    void terminerSubscribesTheTickedFeedsThatLoadIntoTheSelectedFolderWithTheListsGroupsAsFolders() {
        // "Tennis" is a feed and cannot hold others, so the import goes into the folder around it,
        // "Sport".
        Start("Tennis");
        ShowFeedsPage(1);
        Tick({"Un", "Deux", "Introuvable", "Page", "Trois"});
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);
        // The feed on display came from tmp.xml, and "ajouter" may still subscribe it.
        const QByteArray onDisplay = ReadFile(ImportFixture("import_feed_deux.xml"));
        QFile tmp(m_data->filePath("tmp.xml"));
        QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write(onDisplay) == onDisplay.size());
        // Closed before the import starts, so that the bytes are on disk and can be compared at
        // the end: the import must leave this file untouched.
        tmp.close();

        Click(m_wizard->cmdTerminer());

        // Checked right after the click, before the event loop can deliver a download: the frame
        // is up and its "Annuler" is the only button left.
        QVERIFY(m_wizard->fraImportation()->isVisible());
        QCOMPARE(ButtonStates(), QStringLiteral("Annuler+"));
        // Five feeds are fetched within this one wait, hence twice the usual bound.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kDownloadWait * 2);
        QCOMPARE(finished.first().first().toInt(), int{QDialog::Accepted});
        QVERIFY(!m_wizard->isVisible());
        // The closed wizard is still owned by m_wizard, so its widgets can be read after the
        // dialog has ended.
        QCOMPARE(m_wizard->vbalProgressBar1()->value(), 100);
        QCOMPARE(m_wizard->lblTitre()->text(), QStringLiteral("Téléchargement de Trois"));

        const QString server = m_server->url("");
        // The groups "Journaux" and its "Rubrique" become folders in the folder of the
        // subscription selected, each made when its first feed is subscribed; the feed: address
        // is stored as the address it names, which the updates fetch.
        QCOMPARE(
            TreeLines(m_window->tvw()).mid(3, 8),
            QStringList({"    Sport #3 folder open", "      Tennis #4 feed http://tennis.example/rss.xml",
                         "      Local #5 folder open", "        Club #6 feed http://club.example/rss.xml",
                         "      Journaux #9 folder open", "        Flux un #11 feed " + server + "/un.xml",
                         "        Rubrique #12 folder open",
                         "          Flux deux #13 feed " + server + "/deux.xml"}));
        QCOMPARE(TreeLines(m_window->tvw()).at(11), "      Flux trois #14 feed " + server + "/trois.xml");
        // The same nodes as in the tree, but one line earlier and two spaces further left, as the
        // tree's listing has one more level above them.
        QCOMPARE(tamsik::test::FileLines(m_data->feedsXml()).mid(2, 8),
                 QStringList({"  Sport #3 dir visible=0", "    Tennis #4 feed http://tennis.example/rss.xml",
                              "    Local #5 dir visible=1", "      Club #6 feed http://club.example/rss.xml",
                              "    Journaux #9 dir visible=1", "      Flux un #11 feed " + server + "/un.xml",
                              "      Rubrique #12 dir visible=1",
                              "        Flux deux #13 feed " + server + "/deux.xml"}));
        QCOMPARE(tamsik::test::FileLines(m_data->feedsXml()).at(10),
                 "    Flux trois #14 feed " + server + "/trois.xml");
        // The listing leaves out ttl, cache and unread, so the elements are looked up in the raw
        // bytes too. For "Flux un" the ttl of 30 must reach both this file and the tree's
        // updatettl table.
        const QByteArray feeds = ReadFile(m_data->feedsXml());
        for (const QString& element :
             {"<feed name=\"Flux un\" url=\"" + server +
                  "/un.xml\" key=\"11\" ttl=\"30\" cache=\"-7\" unread=\"1\"/>",
              "<feed name=\"Flux deux\" url=\"" + server +
                  "/deux.xml\" key=\"13\" ttl=\"60\" cache=\"-7\" unread=\"1\"/>",
              "<feed name=\"Flux trois\" url=\"" + server +
                  "/trois.xml\" key=\"14\" ttl=\"60\" cache=\"-7\" unread=\"1\"/>"}) {
            QVERIFY2(feeds.contains(element.toUtf8()), qPrintable(element));
        }
        // Three in the whole file, so no feed was written a second time somewhere outside the
        // lines compared.
        QCOMPARE(tamsik::test::FileLines(m_data->feedsXml()).filter("Flux").size(), 3);
        // Each feed's download is kept in a cache file named after its key, unchanged.
        QCOMPARE(ReadFile(m_data->cacheFile("11")), ReadFile(ImportFixture("import_feed_un.xml")));
        QCOMPARE(ReadFile(m_data->cacheFile("13")), ReadFile(ImportFixture("import_feed_deux.xml")));
        QCOMPARE(ReadFile(m_data->cacheFile("14")), ReadFile(ImportFixture("import_feed_trois.xml")));
        QCOMPARE(m_window->tree->tables().updatettl.Get("11"), std::optional<std::string>("30"));
        // One request for each ticked feed, in the list's order, after the one for the list
        // itself: a failed feed is not tried again, the unticked "Muet" is not fetched, and the
        // feed: address of "Deux" arrives as an ordinary HTTP request.
        QCOMPARE(RequestedPaths(), QStringList({"/liste.opml", "/un.xml", "/deux.xml", "/introuvable.xml",
                                                "/page.html", "/trois.xml"}));
        // The user's choice in the tree stays.
        QCOMPARE(m_window->tvw()->selectedItems(), QList<QTreeWidgetItem*>{m_window->node("Tennis")});
        QCOMPARE(m_window->tvw()->currentItem(), m_window->node("Tennis"));
        // The feeds given up are named in the last word.
        QCOMPARE(Boxes(m_boxes->seen()),
                 QStringLiteral("Information | Importation terminée : 3 flux ajoutés, 0 déjà présent, 2 en "
                                "échec (Introuvable, Page) | ") +
                     Icon(QMessageBox::Information));
        QCOMPARE(ReadFile(m_data->filePath("tmp.xml")), onDisplay);
    }

    void anAddressSubscribedAlreadyAnywhereInTheTreeIsPassedOverWithoutADownload() {
        Start();
        ShowFeedsPage(0);
        Tick({"Un", "Trois"});
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);
        Click(m_wizard->cmdTerminer());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kDownloadWait);
        // With no failures the summary ends without names in brackets. The wording follows the
        // number, with the singular for 0 as well as for 1.
        QCOMPARE(m_boxes->seen().last().text,
                 QStringLiteral("Importation terminée : 2 flux ajoutés, 0 déjà présent, 0 en échec"));
        // From here on the log shows the second import's requests only.
        m_server->clearRequests();
        const QStringList before = TreeLines(m_window->tvw());

        // Another list, imported into another folder: "Un" and "Trois" again, written otherwise,
        // a new feed twice, and one that is not found.
        m_window->tvw()->setCurrentItem(m_window->node("Vide"));
        // The folder is selected before this wizard is made. The new wizard is built while the old
        // one still exists, and the assignment then destroys the old one.
        m_wizard = std::make_unique<frmImport>(*m_window->tree, m_data->path(), &m_window->window);
        m_wizard->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
        Click(m_wizard->cmdSuivant());
        m_wizard->txtOPMLPath()->setText(WriteListFile("import_list_again.opml"));
        Click(m_wizard->cmdSuivant());
        QCOMPARE(m_wizard->page(), 3);
        // Ticks five feeds: "Un", "Trois", "Deux" twice and "Introuvable". The first two are in
        // the tree already, the first "Deux" is added, which makes the second one present too, and
        // "Introuvable" fails: 1 added, 3 present, 1 failed.
        Click(m_wizard->chkCkeckAll());
        QSignalSpy finishedAgain(m_wizard.get(), &QDialog::finished);

        Click(m_wizard->cmdTerminer());

        QTRY_COMPARE_WITH_TIMEOUT(finishedAgain.size(), 1, kDownloadWait);
        QCOMPARE(m_wizard->vbalProgressBar1()->value(), 100);
        // A feed passed over costs no request, and the second "Deux" is recognised although the
        // first came in during the same import.
        QCOMPARE(RequestedPaths(), QStringList({"/deux.xml", "/introuvable.xml"}));
        // Only "Deux" came in, into the folder selected; the group "Archives" held only feeds
        // passed over and made no folder.
        const QStringList after = TreeLines(m_window->tvw());
        QCOMPARE(after.size(), before.size() + 1);
        const qsizetype vide = after.indexOf(QRegularExpression("^  Vide #7 .*"));
        QCOMPARE(after.mid(vide, 3), QStringList({"  Vide #7 folder open", "    Encore vide #8 folder closed",
                                                  "    Flux deux #13 feed " + m_server->url("/deux.xml")}));
        QCOMPARE(m_boxes->seen().size(), 2);
        // Only the last box is compared, because the first import's summary is still in the list
        // of boxes seen.
        QCOMPARE(
            Boxes({m_boxes->seen().last()}),
            QStringLiteral("Information | Importation terminée : 1 flux ajouté, 3 déjà présents, 1 en échec "
                           "(Introuvable) | ") +
                Icon(QMessageBox::Information));
    }

    void terminerWithNothingTickedClosesTheWizardAtOnce() {
        Start();
        ShowFeedsPage(0);
        const QByteArray before = ReadFile(m_data->feedsXml());
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);

        Click(m_wizard->cmdTerminer());

        // Already emitted when the click returns: with nothing to fetch there is no download to
        // wait for. The result is still Accepted.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int{QDialog::Accepted});
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        // Holds because the list came from a file; fetching it from an address would have left a
        // request in the log.
        QVERIFY(m_server->requests().empty());
    }

    void aFeedThatNeverAnswersIsGivenUpAfterAboutTenSecondsAndTheImportGoesOn() {
        Start();
        ShowFeedsPage(0);
        Tick({"Muet", "Trois"});
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);

        Click(m_wizard->cmdTerminer());

        // Waits until the server has the request, so the checks that follow look at the wizard in
        // the middle of a download.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/muet.xml").size(), std::size_t{1}, kDownloadWait);
        QCOMPARE(m_wizard->lblTitre()->text(), QStringLiteral("Téléchargement de Muet"));
        QVERIFY(m_wizard->dwlFeed()->isBusy());
        // The bar counts finished feeds: none of two so far.
        QCOMPARE(m_wizard->vbalProgressBar1()->value(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kTimeOutWait);
        QCOMPARE(finished.first().first().toInt(), int{QDialog::Accepted});
        // Nothing was selected in the tree, so the feed goes to the top level, with key 9 as the
        // first one handed out.
        QCOMPARE(TreeLines(m_window->tvw()).filter("Flux"),
                 QStringList({"  Flux trois #9 feed " + m_server->url("/trois.xml")}));
        QCOMPARE(
            Boxes(m_boxes->seen()),
            QStringLiteral("Information | Importation terminée : 1 flux ajouté, 0 déjà présent, 1 en échec "
                           "(Muet) | ") +
                Icon(QMessageBox::Information));
    }

    void theImportFrameHidesThePageBeneathIt() {
        Start();
        ShowFeedsPage(0);
        Tick({"Muet"});
        Click(m_wizard->cmdTerminer());
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/muet.xml").size(), std::size_t{1}, kDownloadWait);

        // What shows of the frame is the same whether the list of feeds lies beneath it or not.
        const QRect frame = m_wizard->fraImportation()->geometry();
        // The feed under way is held by the server, so the frame does not move on between the two
        // pictures.
        const QImage over = m_wizard->grab(frame).toImage();
        QList<QWidget*> beneath;
        // The four pages share one object name, so this finds all of them; the loop hides those
        // that are showing.
        for (QGroupBox* wizardPage : m_wizard->findChildren<QGroupBox*>(QStringLiteral("fraWizard"))) {
            if (wizardPage->isVisible()) {
                beneath << wizardPage;
                wizardPage->hide();
            }
        }
        // Without a page beneath the frame the two pictures would be equal whatever the frame
        // painted, and the comparison would prove nothing.
        QVERIFY(!beneath.isEmpty());
        const QImage alone = m_wizard->grab(frame).toImage();
        QVERIFY(over == alone);
        Click(m_wizard->cmdCanceller());
    }

    void annulerDuringTheImportStopsItAndKeepsTheFeedsAlreadySubscribed() {
        Start();
        ShowFeedsPage(0);
        Tick({"Un", "Muet", "Trois"});
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);
        Click(m_wizard->cmdTerminer());
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo("/muet.xml").size(), std::size_t{1}, kDownloadWait);
        QCOMPARE(m_wizard->lblTitre()->text(), QStringLiteral("Téléchargement de Muet"));
        // One feed of three is done: 100 / 3, rounded down.
        QCOMPARE(m_wizard->vbalProgressBar1()->value(), 33);
        // Neither the window system nor Escape ends an import; only its own "Annuler" does.
        QVERIFY(!m_wizard->close());
        QTest::keyClick(m_wizard.get(), Qt::Key_Escape);
        QVERIFY(m_wizard->isVisible());
        QCOMPARE(finished.size(), 0);

        Click(m_wizard->cmdCanceller());

        // Cancelling takes effect within the click, without waiting for the server to answer, and
        // the running download is dropped with it.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int{QDialog::Rejected});
        QVERIFY(!m_wizard->dwlFeed()->isBusy());
        // Destroyed before the remaining checks, so that they hold for its destruction as well.
        // m_wizard must not be used after this.
        m_wizard.reset();
        // No summary: the user ended the import.
        QCOMPARE(m_boxes->seen().size(), 0);
        // The feed fetched before the cancel stays, along with the folder made for it.
        QCOMPARE(
            TreeLines(m_window->tvw()).filter(QRegularExpression("Journaux|Flux")),
            QStringList({"  Journaux #9 folder open", "    Flux un #11 feed " + m_server->url("/un.xml")}));
        QCOMPARE(tamsik::test::FileLines(m_data->feedsXml()).filter("Flux").size(), 1);
        QVERIFY(m_server->requestsTo("/trois.xml").empty());
    }

    void anImportTheTreeCannotTakeStopsAtTheFirstFeedWithTheTreesOneWarning() {
        Start({}, "feeds_truncated.xml");
        // The tree already warned once, when it loaded the file.
        QCOMPARE(m_boxes->seen().size(), 1);
        const QByteArray before = ReadFile(m_data->feedsXml());
        ShowFeedsPage(0);
        Tick({"Un", "Trois"});
        QSignalSpy finished(m_wizard.get(), &QDialog::finished);

        Click(m_wizard->cmdTerminer());

        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kDownloadWait);
        QCOMPARE(m_boxes->seen().size(), 2);
        // The import's failure brings up the same warning as the loading did, and no summary
        // follows it: the second box is the last.
        QCOMPARE(m_boxes->seen().last().text, m_boxes->seen().first().text);
        // The import gives up at the first feed the tree refuses, so "Trois" is never asked for.
        QCOMPARE(RequestedPaths(), QStringList{"/un.xml"});
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        QVERIFY(!QFile::exists(m_data->cacheFile("1")));
    }

    void theMenuCommandRunsTheWizardModallyCentredOnTheMainWindow() {
        Start();
        // The command makes a wizard of its own, so the one Start opened is put away first.
        m_wizard.reset();
        // Room for the wizard inside the screen: a wizard centred on a window lower than itself at
        // the screen's top would reach past it, where the platform moves a window back down.
        const QRect mainGeometry(40, 40, 700, 500);
        m_window->window.setGeometry(mainGeometry);
        QTRY_COMPARE(m_window->window.geometry(), mainGeometry);
        // Ready before the command runs, since the wizard has to be answered while it is open:
        // clicking its "Annuler" ends it, and openings() is read as soon as the command returns.
        DialogAnswerer<frmImport> answerer({[this](frmImport& wizard) {
            QCOMPARE(wizard.parentWidget(), &m_window->window);
            QVERIFY(wizard.isModal());
            QCOMPARE(wizard.page(), 0);
            // pos() includes the window's frame, so both sizes are taken from frameGeometry();
            // with geometry() the result would be off by the title bar and borders.
            QCOMPARE(wizard.pos(),
                     tamsik::CentredOn(m_window->window.frameGeometry(), wizard.frameGeometry().size()));
            Click(wizard.cmdAnnuler());
        }});

        tamsik::ShowImportWizard(m_window->window, *m_window->tree, m_data->path());

        QCOMPARE(answerer.openings(), 1);
    }

private:
    // The list the server serves, its addresses on the server.
    QString ListText(const char* fixture = "import_list.opml") const {
        QString text = QString::fromUtf8(ReadFile(ImportFixture(fixture)));
        const QString server = m_server->url("");
        return text.replace("{server}", server)
            .replace("{host}", server.mid(QStringLiteral("http://").size()))
            .replace("{closed}", QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
    }

    QStringList ExpectedNodes() const {
        // A key is the feed's position at each level of the list: "0/1/0" is the first entry of
        // the second entry in the first group. Position 4 of the top level gives no node, so the
        // keys go from 3 to 5. The blank at the end of each line means unticked.
        QStringList nodes{
            "0/0 | Un | {server}/un.xml |  ",    "0/1/0 | Deux | feed://{host}/deux.xml |  ",
            "1 | Muet | {server}/muet.xml |  ",  "2 | Introuvable | {server}/introuvable.xml |  ",
            "3 | Page | {server}/page.html |  ", "5 | Trois | {server}/trois.xml |  "};
        for (QString& node : nodes) {
            node = Placed(node);
        }
        return nodes;
    }

    // The icon as the number that ends each line made by Boxes.
    static QString Icon(QMessageBox::Icon icon) { return QString::number(static_cast<int>(icon)); }

    // A text of the tables with the places of this run put in.
    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort() {
        // Listening without naming a port lets the system pick a free one; once the probe is
        // closed, a connection to it is refused. Gives 0 when listening fails. Two calls may give
        // different ports.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) {
            return 0;
        }
        const int port = probe.serverPort();
        probe.close();
        return port;
    }

    // Needs m_data, so it may be called only after Start. {fixtures} is the fixture's path without
    // its last part: "/a/fixtures/import_list.opml" gives "/a/fixtures".
    QString Placed(QString text) const {
        const QString server = m_server->url("");
        return text.replace("{data}", tamsik::ToQString(m_data->path()))
            .replace("{fixtures}", ImportFixture("import_list.opml").section('/', 0, -2))
            .replace("{server}", server)
            .replace("{host}", server.mid(QStringLiteral("http://").size()))
            .replace("{closed}", QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
    }

    // Puts the filled-in list into the data directory under the fixture's own name, replacing one
    // written earlier. The file is closed, and so complete, when the function returns.
    QString WriteListFile(const char* fixture = "import_list.opml") const {
        QString path = m_data->filePath(QString::fromUtf8(fixture));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(ListText(fixture).toUtf8());
        }
        return path;
    }

    // The main window on a data directory holding `feedsFixture` as feeds.xml, the node named
    // `selected` chosen in its tree, and the wizard open over it.
    void Start(const QString& selected = {}, const char* feedsFixture = "feeds_nested_folders.xml") {
        // The order matters: the box answerer must be in place before LoadTree, which may already
        // warn about feeds.xml, and a node can be selected only after the tree is loaded. The
        // wizard comes last, as it takes the tree and has the window as parent.
        m_data = std::make_unique<DataDirectory>(feedsFixture, std::initializer_list<const char*>{});
        QVERIFY(m_data->isValid());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        m_window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        m_window->tree->LoadTree();
        if (!selected.isEmpty()) {
            m_window->tvw()->setCurrentItem(m_window->node(selected));
        }
        m_wizard = std::make_unique<frmImport>(*m_window->tree, m_data->path(), &m_window->window);
        // open() returns at once, unlike exec(), so the test itself can go on clicking in the
        // modal wizard.
        m_wizard->open();
        QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
    }

    // Page 3 with the test list, read from a file (0) or downloaded (1).
    void ShowFeedsPage(int source) {
        // Expects the wizard on its first page. The option comes before "Suivant", because it
        // decides whether page 1 or page 2 follows.
        Click(m_wizard->optSource(source));
        Click(m_wizard->cmdSuivant());
        if (source == 0) {
            m_wizard->txtOPMLPath()->setText(WriteListFile());
        } else {
            m_wizard->txtURL()->setText(m_server->url("/liste.opml"));
        }
        Click(m_wizard->cmdSuivant());
        // Serves both sources: page 3 is there at once for a file, and after the download for an
        // address.
        QTRY_COMPARE_WITH_TIMEOUT(m_wizard->page(), 3, kDownloadWait);
        QCOMPARE(m_wizard->tvwListeFlux()->topLevelItemCount(), 6);
    }

    // The visible buttons from left to right, with "+" when enabled and "-" when not.
    QString ButtonStates() const {
        QList<QPushButton*> buttons{m_wizard->cmdAnnuler(), m_wizard->cmdPrecedent(), m_wizard->cmdSuivant(),
                                    m_wizard->cmdTerminer(), m_wizard->cmdCanceller()};
        // "Suivant", "Terminer" and the import's "Annuler" share one position, so their order
        // among themselves is open; the states checked by the tests show one of the three at a
        // time, and hidden buttons are left out below.
        std::sort(buttons.begin(), buttons.end(),
                  [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        QStringList states;
        for (const QPushButton* button : buttons) {
            if (button->isVisible()) {
                states << button->text() + (button->isEnabled() ? '+' : '-');
            }
        }
        return states.join(' ');
    }

    // Each node chosen and its tick changed with the space bar, as from the keyboard.
    void Tick(std::initializer_list<const char*> texts) const {
        // Space toggles the current item, so naming a feed that is already ticked removes its
        // tick.
        QTreeWidget* list = m_wizard->tvwListeFlux();
        for (const char* text : texts) {
            QTreeWidgetItem* node = NodeNamed(list, QString::fromUtf8(text));
            QVERIFY2(node != nullptr, text);
            list->setCurrentItem(node);
            QTest::keyClick(list, Qt::Key_Space);
        }
    }

    void ClickNode(QTreeWidgetItem* node) const {
        // visualItemRect is in the viewport's coordinates, so the item is first scrolled into view
        // and the click goes to the viewport, which is the widget that receives a tree's mouse
        // events.
        QTreeWidget* list = m_wizard->tvwListeFlux();
        QVERIFY(node != nullptr);
        list->scrollToItem(node);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(node).center());
    }

    // Near the left edge, where the box of a check box or an option button is, whatever room the
    // layout gave the button.
    static void Click(QAbstractButton* button) {
        // At most 8 pixels from the left: a button 100 wide is clicked at x = 8, one 10 wide at
        // its middle, x = 5, and so never outside.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }

    QStringList RequestedPaths() const {
        // In the order of the server's log, from the last clearRequests on, repeats included.
        QStringList paths;
        for (const tamsik::test::RecordedRequest& request : m_server->requests()) {
            paths << QString::fromStdString(request.path);
        }
        return paths;
    }

    void Serve(const std::string& path, std::string body, const char* type) {
        // The handler owns its body but keeps only the pointer to the type, so the type must
        // outlive the server; the callers pass string literals.
        m_server->handle(
            path, [body = std::move(body), type](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, type);
            });
    }

    // Members are destroyed from the last to the first, the same order cleanup uses: the wizard
    // before the window that is its parent, and the server last. Keep it when adding one.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
    std::unique_ptr<frmImport> m_wizard;
};

// Makes the application object and runs the private slots. The include after it is needed because
// a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(ImportWizardTest)
#include "ImportWizardTest.moc"
