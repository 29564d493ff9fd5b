// A disk that fills up while a file is saved: the save that shows a message for it shows it, and
// the old file stays as it was. The disk is filled by a file size limit, so the temporary file is
// created and partly written before the write fails, unlike a missing or damaged file, which fails
// before anything is written.

#include <cstdint>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "app/ui/Application.h"
#include "app/ui/frmPrinc.h"
#include "subscriptions/ui/SubscriptionTreeWindow.h"
#include "support/core/FileSizeLimit.h"
#include "support/ui/DialogAnswerer.h"
#include "support/ui/MessageBoxAnswerer.h"

using tamsik::Application;
using tamsik::test::Boxes;
using tamsik::test::DataDirectory;
using tamsik::test::DialogAnswerer;
using tamsik::test::FileSizeLimit;
using tamsik::test::MessageBoxAnswerer;
using tamsik::test::ReadFile;
using tamsik::test::TreeLines;
using tamsik::test::TreeWindow;

namespace {

// The temporary files that saves left in `directory`.
QStringList Temporaries(const QString& directory) {
    return QDir(directory).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

class DiskFullMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void settingsThatDoNotFitAtShutdownGiveTheWriteFailureBoxAndTheOldFileStays() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("TAMSIK_HOME", QFile::encodeName(home.path()));
        const QString params = QDir(home.path()).filePath(QStringLiteral("params.xml"));
        Application application(QCoreApplication::applicationDirPath());
        QVERIFY(application.Main());
        const QByteArray before = ReadFile(params);
        QVERIFY(before.size() > 100);
        // The new geometry makes the shutdown write a file that differs from the one on disk.
        application.mainWindow()->resize(900, 700);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        {
            FileSizeLimit limit(static_cast<std::uint64_t>(before.size() / 2));
            QVERIFY(limit.engaged());
            QVERIFY(application.mainWindow()->close());
        }
        QCOMPARE(Boxes(answerer.seen()),
                 QStringLiteral("Erreur | Erreur lors du chargement du fichier de configuration | %1")
                     .arg(static_cast<int>(QMessageBox::Critical)));
        QCOMPARE(ReadFile(params), before);
        QCOMPARE(Temporaries(home.path()), QStringList());
        qunsetenv("TAMSIK_HOME");
    }

    void aNewFolderThatDoesNotFitGivesTheTreesWriteFailureBoxAndChangesNothing() {
        DataDirectory data("feeds_nested_folders.xml", {"2", "4", "6", "10"});
        QVERIFY(data.isValid());
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        TreeWindow window(data.path());
        window.window.resize(800, 600);
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window));
        window.tree->LoadTree();
        const QStringList tree = TreeLines(window.tvw());
        const QByteArray before = ReadFile(data.feedsXml());
        QVERIFY(before.size() > 100);
        DialogAnswerer<QInputDialog> answer({[](QInputDialog& dialog) {
            dialog.setTextValue(QStringLiteral("Neuf"));
            dialog.accept();
        }});
        {
            FileSizeLimit limit(static_cast<std::uint64_t>(before.size() / 2));
            QVERIFY(limit.engaged());
            window.dispatch.dispatch("mnuNouveauDossier");
        }
        QCOMPARE(answer.openings(), 1);
        QCOMPARE(Boxes(answerer.seen()),
                 QStringLiteral("Erreur | Impossible d'enregistrer le fichier des abonnements %1 ; "
                                "il n'a pas été modifié. | %2")
                     .arg(QDir::toNativeSeparators(data.feedsXml()))
                     .arg(static_cast<int>(QMessageBox::Critical)));
        QCOMPARE(TreeLines(window.tvw()), tree);
        QCOMPARE(ReadFile(data.feedsXml()), before);
        QCOMPARE(Temporaries(QFileInfo(data.feedsXml()).path()), QStringList());
    }
};

QTEST_MAIN(DiskFullMessagesTest)
#include "DiskFullMessagesTest.moc"
