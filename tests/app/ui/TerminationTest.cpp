/*
 * Starts the built program as a child process for each of three signals, waits until its
 * single-instance socket accepts a connection, then sends the signal. The child must exit normally
 * with code 0 and leave a params.xml that holds a start mode. Each row has temporary home and
 * runtime directories, so a run neither reads nor changes the settings of the user who runs it.
 */
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "app/ui/SingleInstance.h"

// The real program, asked to end by a signal, still runs its shutdown and saves its files.
class TerminationTest : public QObject {
    Q_OBJECT

private slots:
    void aSignalToEndRunsTheShutdown_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void aSignalToEndRunsTheShutdown() {
        QFETCH(int, signal);
        QTemporaryDir home;
        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAMSIK_HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(TAMSIK_PROGRAM, {});
        QVERIFY(program.waitForStarted(5000));

        // The instance answers on its socket once its window is loaded.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        const QString server = tamsik::SingleInstance::serverName(home.path());
        // A new socket is tried each time, waiting up to 100 ms, for at most 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(server);
                return probe.waitForConnected(100);
            }(),
            20000);

        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(15000));
        // A process ended by the signal's default action would report CrashExit, so NormalExit
        // shows that the program handled it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QFile params(QDir(home.path()).filePath("params.xml"));
        QVERIFY(params.open(QIODevice::ReadOnly));
        QVERIFY(params.readAll().contains("<start mode="));
    }
};

QTEST_MAIN(TerminationTest)
#include "TerminationTest.moc"
