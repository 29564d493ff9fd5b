/*
 * Installs Qt's French translations in the application, then builds the program's boxes, dialogs
 * and menus and looks for leftover English words in the texts they show. Each test gathers its
 * texts and passes them to EnglishWordsIn, whose result must be an empty list, so a failure prints
 * the offending words. The translations go in once, before the first test, because widgets take
 * their stock texts from the translators present when they are built.
 */
#include <memory>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineView>

#include "app/core/Settings.h"
#include "app/ui/frmPrinc.h"
#include "reading/ui/BrowserPage.h"
#include "subscriptions/ui/FeedFileDialog.h"
#include "support/ui/FrenchTranslations.h"

namespace {

// Words of Qt's own English texts that French never uses. "OK", "Date", "Type" and "Image" are
// French too.
const QStringList kEnglishWords{
    "Yes",    "No",       "Cancel",   "Open",   "Save", "Look",  "File",    "Files",  "Name",
    "Size",   "Modified", "Copy",     "Paste",  "Cut",  "Undo",  "Redo",    "Delete", "Select",
    "All",    "Back",     "Forward",  "Reload", "Link", "Close", "Apply",   "Folder", "Directory",
    "Detail", "View",     "Computer", "Create", "New",  "Stop",  "Address", "Show",   "Hidden",
};

// The English words among `texts`, shortcut marks and punctuation set aside.
QStringList EnglishWordsIn(const QStringList& texts) {
    // Every character that is not a Unicode letter parts two words, so accented words such as
    // "Téléchargement" stay whole.
    static const QRegularExpression notALetter(QStringLiteral("[^\\p{L}]+"));
    QStringList found;
    for (const QString& text : texts) {
        // The shortcut mark goes before the split: "Cu&t" would otherwise fall into "Cu" and "t"
        // and escape the word list. The copy is needed because remove() changes the string it is
        // called on.
        for (const QString& word :
             QString(text).remove(QLatin1Char('&')).split(notALetter, Qt::SkipEmptyParts)) {
            // Whole words are compared, with their case: "Nom" does not match "No", and "files"
            // would not match "Files".
            if (kEnglishWords.contains(word)) {
                found << word + QStringLiteral(" (in \"") + text + QStringLiteral("\")");
            }
        }
    }
    return found;
}

// What a person reads in a window: its labels, buttons, menus and list headers.
QStringList ShownTexts(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // isVisibleTo leaves out children that were hidden on purpose, whether or not the window
        // itself is on screen.
        if (label->isVisibleTo(&window)) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window)) {
            // A button that shows only an icon has its wording in the tooltip, so both are read.
            texts << button->text() << button->toolTip();
        }
    }
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        // A view may have no model yet, so this test must come before the first use of the
        // pointer.
        if (model == nullptr || !view->isVisibleTo(&window)) {
            continue;
        }
        for (int column = 0; column < model->columnCount(); ++column) {
            // Only the headers are read; rows may hold file names of the machine, in any language.
            texts << model->headerData(column, Qt::Horizontal).toString();
        }
    }
    return texts;
}

QStringList MenuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* item : menu.actions()) {
        // Only the top level is read: an item that opens a submenu gives its own caption, not
        // those inside.
        if (item->isVisible() && !item->isSeparator()) {
            texts << item->text();
        }
    }
    return texts;
}

} // namespace

// Qt's own texts as the program shows them: stock buttons, file dialogs, text-box and web menus.
class FrenchTextsTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions.
    void initTestCase() { QVERIFY(tamsik::InstallQtFrenchTranslations(*qApp)); }

    void theStockButtonsOfABoxAreFrench_data() {
        QTest::addColumn<int>("buttons");
        QTest::newRow("Oui / Non") << int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("OK / Annuler") << int(QMessageBox::Ok | QMessageBox::Cancel);
        QTest::newRow("Oui / Non / Annuler") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    void theStockButtonsOfABoxAreFrench() {
        QFETCH(int, buttons);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Continuer ?"),
                        QMessageBox::StandardButtons(buttons));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QStringList shown = ShownTexts(box);
        QCOMPARE(EnglishWordsIn(shown), QStringList());
        // Keeps the check above from passing on a box without captions: "Oui" or "OK" stands in
        // each of the three rows' sets.
        QVERIFY2(shown.join(' ').contains(QStringLiteral("Oui")) ||
                     shown.join(' ').contains(QStringLiteral("OK")),
                 qPrintable(shown.join(" | ")));
    }

    void theOpenFileDialogIsFrench() {
        QWidget owner;
        owner.resize(800, 600);
        QFileDialog* dialog = tamsik::NewFeedFileDialog(&owner);
        // open() returns at once, where exec() would block the test until somebody closed the
        // dialog.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(EnglishWordsIn(ShownTexts(*dialog)), QStringList());
        dialog->reject();
    }

    void theFolderPromptIsFrench() {
        QInputDialog prompt;
        prompt.setWindowTitle(QStringLiteral("Nouveau dossier"));
        prompt.setLabelText(QStringLiteral("Nom du dossier :"));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QCOMPARE(EnglishWordsIn(ShownTexts(prompt)), QStringList());
    }

    void aTextBoxMenuIsFrench() {
        QLineEdit box(QStringLiteral("http://exemple.test/flux.xml"));
        box.selectAll();
        // The caller owns this menu; declared after the box, it is deleted before it.
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        const QStringList texts = MenuTexts(*menu);
        // An empty menu would pass the next comparison without proving anything.
        QVERIFY(!texts.isEmpty());
        QCOMPARE(EnglishWordsIn(texts), QStringList());
    }

    void theWebViewMenuIsFrench() {
        // The main window's browser view, with the page the program gives it.
        tamsik::Settings settings;
        tamsik::frmPrinc window(settings);
        auto* page = new tamsik::BrowserPage(&window);
        window.WebBrowser1()->setPage(page);

        // The commands the view's menus of a page, its text, a link and a picture are made of.
        QStringList texts;
        // The captions come from the page's actions, so no page has to be loaded and no menu
        // opened.
        for (QWebEnginePage::WebAction command :
             {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::Copy,
              QWebEnginePage::SelectAll, QWebEnginePage::CopyLinkToClipboard,
              QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::DownloadLinkToDisk,
              QWebEnginePage::CopyImageToClipboard, QWebEnginePage::DownloadImageToDisk,
              QWebEnginePage::SavePage, QWebEnginePage::ViewSource}) {
            texts << window.WebBrowser1()->page()->action(command)->text();
        }
        QCOMPARE(EnglishWordsIn(texts), QStringList());
    }
};

QTEST_MAIN(FrenchTextsTest)
#include "FrenchTextsTest.moc"
