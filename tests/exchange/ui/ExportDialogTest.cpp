/*
 * Drives the export dialog as a user would, with typed keys and mouse clicks, and checks its
 * controls, the file it writes and the message boxes it shows. Each test gets a new data directory
 * and main window from init, and InstallFeeds puts a fixture there as feeds.xml. Some tests open
 * the dialog through ShowExportDialog and act on it from an answerer's step; the others show it
 * with openDialog and click it directly. Answerers for file dialogs and message boxes must exist
 * before the click that opens these, because the whole exchange is over when the click returns.
 */
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "exchange/ui/frmExport.h"
#include "support/core/UserName.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/DialogPlacement.h"
#include "support/ui/FileContents.h"
#include "support/ui/FileDialogChoice.h"
#include "support/ui/FilePaths.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::CentredOn;
using tamsik::CurrentUserName;
using tamsik::frmExport;
using tamsik::ShowExportDialog;
using tamsik::ToPath;
using tamsik::test::DialogAnswerer;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::SeenMessageBox;
using tamsik::test::TypeFileName;

namespace {

// QFINDTESTDATA gives an empty string when the fixture is not found, so the failure appears where
// the path is used.
QString Fixture(const QString& name) {
    return QFINDTESTDATA(QStringLiteral("fixtures/") + name);
}

// Succeeds only if the file opens and takes all the bytes. Closing is left to the QFile
// destructor.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Types `text` key by key, as a user would; QTest::keyClicks knows only ASCII.
void TypeInto(QLineEdit* box, const QString& text) {
    // The name box opens already filled, so the old text must go before typing. An empty text then
    // leaves the box empty, which the row with an empty head relies on.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Sends one event per UTF-16 unit, which is enough for characters such as € and Ŵ; one outside
    // the basic plane would arrive as two events. The line edit takes the event's text, so the key
    // code can stay unknown.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// What the save-file dialog looked like when it opened.
struct SeenFileDialog {
    QString name;
    QString title;
    QStringList filters;
    // This default and the two below are the opposite of what the test expects, so a record that
    // was never filled in cannot pass.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
    bool confirmsOverwrite = false;
    QWidget* owner = nullptr;
};

// Answers the save-file dialog with `file`, typed into its name box and confirmed with Enter.
DialogAnswerer<QFileDialog>::Step ChooseFile(const QString& file, SeenFileDialog* seen = nullptr) {
    // The file name is captured by value because the step runs later, when the dialog opens. The
    // record behind seen is only pointed to and must still exist then.
    return [file, seen](QFileDialog& dialog) {
        if (seen != nullptr) {
            *seen = {dialog.objectName(),  dialog.windowTitle(),
                     dialog.nameFilters(), dialog.acceptMode(),
                     dialog.fileMode(),    !dialog.testOption(QFileDialog::DontConfirmOverwrite),
                     dialog.parentWidget()};
        }
        // Comes after the record is taken, since confirming a name can close the dialog.
        TypeFileName(dialog, file);
    };
}

// Gives one "title: text" line per box, so that a failed check shows which unexpected message
// appeared.
QString BoxesSeen(const QList<SeenMessageBox>& seen) {
    QStringList shown;
    for (const SeenMessageBox& box : seen) {
        shown << box.title + QStringLiteral(": ") + box.text;
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace

// The export dialog over a main window, on a fresh data directory.
class ExportDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again for each data row, so no file or
    // window is left over from the previous run.
    void init() {
        m_dataDirectory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dataDirectory->isValid());
        m_owner = std::make_unique<QWidget>();
        m_owner->setGeometry(120, 80, 900, 640);
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    void cleanup() {
        // The dialog goes before the window it was made over: a Qt parent deletes its child
        // widgets, and m_dialog would then delete the same object again.
        m_dialog.reset();
        m_owner.reset();
        m_dataDirectory.reset();
    }

    // --- Controls --------------------------------------------------------------------------------

    void showsItsCaptionsUnderTheControlNames() {
        frmExport& dialog = openDialog();
        QCOMPARE(dialog.objectName(), QStringLiteral("frmExport"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Exporter mes flux RSS"));
        QVERIFY(dialog.isModal());

        QStringList frames;
        for (const QGroupBox* frame : dialog.findChildren<QGroupBox*>()) {
            frames << frame->title();
        }
        // The list must match in full, so a second group box would fail here. The labels below are
        // only searched for the three captions, since the dialog has others such as Label4.
        QCOMPARE(frames, QStringList{QStringLiteral("Paramètres de la liste de flux")});
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        for (const char* text : {"Titre :", "Nom :", "E-Mail :"}) {
            QVERIFY2(labels.contains(QString::fromUtf8(text)), qPrintable(labels.join(QLatin1Char('|'))));
        }
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
        QVERIFY(note != nullptr);
        QCOMPARE(note->text(), QStringLiteral("(Les paramètres d'exportation sont optionnels)"));

        auto* titre = dialog.findChild<QLineEdit*>(QStringLiteral("txtTitre"));
        auto* nom = dialog.findChild<QLineEdit*>(QStringLiteral("txtNom"));
        auto* email = dialog.findChild<QLineEdit*>(QStringLiteral("txtEmail"));
        auto* structure = dialog.findChild<QCheckBox*>(QStringLiteral("chkStructure"));
        auto* exporter = dialog.findChild<QPushButton*>(QStringLiteral("cmdExporter"));
        auto* annuler = dialog.findChild<QPushButton*>(QStringLiteral("cmdAnnuler"));
        // Stops here if a control is missing, before any of the pointers is used.
        QVERIFY(titre && nom && email && structure && exporter && annuler);
        QCOMPARE(titre->text(), QString());
        QCOMPARE(nom->text(), QString::fromStdString(CurrentUserName()));
        // Without this check, the comparison above would also pass if the user name came back
        // empty.
        QVERIFY(!nom->text().isEmpty());
        QCOMPARE(email->text(), QString());
        QCOMPARE(structure->text(), QStringLiteral("Exporter avec l'arborescence"));
        QVERIFY(!structure->isChecked());
        QCOMPARE(exporter->text(), QStringLiteral("Exporter"));
        QVERIFY(exporter->isDefault());
        QCOMPARE(annuler->text(), QStringLiteral("Annuler"));
        QVERIFY(!annuler->isDefault());
    }

    // Qt Test takes its rows from the function with the _data suffix and runs the test once for
    // each.
    void opensCentredOnTheMainWindowAndEndsWhenClosed_data() {
        QTest::addColumn<std::function<void(frmExport&)>>("close");
        // The lambda is wrapped explicitly because a row value must have exactly the type declared
        // for its column.
        QTest::newRow("Annuler") << std::function<void(frmExport&)>(
            [](frmExport& d) { QTest::mouseClick(d.cmdAnnuler(), Qt::LeftButton); });
        QTest::newRow("Escape") << std::function<void(frmExport&)>(
            [](frmExport& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    }

    void opensCentredOnTheMainWindowAndEndsWhenClosed() {
        QFETCH(std::function<void(frmExport&)>, close);
        InstallFeeds("export_feeds.xml");
        QWidget* parent = nullptr;
        QPoint position;
        QPoint centred;
        bool closed = false;
        // Runs while ShowExportDialog is still waiting. The parent and position are read before
        // close is called and kept in locals, to be compared once the call has returned.
        DialogAnswerer<frmExport> answer({[&](frmExport& d) {
            parent = d.parentWidget();
            position = d.frameGeometry().topLeft();
            centred = CentredOn(m_owner->frameGeometry(), d.frameGeometry().size());
            close(d);
            closed = !d.isVisible();
        }});
        // Has no step to run; it is there to count file dialogs, and the count must stay at zero.
        DialogAnswerer<QFileDialog> noFileDialog({});

        ShowExportDialog(*m_owner, dataDirectory());

        QCOMPARE(answer.openings(), 1);
        QVERIFY(closed);
        QCOMPARE(parent, m_owner.get());
        QCOMPARE(position, centred);
        QCOMPARE(noFileDialog.openings(), 0);
        // With feeds.xml as the sole entry, closing the dialog has neither written an export nor
        // left any other file behind.
        QCOMPARE(QDir(m_dataDirectory->path()).entryList(QDir::Files), QStringList{"feeds.xml"});
    }

    void asksForTheFileInASaveDialogThatConfirmsAReplacement() {
        InstallFeeds("export_feeds.xml");
        frmExport& dialog = openDialog();
        SeenFileDialog seen;
        // ChooseFile with an empty name serves here to record the dialog's settings, and reject()
        // then cancels it.
        DialogAnswerer<QFileDialog> answer({[&seen](QFileDialog& d) {
            ChooseFile(QString(), &seen)(d);
            d.reject();
        }});
        MessageBoxAnswerer boxes(QMessageBox::Ok);

        QTest::mouseClick(dialog.cmdExporter(), Qt::LeftButton);

        QCOMPARE(answer.openings(), 1);
        QCOMPARE(seen.name, QStringLiteral("dlgExport"));
        QCOMPARE(seen.title, QStringLiteral("Choisir le fichier OPML"));
        QCOMPARE(seen.filters, QStringList{QStringLiteral("Fichiers OPML (*.opml)")});
        QCOMPARE(seen.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(seen.fileMode, QFileDialog::AnyFile);
        QVERIFY(seen.confirmsOverwrite);
        // The file dialog must belong to the export dialog, not to the main window beneath it.
        QCOMPARE(seen.owner, &dialog);
        // Cancelled: nothing written, nothing said, the dialog stays open.
        QVERIFY(dialog.isVisible());
        QVERIFY2(boxes.seen().isEmpty(), qPrintable(BoxesSeen(boxes.seen())));
        QCOMPARE(QDir(m_dataDirectory->path()).entryList(QDir::Files), QStringList{"feeds.xml"});
    }

    // --- The file ---------------------------------------------------------------------------------

    void writesTheSubscriptionsAsTheFileAndCloses_data() {
        QTest::addColumn<QString>("feeds");
        QTest::addColumn<bool>("withFolders");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // Qt Test stores a plain literal as a QString, so these values fit the QString columns.
        // They must follow the order in which the columns were added.
        QTest::newRow("flat, with the head typed") << "export_feeds.xml" << false << "Mes flux & <amis> €"
                                                   << "Zoé Ŵ"
                                                   << "zoe@a.example"
                                                   << "export_flat.opml";
        QTest::newRow("with folders, the head left empty") << "export_feeds.xml" << true << ""
                                                           << ""
                                                           << ""
                                                           << "export_folders.opml";
        QTest::newRow("an empty favoris") << "export_empty_favoris.xml" << true << "Rien"
                                          << "Zoé"
                                          << ""
                                          << "export_empty.opml";
    }

    void writesTheSubscriptionsAsTheFileAndCloses() {
        QFETCH(QString, feeds);
        QFETCH(bool, withFolders);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        InstallFeeds(feeds);
        const QString target = m_dataDirectory->filePath(QStringLiteral("mes flux.opml"));
        // Fills in and submits the form from inside the dialog's modal loop; ShowExportDialog
        // returns only after the dialog has closed.
        DialogAnswerer<frmExport> answer({[&](frmExport& d) {
            TypeInto(d.txtTitre(), title);
            TypeInto(d.txtNom(), name);
            TypeInto(d.txtEmail(), email);
            if (withFolders) {
                QTest::mouseClick(d.chkStructure(), Qt::LeftButton);
            }
            // Made inside the step and before the click, so it is in place when the second dialog
            // opens on top of the first.
            DialogAnswerer<QFileDialog> file({ChooseFile(target)});
            QTest::mouseClick(d.cmdExporter(), Qt::LeftButton);
            // On failure QCOMPARE leaves the lambda alone, not the test, which goes on to the
            // checks below but is still marked as failed.
            QCOMPARE(file.openings(), 1);
        }});
        MessageBoxAnswerer boxes(QMessageBox::Ok);

        ShowExportDialog(*m_owner, dataDirectory());

        QCOMPARE(answer.openings(), 1);
        QVERIFY2(boxes.seen().isEmpty(), qPrintable(BoxesSeen(boxes.seen())));
        // Compares whole files, so line endings and encoding count as well as the text.
        QCOMPARE(ReadFile(target), ReadFile(Fixture(expected)));
    }

    void replacesAnExistingFileOnlyWhenTheUserAgrees_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Yes") << QMessageBox::Yes << true;
        QTest::newRow("No") << QMessageBox::No << false;
    }

    // Yes must give the same file as a first export and close the dialog. No must leave the old
    // bytes untouched and the dialog open for another try.
    void replacesAnExistingFileOnlyWhenTheUserAgrees() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, replaced);
        InstallFeeds("export_feeds.xml");
        const QString target = m_dataDirectory->filePath(QStringLiteral("ancien.opml"));
        const QByteArray old("<opml>ancien</opml>");
        QVERIFY(WriteFile(target, old));
        frmExport& dialog = openDialog();
        TypeInto(dialog.txtTitre(), QStringLiteral("Mes flux & <amis> €"));
        TypeInto(dialog.txtNom(), QStringLiteral("Zoé Ŵ"));
        TypeInto(dialog.txtEmail(), QStringLiteral("zoe@a.example"));
        DialogAnswerer<QFileDialog> file({ChooseFile(target)});
        // Gives the row's answer to the replacement question.
        MessageBoxAnswerer boxes(answer);

        QTest::mouseClick(dialog.cmdExporter(), Qt::LeftButton);

        QCOMPARE(file.openings(), 1);
        QCOMPARE(boxes.seen().size(), 1);
        // The question bears the file dialog's title, which tells it apart from the export's own
        // boxes, titled Avertissement and Erreur.
        QCOMPARE(boxes.seen().first().title, QStringLiteral("Choisir le fichier OPML"));
        QCOMPARE(ReadFile(target), replaced ? ReadFile(Fixture("export_flat.opml")) : old);
        QCOMPARE(dialog.isVisible(), !replaced);
    }

    // --- Failures --------------------------------------------------------------------------------

    void warnsOfAnUnusableSubscriptionFileAndWritesNothing_data() {
        QTest::addColumn<QString>("feeds");
        // An empty name means that no feeds.xml is installed at all.
        QTest::newRow("missing") << QString();
        QTest::newRow("not XML") << "export_not_xml.xml";
    }

    void warnsOfAnUnusableSubscriptionFileAndWritesNothing() {
        QFETCH(QString, feeds);
        if (!feeds.isEmpty()) {
            InstallFeeds(feeds);
        }
        const QString target = m_dataDirectory->filePath(QStringLiteral("export.opml"));
        frmExport& dialog = openDialog();
        DialogAnswerer<QFileDialog> file({ChooseFile(target)});
        MessageBoxAnswerer boxes(QMessageBox::Ok);

        QTest::mouseClick(dialog.cmdExporter(), Qt::LeftButton);

        // The file is asked for even though the subscriptions cannot be read, so the warning comes
        // after a target was chosen.
        QCOMPARE(file.openings(), 1);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().title, QStringLiteral("Avertissement"));
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.seen().first().text,
                 QStringLiteral("Le fichier des abonnements %1 est illisible ; rien n'a été exporté.")
                     .arg(QDir::toNativeSeparators(m_dataDirectory->filePath(QStringLiteral("feeds.xml")))));
        // The chosen target must not exist, not even as an empty file.
        QVERIFY(!QFile::exists(target));
        QVERIFY(dialog.isVisible());
    }

    void reportsAFileThatCannotBeWrittenAndLetsTheUserChooseAnother() {
        InstallFeeds("export_feeds.xml");
        // The folder "absent" is never created, so opening a file in it fails with ENOENT, the
        // error whose text the message must carry.
        const QString unwritable = m_dataDirectory->filePath(QStringLiteral("absent/export.opml"));
        const QString target = m_dataDirectory->filePath(QStringLiteral("export.opml"));
        frmExport& dialog = openDialog();
        TypeInto(dialog.txtTitre(), QStringLiteral("Mes flux & <amis> €"));
        TypeInto(dialog.txtNom(), QStringLiteral("Zoé Ŵ"));
        TypeInto(dialog.txtEmail(), QStringLiteral("zoe@a.example"));
        // One step per opening: the first click gets the unwritable path and the second the good
        // one.
        DialogAnswerer<QFileDialog> file({ChooseFile(unwritable), ChooseFile(target)});
        MessageBoxAnswerer boxes(QMessageBox::Ok);

        QTest::mouseClick(dialog.cmdExporter(), Qt::LeftButton);

        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().title, QStringLiteral("Erreur"));
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Critical);
        // Both values go into one arg() call, which fills them in a single pass; a %2 inside the
        // path would not be taken for a place marker. strerror gives its text in the local
        // encoding, hence fromLocal8Bit.
        QCOMPARE(
            boxes.seen().first().text,
            QStringLiteral("Impossible d'enregistrer le fichier OPML %1 :\n\n%2")
                .arg(QDir::toNativeSeparators(unwritable), QString::fromLocal8Bit(std::strerror(ENOENT))));
        QVERIFY(dialog.isVisible());
        // The export must not create the missing folder to make the path work.
        QVERIFY(!QFileInfo::exists(QFileInfo(unwritable).path()));

        // Nothing is typed again before this click. The result is compared with a file that
        // contains the head, so the boxes must have kept their text after the failure.
        QTest::mouseClick(dialog.cmdExporter(), Qt::LeftButton);

        QCOMPARE(file.openings(), 2);
        // Still the one box from the first attempt; success shows no message.
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(ReadFile(target), ReadFile(Fixture("export_flat.opml")));
        QVERIFY(!dialog.isVisible());
    }

private:
    std::filesystem::path dataDirectory() const { return ToPath(m_dataDirectory->path()); }

    // QFile::copy does not overwrite, so this can be called once per test. A failed QVERIFY
    // returns from this helper only, and the calling test carries on although it is marked as
    // failed.
    void InstallFeeds(const QString& fixture) {
        QVERIFY(QFile::copy(Fixture(fixture), m_dataDirectory->filePath(QStringLiteral("feeds.xml"))));
    }

    // The dialog shown over the main window, for tests that click it from outside its modal loop.
    frmExport& openDialog() {
        m_dialog = std::make_unique<frmExport>(m_owner.get(), dataDirectory());
        m_dialog->show();
        // A warning takes the place of QVERIFY, whose bare return would not compile in a function
        // that returns a reference.
        if (!QTest::qWaitForWindowExposed(m_dialog.get())) {
            qWarning("the export dialog did not show");
        }
        return *m_dialog;
    }

    // Members are destroyed in reverse order of declaration, so this order also puts the dialog
    // before its window and the window before the directory.
    std::unique_ptr<QTemporaryDir> m_dataDirectory;
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<frmExport> m_dialog;
};

// Supplies main with an application object for the widgets. The generated moc file is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ExportDialogTest)
#include "ExportDialogTest.moc"
