#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

#include "app/ui/SingleInstance.h"
#include "support/ui/FileContents.h"

using tamsik::test::ReadFile;

namespace {} // namespace

// The real program, asked to end by a signal, still runs its shutdown and saves its files.
class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_runtime = std::make_unique<QTemporaryDir>();
    }

    void aSignalToEndRunsTheShutdown_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void aSignalToEndRunsTheShutdown() {
        QFETCH(int, signal);
        QProcess program;
        StartAndWaitForTheWindow(program);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(ReadFile(Params()).contains("<start mode="));
    }

    // Nobody may be there to answer a box: the program ends all the same and says why on its
    // standard error. The disk is full for it alone, by a file size limit its files outgrow.
    void aFileThatCannotBeWrittenAtASignalledShutdownIsReportedOnStandardError() {
        {
            QProcess first;
            StartAndWaitForTheWindow(first);
            QCOMPARE(::kill(static_cast<pid_t>(first.processId()), SIGTERM), 0);
            QVERIFY(first.waitForFinished(15000));
        }
        const QByteArray params = ReadFile(Params());
        QVERIFY(params.size() > 64);

        QProcess program;
        program.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        StartAndWaitForTheWindow(program);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(
            QString::fromLocal8Bit(program.readAllStandardError())
                .contains(QStringLiteral("Tamsik : le fichier de configuration %1 n'a pas pu être enregistré")
                              .arg(QDir::toNativeSeparators(Params()))),
            "the failure is on standard error");
        QCOMPARE(ReadFile(Params()), params);
    }

private:
    QString Params() const { return QDir(m_home->path()).filePath("params.xml"); }

    // Starts the program on this test's data directory and waits until its window is loaded: the
    // instance answers on its socket then.
    void StartAndWaitForTheWindow(QProcess& program) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAMSIK_HOME", m_home->path());
        environment.insert("XDG_RUNTIME_DIR", m_runtime->path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(TAMSIK_PROGRAM, {});
        QVERIFY(program.waitForStarted(5000));
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
        const QString server = tamsik::SingleInstance::serverName(m_home->path());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(server);
                return probe.waitForConnected(100);
            }(),
            20000);
    }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_MAIN(TerminationTest)
#include "TerminationTest.moc"
