/*
 * Drives a real subscription tree window through creating folders, deleting nodes and dragging
 * subscriptions, then checks what the user would see against what ended up in the feeds file, the
 * cache files and the tables in memory. Every test begins with Start, which sets up a data
 * directory from the nested fixture, a message box answerer and the window, in that order, and
 * then loads the tree. Commands arrive through the dispatcher, as key presses or as drag events
 * sent to the tree's viewport. Expected results are mostly worked out by small text helpers from
 * the fixture's own lines or from a snapshot taken before the action, so a test spells out little
 * more than the change it expects.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

#include "SubscriptionTreeWindow.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::test::Boxes;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::FileLines;
using tamsik::test::kNestedFixtureTree;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::SeenMessageBox;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;

namespace {

// The nested fixture's file, one line per node.
const QStringList kFile{
    "Actualités #1 dir visible=1",
    "  Monde #2 feed http://monde.example/rss.xml",
    "  Sport #3 dir visible=0",
    "    Tennis #4 feed http://tennis.example/rss.xml",
    "    Local #5 dir visible=1",
    "      Club #6 feed http://club.example/rss.xml",
    "Vide #7 dir visible=1",
    "  Encore vide #8 dir visible=1",
    "Blog #10 feed http://blog.example/rss.xml",
};

// Goes between the title and the icon number in the expected box lines and is compared as a whole,
// so it has to match the program's text letter for letter.
const QString kFolderQuestion =
    QStringLiteral("Êtes-vous sur de vouloir supprimer ce dossier et tout son contenu ?");

// Gives the line that Boxes is expected to return for this question: title, text and icon number,
// separated by " | ". For "Blog" it ends in "« Blog » ? | 2", as QMessageBox::Warning has the
// value 2. The second arg call runs over the text with the name already in it, so a name must not
// contain a place marker such as "%1".
QString SubscriptionQuestion(const QString& name) {
    return QStringLiteral("Supprimer abonnement | Voulez-vous vraiment supprimer l'abonnement « %1 » ? | %2")
        .arg(name)
        .arg(static_cast<int>(QMessageBox::Warning));
}

// Which of the delete commands, "supprimer" and "mnuSupprimer", are enabled, as 1s and 0s.
QString DeleteStates(const TreeWindow& window) {
    // The toolbar command comes first: "10" would mean that it is enabled while the pop-up's
    // command is not.
    return QString(window.action("supprimer")->isEnabled() ? "1" : "0") +
           (window.action("mnuSupprimer")->isEnabled() ? "1" : "0");
}

// The lines with `line` put in after the line that starts with `after` (trimmed).
QStringList Inserted(QStringList lines, const QString& after, const QString& line) {
    // The first matching line wins. `line` goes in as it is, so the caller has to give it the
    // indentation of its new depth.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(after)) {
            lines.insert(i + 1, line);
            return lines;
        }
    }
    // A start that matches nothing gives a list that names it, so the comparison fails with a
    // readable reason rather than against unchanged lines.
    return {QStringLiteral("<no line %1>").arg(after)};
}

// The lines without those that start with any of `removed` (trimmed).
QStringList Without(QStringList lines, const QStringList& removed) {
    // Each line is judged by itself. Removing a folder does not take its contents along, so a
    // caller who deletes "Vide" has to list "Encore vide" too.
    lines.removeIf([&removed](const QString& line) {
        return std::any_of(removed.begin(), removed.end(),
                           [&line](const QString& start) { return line.trimmed().startsWith(start); });
    });
    return lines;
}

// The lines with the node `name` shown open.
QStringList Opened(QStringList lines, const QString& name) {
    for (QString& line : lines) {
        // The " #" that follows the name in every line makes this a match on the whole name, not
        // on a longer name that begins the same way.
        if (line.trimmed().startsWith(name + QLatin1String(" #"))) {
            // A line that is already open has no " closed" in it and stays as it is. This is what
            // happens to the root, which the fixture shows open.
            line.replace(QLatin1String(" closed"), QLatin1String(" open"));
        }
    }
    return lines;
}

QStringList Names(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines) {
        names << line.left(line.indexOf(QLatin1String(" #")));
    }
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot where there is
// one. The members are null until a test calls Start, so tree() and tvw() must not be used before
// that.
class TreeEditingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, including one that failed and returned early. The window
    // goes before the data directory whose files it works on.
    void cleanup() {
        m_boxes.reset();
        m_window.reset();
        m_data.reset();
    }

    // --- New folder --------------------------------------------------------------------------

    void aNewFolderGoesAtTheEndOfTheSelectedFolder_data() {
        // `after` is the start of the line that the new one follows, in the tree and in the file
        // alike. The tree line is indented two spaces more than the file line because the tree has
        // the root "Favoris" above everything, which the file lines leave out.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("updating");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("treeLine");
        QTest::addColumn<QString>("fileLine");
        QTest::addColumn<QString>("opened");
        // The fixture uses the keys 1 to 8 and 10, so the new folder fills the gap and gets 9.
        QTest::newRow("nothing selected: top level") << QString() << false << "Blog"
                                                     << "  Neuf #9 folder closed"
                                                     << "Neuf #9 dir visible=1"
                                                     << "Favoris";
        QTest::newRow("root: top level") << "Favoris" << false << "Blog"
                                         << "  Neuf #9 folder closed"
                                         << "Neuf #9 dir visible=1"
                                         << "Favoris";
        // The last thing inside Sport is Local, and the last line of Local is Club. The end of
        // Sport is therefore the line after Club, indented like Tennis and Local, not like Club.
        QTest::newRow("folder: inside it") << "Sport" << false << "Club"
                                           << "      Neuf #9 folder closed"
                                           << "    Neuf #9 dir visible=1"
                                           << "Sport";
        QTest::newRow("subscription: its folder") << "Tennis" << false << "Club"
                                                  << "      Neuf #9 folder closed"
                                                  << "    Neuf #9 dir visible=1"
                                                  << "Sport";
        // The line again follows Club, but is one level deeper than in the Sport rows: here the
        // folder belongs to Local, and only the indentation tells the two results apart.
        QTest::newRow("subscription being updated: its folder") << "Club" << true << "Club"
                                                                << "        Neuf #9 folder closed"
                                                                << "      Neuf #9 dir visible=1"
                                                                << "Local";
    }

    void aNewFolderGoesAtTheEndOfTheSelectedFolder() {
        QFETCH(QString, selected);
        QFETCH(bool, updating);
        QFETCH(QString, after);
        QFETCH(QString, treeLine);
        QFETCH(QString, fileLine);
        QFETCH(QString, opened);
        Start();
        // The row without a selection leaves the tree as Start loaded it.
        if (!selected.isEmpty()) {
            tvw()->setCurrentItem(m_window->node(selected));
        }
        tree()->setUpdating("6", updating);
        // Taken after the selection and the updating mark, so that whatever these change in the
        // lines does not count as an effect of the command.
        const QStringList before = TreeLines(tvw());
        QStringList prompt;
        // Has to exist before the command is dispatched, since the dialog is answered while the
        // command is still running. The text is recorded before "Neuf" is typed, so the empty
        // third entry of the prompt shows that the field starts blank.
        DialogAnswerer<QInputDialog> answer({[&prompt](QInputDialog& dialog) {
            prompt << dialog.windowTitle() << dialog.labelText() << dialog.textValue();
            dialog.setTextValue(QStringLiteral("Neuf"));
            dialog.accept();
        }});

        m_window->dispatch.dispatch("mnuNouveauDossier");

        QCOMPARE(prompt, QStringList({"Nouveau dossier", "Entrez un nom pour le nouveau dossier", ""}));
        QStringList expectedTree = Inserted(before, after, treeLine);
        // The folder it went into is opened.
        expectedTree = Opened(expectedTree, opened);
        QCOMPARE(TreeLines(tvw()), expectedTree);
        QCOMPARE(FileLines(m_data->feedsXml()), Inserted(kFile, after, fileLine));
        // FileLines gives only a summary of each element, so the raw text is checked as well:
        // attribute names, their order and the closed form of a folder with no contents.
        QVERIFY(QString::fromUtf8(ReadFile(m_data->feedsXml()))
                    .contains("<dir name=\"Neuf\" key=\"9\" visible=\"1\"/>"));
        // 9 has just been used and 10 belongs to Blog, so the next free key is 11.
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{11});
        // An empty string means that no message box came up.
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void aCancelledOrEmptyNameCreatesNothingAndUsesNoKey_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed empty") << true;
    }

    void aCancelledOrEmptyNameCreatesNothingAndUsesNoKey() {
        QFETCH(bool, accept);
        Start();
        const QByteArray before = ReadFile(m_data->feedsXml());
        // The text field is left alone in both cases, so accepting confirms the blank name that
        // the dialog starts with.
        DialogAnswerer<QInputDialog> answer({[accept](QInputDialog& dialog) {
            if (accept) {
                dialog.accept();
            } else {
                dialog.reject();
            }
        }});

        m_window->dispatch.dispatch("mnuNouveauDossier");

        // Proves that the dialog did open; without this the test would also pass if the command
        // did nothing at all.
        QCOMPARE(answer.openings(), 1);
        QCOMPARE(TreeLines(tvw()), kNestedFixtureTree);
        // Compared byte by byte, so even a rewrite that only changed the layout of the file would
        // be noticed.
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        // A folder created here would have taken 9, so the key must still be free.
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{9});
    }

    // --- Deleting ----------------------------------------------------------------------------

    void deletingAFolderAsksThenRemovesEverythingInsideFromTreeFileTablesAndDisk() {
        Start();
        // A subscription being updated goes with its folder as well.
        tree()->setUpdating("4", true);
        // This folder holds the keys 2 to 6 on several levels: Monde, Sport, Tennis, Local and
        // Club. Only 7, 8 and 10 lie outside it.
        tvw()->setCurrentItem(m_window->node("Actualités"));
        // The answerer from Start presses Ok, and this question needs Yes to go ahead.
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);

        m_window->dispatch.dispatch("supprimer");

        QCOMPARE(Boxes(m_boxes->seen()), QStringLiteral("Supprimer dossier | %1 | %2")
                                             .arg(kFolderQuestion)
                                             .arg(static_cast<int>(QMessageBox::Information)));
        QCOMPARE(tree()->selectedNode(), nullptr);
        QCOMPARE(TreeLines(tvw()), QStringList({"Favoris #root root open", "  Vide #7 folder closed",
                                                "    Encore vide #8 folder closed",
                                                "  Blog #10 feed http://blog.example/rss.xml"}));
        // The first six lines are Actualités and its five descendants. What is left from index 6
        // on is Vide, Encore vide and Blog.
        QCOMPARE(FileLines(m_data->feedsXml()), kFile.mid(6));
        // Start put cache files there for 2, 4, 6 and 10; the first three belonged to
        // subscriptions inside the deleted folder.
        QCOMPARE(QDir(m_data->filePath("feeds")).entryList(QDir::Files), QStringList({"10.xml"}));
        for (const auto* table : {&tree()->tables().updatettl, &tree()->tables().updatecache,
                                  &tree()->tables().updatedate, &tree()->tables().havecache}) {
            QCOMPARE(table->Keys(), std::vector<std::string>({"10"}));
        }
        QVERIFY(tree()->tables().usernames.empty());
        QVERIFY(tree()->tables().passwords.empty());
        // Vide and Encore vide are still in the tree but not expected here: folders have no entry
        // in dicNodes.
        QCOMPARE(tree()->dicNodes().Keys(), std::vector<std::string>({"10"}));
        // Deleted keys stay taken until the next start.
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{9});
    }

    void answeringNoKeepsTheNodeAndNoIsTheDefault_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("question");
        QTest::newRow("folder") << "Sport"
                                << QStringLiteral("Supprimer dossier | %1 | %2")
                                       .arg(kFolderQuestion)
                                       .arg(static_cast<int>(QMessageBox::Information));
        QTest::newRow("subscription") << "Monde" << SubscriptionQuestion("Monde");
    }

    void answeringNoKeepsTheNodeAndNoIsTheDefault() {
        QFETCH(QString, node);
        QFETCH(QString, question);
        Start();
        tvw()->setCurrentItem(m_window->node(node));
        // The file and the list of cache files are noted before the question, so that any change
        // made before the answer is known shows up too.
        const QByteArray before = ReadFile(m_data->feedsXml());
        const QStringList cacheFiles = QDir(m_data->filePath("feeds")).entryList(QDir::Files);
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::No);

        m_window->dispatch.dispatch("mnuSupprimer");

        QCOMPARE(Boxes(m_boxes->seen()), question);
        // Enter presses the default button, so a stray Enter must not delete anything.
        QCOMPARE(m_boxes->seen().first().defaultButton, QMessageBox::No);
        QCOMPARE(TreeLines(tvw()), kNestedFixtureTree);
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        QCOMPARE(QDir(m_data->filePath("feeds")).entryList(QDir::Files), cacheFiles);
        // One entry for each subscription of the fixture: 2, 4, 6 and 10.
        QCOMPARE(tree()->tables().updatettl.size(), std::size_t{4});
    }

    void deletingASubscriptionAsksThenShowsTheStartPageAndAnEmptyList() {
        Start();
        // A click, unlike setting the current item, also puts the subscription on display. The
        // titles are checked first so that the empty list after the deletion means something.
        m_window->click(m_window->node("Monde"));
        QCOMPARE(m_window->listedTitles(), QStringList({"Gardé un", "Gardé deux"}));
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);

        m_window->dispatch.dispatch("supprimer");

        QCOMPARE(Boxes(m_boxes->seen()), SubscriptionQuestion("Monde"));
        QCOMPARE(TreeLines(tvw()), Without(kNestedFixtureTree, {"Monde"}));
        QCOMPARE(FileLines(m_data->feedsXml()), Without(kFile, {"Monde"}));
        QVERIFY(!QFile::exists(m_data->cacheFile("2")));
        QVERIFY(!tree()->tables().updatettl.Contains("2"));
        QVERIFY(!tree()->dicNodes().Contains("2"));
        QCOMPARE(m_window->listedTitles(), QStringList());
        // The page loads asynchronously, so this keeps processing events and comparing until the
        // address matches or the time runs out.
        QTRY_COMPARE(m_window->window.WebBrowser1()->url(), m_data->homePage());
        QCOMPARE(tree()->keys().NextKey(), std::int16_t{9});
        // The feed that was on display is let go: no later save brings its file back.
        QVERIFY(m_window->feed.m_cCurrentFeed.save());
        QVERIFY(!QFile::exists(m_data->cacheFile("2")));
    }

    // The tree used to pass the selection to a neighbour with the button still enabled, so that
    // a second click deleted a subscription nobody chose.
    void afterADeleteNothingIsChosenAndTheDeleteCommandsWaitForAChoice_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("command");
        // Holds the start of each line that has to go, contents included, because Without does not
        // remove a folder's children by itself. Its size also gives the expected length of the
        // file.
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("subscription, toolbar button") << "Monde"
                                                      << "supprimer" << QStringList{"Monde"};
        QTest::newRow("subscription, Delete key") << "Monde"
                                                  << "Delete" << QStringList{"Monde"};
        QTest::newRow("subscription, pop-up") << "Blog"
                                              << "mnuSupprimer" << QStringList{"Blog"};
        QTest::newRow("folder, Delete key") << "Vide"
                                            << "Delete" << QStringList{"Vide", "Encore vide"};
    }

    void afterADeleteNothingIsChosenAndTheDeleteCommandsWaitForAChoice() {
        QFETCH(QString, node);
        QFETCH(QString, command);
        QFETCH(QStringList, deleted);
        Start();
        m_window->click(m_window->node(node));
        // The pop-up is opened on the node as a user would do it, then closed again, because the
        // command itself is dispatched by name and not picked from the menu.
        if (command == QLatin1String("mnuSupprimer")) {
            m_window->rightClick(m_window->node(node));
            m_window->bars.menu("mnuTreeView")->close();
        }
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);
        // Kept as a function so that the second attempt takes exactly the same route as the first.
        // The Delete key needs the tree to have the focus; the other commands go straight to the
        // dispatcher.
        const auto run = [this, &command] {
            if (command == QLatin1String("Delete")) {
                tvw()->setFocus();
                QTest::keyClick(tvw(), Qt::Key_Delete);
            } else {
                m_window->dispatch.dispatch(command);
            }
        };

        run();

        // Exactly one question for the one deletion. The same count is checked again after the
        // repeated attempts.
        QCOMPARE(m_boxes->seen().size(), 1);
        const QStringList after = Without(kNestedFixtureTree, deleted);
        QCOMPARE(TreeLines(tvw()), after);
        QCOMPARE(tree()->selectedNode(), nullptr);
        QCOMPARE(tvw()->currentItem(), nullptr);
        QCOMPARE(DeleteStates(*m_window), QString("00"));
        QCOMPARE(m_window->listedTitles(), QStringList());

        // A second click, or a second Delete, finds nothing to delete and asks nothing.
        run();
        // Whatever route the row uses, the key and the toolbar action are tried as well.
        // Triggering a disabled QAction emits nothing.
        tvw()->setFocus();
        QTest::keyClick(tvw(), Qt::Key_Delete);
        m_window->action("supprimer")->trigger();

        QCOMPARE(m_boxes->seen().size(), 1);
        QCOMPARE(TreeLines(tvw()), after);
        // The file starts with 9 lines: 8 are left after a subscription, 7 after Vide with Encore
        // vide.
        QCOMPARE(FileLines(m_data->feedsXml()).size(), kFile.size() - deleted.size());
    }

    void theDeleteKeyAsksAsTheButtonDoesAndDoesNothingWhileItIsDisabled_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("question");
        QTest::newRow("subscription: asks") << "Blog" << SubscriptionQuestion("Blog");
        // An empty question stands for no box at all, as Boxes gives an empty string when nothing
        // was seen.
        QTest::newRow("the root: nothing") << "Favoris" << QString();
    }

    void theDeleteKeyAsksAsTheButtonDoesAndDoesNothingWhileItIsDisabled() {
        QFETCH(QString, node);
        QFETCH(QString, question);
        Start();
        m_window->click(m_window->node(node));
        // Answering No keeps the node, so both rows can expect the unchanged tree and the same
        // selection afterwards.
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::No);

        tvw()->setFocus();
        QTest::keyClick(tvw(), Qt::Key_Delete);

        QCOMPARE(Boxes(m_boxes->seen()), question);
        QCOMPARE(TreeLines(tvw()), kNestedFixtureTree);
        QCOMPARE(tree()->selectedNode(), m_window->node(node));
    }

    void deletingTheRootOrASubscriptionBeingUpdatedDoesNothing_data() {
        QTest::addColumn<QString>("selected");
        QTest::newRow("root") << "Favoris";
        QTest::newRow("subscription being updated") << "Blog";
    }

    void deletingTheRootOrASubscriptionBeingUpdatedDoesNothing() {
        QFETCH(QString, selected);
        Start();
        // Marks Blog in both rows; for the root row it makes no difference to the outcome.
        tree()->setUpdating("10", true);
        tvw()->setCurrentItem(m_window->node(selected));
        const QByteArray before = ReadFile(m_data->feedsXml());

        m_window->dispatch.dispatch("supprimer");

        // Not even the question is asked, so the Ok answerer from Start has nothing to press.
        QCOMPARE(m_boxes->seen().size(), 0);
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
        // The three are Actualités, Vide and Blog.
        QCOMPARE(tvw()->topLevelItem(0)->childCount(), 3);
    }

    void aNodeWhoseElementLeftTheFileIsKeptWithAWarning() {
        Start();
        // Another program took Tennis out of the file while this one runs.
        QByteArray edited = ReadFile(m_data->feedsXml());
        const qsizetype start = edited.indexOf("<feed name=\"Tennis\"");
        // The length runs from the start of the element to the end of its "/>", hence the 2. With
        // the start at 100 and "/>" at 180, 82 bytes go.
        edited.remove(start, edited.indexOf("/>", start) + 2 - start);
        QFile file(m_data->feedsXml());
        // The new content is shorter, so the file is emptied first; otherwise the end of the old
        // text would remain after it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(edited);
        // Closing writes out what is still buffered, so the command reads the edited file.
        file.close();
        tvw()->setCurrentItem(m_window->node("Tennis"));
        const QStringList before = TreeLines(tvw());
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);

        m_window->dispatch.dispatch("supprimer");

        // Two boxes are expected in this order, joined by a line break: the usual question,
        // answered with Yes, then the warning.
        QCOMPARE(Boxes(m_boxes->seen()),
                 SubscriptionQuestion("Tennis") + '\n' +
                     QStringLiteral(
                         "Avertissement | « Tennis » est introuvable dans le fichier des abonnements %1 ; "
                         "il n'a pas été modifié. | %2")
                         .arg(QDir::toNativeSeparators(m_data->feedsXml()))
                         .arg(static_cast<int>(QMessageBox::Warning)));
        QCOMPARE(TreeLines(tvw()), before);
        // The file must be exactly as the other program left it: Tennis is not put back and
        // nothing else is rewritten.
        QCOMPARE(ReadFile(m_data->feedsXml()), edited);
        QVERIFY(QFile::exists(m_data->cacheFile("4")));
        QVERIFY(tree()->tables().updatettl.Contains("4"));
    }

    // --- Drag and drop ----------------------------------------------------------------------

    void droppingASubscriptionMovesItsNodeAndItsElement_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        // Tells which half of the target the drop hits. It decides between before and after only
        // where the target is a subscription that accepts the drop; the folder row passes true and
        // still expects the end of the folder.
        QTest::addColumn<bool>("above");
        QTest::addColumn<QStringList>("treeOrder");
        QTest::addColumn<QStringList>("fileOrder");
        // In every row the file order is the tree order without "Favoris" and with two spaces less
        // in front.
        QTest::newRow("before a top-level subscription")
            << "Club"
            << "Blog" << true
            << QStringList{"Favoris",     "  Actualités", "    Monde",       "    Sport", "      Tennis",
                           "      Local", "  Vide",       "    Encore vide", "  Club",    "  Blog"}
            << QStringList{"Actualités", "  Monde",       "  Sport", "    Tennis", "    Local",
                           "Vide",       "  Encore vide", "Club",    "Blog"};
        QTest::newRow("after a subscription in a folder")
            << "Blog"
            << "Monde" << false
            << QStringList{"Favoris",      "  Actualités", "    Monde",    "    Blog", "    Sport",
                           "      Tennis", "      Local",  "        Club", "  Vide",   "    Encore vide"}
            << QStringList{"Actualités", "  Monde",    "  Blog", "  Sport",      "    Tennis",
                           "    Local",  "      Club", "Vide",   "  Encore vide"};
        QTest::newRow("into a folder, at its end")
            << "Monde"
            << "Local" << true
            << QStringList{"Favoris",      "  Actualités",  "    Sport", "      Tennis",    "      Local",
                           "        Club", "        Monde", "  Vide",    "    Encore vide", "  Blog"}
            << QStringList{"Actualités",  "  Sport", "    Tennis",    "    Local", "      Club",
                           "      Monde", "Vide",    "  Encore vide", "Blog"};
        QTest::newRow("on the root: end of the top level")
            << "Monde"
            << "Favoris" << false
            << QStringList{"Favoris",      "  Actualités", "    Sport",       "      Tennis", "      Local",
                           "        Club", "  Vide",       "    Encore vide", "  Blog",       "  Monde"}
            << QStringList{"Actualités", "  Sport",       "    Tennis", "    Local", "      Club",
                           "Vide",       "  Encore vide", "Blog",       "Monde"};
        // Tennis is deep inside Sport, yet Club goes to the end of the top level: a subscription
        // being updated does not serve as a neighbour.
        QTest::newRow("on a subscription being updated: end of the top level")
            << "Club"
            << "Tennis" << true
            << QStringList{"Favoris",     "  Actualités", "    Monde",       "    Sport", "      Tennis",
                           "      Local", "  Vide",       "    Encore vide", "  Blog",    "  Club"}
            << QStringList{"Actualités", "  Monde",       "  Sport", "    Tennis", "    Local",
                           "Vide",       "  Encore vide", "Blog",    "Club"};
    }

    void droppingASubscriptionMovesItsNodeAndItsElement() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(bool, above);
        QFETCH(QStringList, treeOrder);
        QFETCH(QStringList, fileOrder);
        Start();
        // Only the last row drops on Tennis, and its expected order depends on this mark.
        if (target == QLatin1String("Tennis")) {
            tree()->setUpdating("4", true);
        }
        // visualItemRect returns an empty rectangle for a node hidden in a closed folder, so there
        // would be no place to press or drop on.
        m_window->node("Sport")->setExpanded(true);
        QTreeWidgetItem* node = m_window->node(dragged);

        Drop(node, m_window->node(target), above);

        QCOMPARE(Names(TreeLines(tvw())), treeOrder);
        QCOMPARE(Names(FileLines(m_data->feedsXml())), fileOrder);
        // The key is read through the pointer taken before the drop, so the move has to keep that
        // item alive. The entry in dicNodes must then lead to the node now found under the name.
        const std::string key = tamsik::FavoritesTree::NodeKey(node).toStdString();
        QCOMPARE(*tree()->dicNodes().Find(key), m_window->node(dragged));
        // The moved node must still count as a subscription and not come out as a folder.
        QCOMPARE(tamsik::test::KindOf(m_window->node(dragged)), QString("feed"));
        QCOMPARE(Boxes(m_boxes->seen()), QString());
    }

    void foldersTheRootSubscriptionsBeingUpdatedAndEmptySpaceMoveNothing_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << "Vide"
                                  << "Blog";
        QTest::newRow("the root") << "Favoris"
                                  << "Blog";
        QTest::newRow("a subscription being updated") << "Monde"
                                                      << "Blog";
        QTest::newRow("a subscription dropped on itself") << "Blog"
                                                          << "Blog";
        // An empty target is passed to Drop as null, which aims below the last node.
        QTest::newRow("a subscription dropped on empty space") << "Blog" << QString();
    }

    void foldersTheRootSubscriptionsBeingUpdatedAndEmptySpaceMoveNothing() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        Start();
        // Monde is marked in every row. The expected lines are read after this, so the mark itself
        // is not taken for a change.
        tree()->setUpdating("2", true);
        QStringList expected = TreeLines(tvw());
        const QByteArray before = ReadFile(m_data->feedsXml());
        QTreeWidgetItem* node = m_window->node(dragged);
        // Only a subscription can be picked up at all.
        QCOMPARE(bool(node->flags() & Qt::ItemIsDragEnabled), dragged == QLatin1String("Blog"));

        // Drop sends its events without looking at the drag flag, so for nodes that cannot be
        // picked up the drop itself has to be refused too.
        Drop(node, target.isEmpty() ? nullptr : m_window->node(target), false);

        QCOMPARE(TreeLines(tvw()), expected);
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
    }

    // The press that begins a drag selects the pressed node without showing it.
    void afterADropTheTreeHighlightsTheSubscriptionOnDisplay_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("dragged");
        QTest::newRow("the subscription on display, dragged") << "Club"
                                                              << "Club";
        QTest::newRow("another subscription, dragged") << "Monde"
                                                       << "Club";
    }

    void afterADropTheTreeHighlightsTheSubscriptionOnDisplay() {
        QFETCH(QString, shown);
        QFETCH(QString, dragged);
        Start();
        m_window->node("Sport")->setExpanded(true);
        m_window->click(m_window->node(shown));
        const QStringList listed = m_window->listedTitles();
        // Makes sure that a list is on display, since two empty lists would also compare equal
        // later on.
        QCOMPARE(listed.size(), 2);

        // Leaves the button pressed, with no click before it, so the selection can move to the
        // dragged node while the other one stays on display.
        Drop(m_window->node(dragged), m_window->node("Blog"), true, DragStart::FromAPress);

        // With Club gone from Local, the first five lines are Actualités, Monde, Sport, Tennis and
        // Local. The rest begins at Vide and shows Club in its new place before Blog.
        QCOMPARE(Names(FileLines(m_data->feedsXml())).mid(5),
                 QStringList({"Vide", "  Encore vide", "Club", "Blog"}));
        // Selection, current item, list and current feed must all agree on the subscription that
        // was on display, whichever one was dragged.
        QCOMPARE(tree()->selectedNode(), m_window->node(shown));
        QCOMPARE(tvw()->currentItem(), m_window->node(shown));
        QCOMPARE(m_window->listedTitles(), listed);
        QCOMPARE(m_window->feed.m_cCurrentFeed.path(),
                 tamsik::ToPath(m_data->cacheFile(tamsik::FavoritesTree::NodeKey(m_window->node(shown)))));
        QCOMPARE(m_window->toolbarStates(), QString("1110"));
    }

    void aDropFromAnotherProgramIsRefused() {
        Start();
        const QByteArray before = ReadFile(m_data->feedsXml());
        QMimeData foreign;
        // The data carries the tree's own MIME type, so the type alone must not be enough for the
        // tree to accept it.
        foreign.setData(tamsik::FavoritesTree::SubscriptionMimeType(), QByteArray("1\n10"));
        const QPoint at = tvw()->visualItemRect(m_window->node("Vide")).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tvw()->viewport(), &enter);
        QDropEvent drop(at, Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tvw()->viewport(), &drop);
        // Lets any work put off by the drop run first, so that a late move would still be caught
        // by the checks below.
        QCoreApplication::processEvents();

        QVERIFY(!enter.isAccepted());
        QVERIFY(!drop.isAccepted());
        QCOMPARE(TreeLines(tvw()), kNestedFixtureTree);
        QCOMPARE(ReadFile(m_data->feedsXml()), before);
    }

private:
    void Start() {
        // Comes first because the window is given its path. The keys are those of the fixture's
        // four subscriptions, each of which gets a cache file.
        m_data = std::make_unique<DataDirectory>("feeds_nested_folders.xml",
                                                 std::initializer_list<const char*>{"2", "4", "6", "10"});
        QVERIFY(m_data->isValid());
        // In place before the window exists, so that a box which comes up while it is built or the
        // tree is loaded is answered too. Tests that expect a question replace it with one that
        // presses Yes or No.
        m_boxes = std::make_unique<MessageBoxAnswerer>(QMessageBox::Ok);
        m_window = std::make_unique<TreeWindow>(m_data->path());
        // A fixed size leaves empty space below the last node, which Drop needs when it has no
        // target.
        m_window->window.resize(800, 600);
        m_window->window.show();
        // The mouse positions used by the tests come from the laid-out tree, so the window has to
        // be on screen before they are worked out.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window->window));
        tree()->LoadTree();
    }

    // Presses on `dragged` (and releases there first, for a drag after a click) and drops what
    // the tree's own drag would carry on `target` (empty space below the last node when null), in
    // its upper or lower half. The offscreen platform
    // runs no real drag, so the events a drag delivers are sent to the tree's viewport.
    enum class DragStart { AfterAClick, FromAPress };
    void Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool above,
              DragStart start = DragStart::AfterAClick) {
        QWidget* viewport = tvw()->viewport();
        const QRect from = tvw()->visualItemRect(dragged);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
        // Without the release the press remains open, as it is when a real drag begins.
        if (start == DragStart::AfterAClick) {
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from.center());
        }
        // The model builds the same data as for the tree's own drag and leaves it to the caller to
        // delete. It has to outlive the three events below, which only point to it.
        std::unique_ptr<QMimeData> data(tvw()->model()->mimeData({tvw()->indexFromItem(dragged)}));
        // Two pixels above the lower edge of the viewport, used as it is when there is no target.
        QPoint at(viewport->width() / 2, viewport->height() - 2);
        if (target != nullptr) {
            const QRect rect = tvw()->visualItemRect(target);
            // One pixel inside the edge, so the point is clearly in the chosen half and still on
            // the node. A row with top 40 and height 20 has its bottom at 59 and is hit at 41 or
            // 58.
            at = QPoint(rect.center().x(), above ? rect.top() + 1 : rect.bottom() - 1);
        }
        // Enter, move and drop come in the order of a real drag, all at the same point and with
        // the same data.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // The tree reports the drop once the drag has ended.
        QCoreApplication::processEvents();
    }

    // Both shortcuts go through m_window and are valid only between Start and cleanup.
    tamsik::SubscriptionTree* tree() const { return m_window->tree; }
    tamsik::FavoritesTree* tvw() const { return m_window->tvw(); }

    // Created by Start in the order declared here; when the members are destroyed, that order is
    // reversed and the directory goes last.
    std::unique_ptr<DataDirectory> m_data;
    std::unique_ptr<MessageBoxAnswerer> m_boxes;
    std::unique_ptr<TreeWindow> m_window;
};

// Supplies the main function with the application object that widgets need. The .moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TreeEditingTest)
#include "TreeEditingTest.moc"
