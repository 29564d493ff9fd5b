/*
 * Tests SingleInstance from both ends of its socket. In most tests this process plays the running
 * instance: IsFirstInstance takes the lock, MarkInstanceWindow opens it to later starts, and
 * Record gathers its signals into one ordered list. RunProbe then starts the probe as a separate
 * process, whose exit code tells whether it handed over, got no answer or became first. Where an
 * instance has to be killed, StartHolder turns the roles round and leaves a probe holding the
 * lock. The runtime directory is set once for the whole run, while init gives each test row its
 * own data directory.
 */
#include "app/ui/SingleInstance.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include "app/ui/WindowPlacement.h"

using tamsik::SingleInstance;

namespace {

// The probe's exit codes, kept in step with SingleInstanceProbe.
constexpr int kHandedOver = 0;
// The probe also ends with this code when it is told to hold the lock but cannot mark itself.
constexpr int kNoAnswer = 1;
// A probe without --hold ends with this as soon as it has the lock, so it never answers anyone.
constexpr int kFirstInstance = 2;

// Far more than a probe needs; only a hang reaches it.
constexpr int kProbeBoundMs = SingleInstance::kHandOverTimeoutMs + 3000;

// What came of one probe. The defaults stand for a run that did not end: -1 is none of the probe's
// codes, so a hang or a crash cannot pass for an expected result.
struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray errors;
};

// Runs the probe as a later start while this process's event loop keeps answering.
ProbeRun RunProbe(const QString& dataDirectory, const QStringList& arguments, const QStringList& options = {},
                  const QString& workingDirectory = {}, int boundMs = kProbeBoundMs) {
    QProcess probe;
    // An empty path leaves the probe in this process's own directory; only relative arguments
    // depend on it.
    probe.setWorkingDirectory(workingDirectory);
    // Made before the start so that a quick exit is not missed. Its wait runs the event loop,
    // which the running instance in this same process needs to answer; waitForFinished would block
    // both sides until the hand-over timed out.
    QSignalSpy finished(&probe, &QProcess::finished);
    // The probe takes the data directory first and its own options before the "--"; what follows
    // is the command line to hand over.
    probe.start(QStringLiteral(TAMSIK_SINGLE_INSTANCE_PROBE),
                QStringList{dataDirectory} + options + QStringList{QStringLiteral("--")} + arguments);
    ProbeRun run;
    // Also false when the probe could not be started, since finished is not emitted then.
    run.finished = finished.wait(boundMs);
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished(1000);
        return run;
    }
    // After a crash exitCode means nothing, so it is replaced by -1.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.errors = probe.readAllStandardError();
    return run;
}

// What the running instance was asked, in order: "activation" and "text:<command line>".
void Record(SingleInstance& instance, QStringList& events) {
    // Both signals write to one list, so a test checks their order as well as their number. The
    // list is captured by reference and must exist whenever the instance can emit.
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     [&events] { events << QStringLiteral("activation"); });
    QObject::connect(&instance, &SingleInstance::commandLineReceived,
                     [&events](const QString& text) { events << QStringLiteral("text:") + text; });
}

// A four-byte big-endian length followed by the bytes. The length is given apart from the bytes so
// that a test can announce more than it sends: Frame(16, "abc") is seven bytes long and promises
// sixteen.
QByteArray Frame(quint32 length, const QByteArray& bytes) {
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(length, frame.data());
    return frame + bytes;
}

} // namespace

// One running instance per data directory, met by real later starts over the real socket.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The lock and the socket go to the runtime directory; a private one keeps a Tamsik the
        // user may be running out of the test and is inherited by every probe.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // Runs before every data row. Replacing the pointer deletes the previous directory, so no row
    // meets a lock taken for an earlier one.
    void init() {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
    }

    void aLaterStartHandsItsCommandLineOverAndEnds_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString activation = QStringLiteral("activation");
        // An empty command line still brings the window forward, but no text event may follow.
        QTest::newRow("no argument only asks for the window") << QStringList{} << QStringList{activation};
        QTest::newRow("an address comes as it is")
            << QStringList{"https://example.org/rss.xml"}
            << QStringList{activation, "text:https://example.org/rss.xml"};
        QTest::newRow("a feed link comes as it is") << QStringList{"feed://example.org/rss"}
                                                    << QStringList{activation, "text:feed://example.org/rss"};
        // The %20 is decoded to a space, which is why the path has to travel in quotes.
        QTest::newRow("a file address comes as its quoted path")
            << QStringList{"file:///tmp/mes%20flux.xml"}
            << QStringList{activation, "text:\"/tmp/mes flux.xml\""};
        // {wd} stands for the working directory. The rows are built before init has made the data
        // directory, so the test fills it in later.
        QTest::newRow("a relative path comes absolute from the later start's directory")
            << QStringList{"flux.xml"} << QStringList{activation, "text:\"{wd}/flux.xml\""};
        QTest::newRow("accented letters survive the trip")
            << QStringList{"/tmp/été.rss"} << QStringList{activation, "text:\"/tmp/été.rss\""};
        // The parts are joined by a space, and only the path is quoted.
        QTest::newRow("several arguments come as one text")
            << QStringList{"http://a.org/rss", "/tmp/b.xml"}
            << QStringList{activation, "text:http://a.org/rss \"/tmp/b.xml\""};
    }

    void aLaterStartHandsItsCommandLineOverAndEnds() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // The probe reads its current directory from the system, with symbolic links resolved.
        // Without the canonical form the comparison would fail wherever the temporary directory
        // lies behind a link.
        const QString workingDirectory = QDir(m_data->path()).canonicalPath();
        expected.replaceInStrings(QStringLiteral("{wd}"), workingDirectory);

        SingleInstance running;
        QStringList events;
        Record(running, events);
        // Both steps must come before the probe: the lock alone makes a later start end with
        // kNoAnswer.
        QVERIFY(running.IsFirstInstance(m_data->path()));
        QVERIFY(running.MarkInstanceWindow());

        const ProbeRun later = RunProbe(m_data->path(), arguments, {}, workingDirectory);
        QVERIFY(later.finished);
        QCOMPARE(later.exitCode, kHandedOver);
        QCOMPARE(later.errors, QByteArray());
        // Retried while the event loop runs, since the end of the probe does not by itself prove
        // that the text has been reported here.
        QTRY_COMPARE(events, expected);
    }

    // With refused true the running instance must close the connection itself; with false the
    // message is merely incomplete, and it is the peer that leaves.
    void aMessageThatIsNotAWholeHandOverIsIgnored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a length beyond any command line") << Frame(0xFFFFFFFFU, "x") << true;
        // Bytes after a whole message are refused too, but only when they arrive with it, which the
        // socket does not promise; no row can show it reliably.
        QTest::newRow("a text cut short") << Frame(16, "abc") << false;
        // Two of the four length bytes, so not even the size of the message is known.
        QTest::newRow("half a length") << QByteArray(2, '\0') << false;
    }

    void aMessageThatIsNotAWholeHandOverIsIgnored() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        SingleInstance running;
        QStringList events;
        Record(running, events);
        QVERIFY(running.IsFirstInstance(m_data->path()));
        QVERIFY(running.MarkInstanceWindow());

        // A bare socket, since handOver would only send well-formed messages.
        QLocalSocket stranger;
        stranger.connectToServer(SingleInstance::serverName(m_data->path()));
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write(bytes);
        QVERIFY(stranger.waitForBytesWritten(2000));
        if (refused) {
            // The retries run the event loop in which the instance reads the length and closes the
            // connection.
            QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        } else {
            QTest::qWait(50); // let the running instance read what was sent before the peer goes
            stranger.disconnectFromServer();
        }
        // Whether refused or left unfinished, the message gets not a single byte in answer.
        QCOMPARE(stranger.readAll(), QByteArray());

        // The next real start still gets through, and is the only one heard.
        const ProbeRun later = RunProbe(m_data->path(), {QStringLiteral("http://after.example/")});
        QVERIFY(later.finished);
        QCOMPARE(later.exitCode, kHandedOver);
        QTRY_COMPARE(events, (QStringList{"activation", "text:http://after.example/"}));
    }

    void aStartBeforeTheWindowIsMarkedEndsSilentlyWithoutHandingOver() {
        SingleInstance loading;
        QStringList events;
        Record(loading, events);
        // The lock is held but the instance is not marked, as while the program is still loading.
        // The probe therefore cannot be first, and has nobody to hand its text to.
        QVERIFY(loading.IsFirstInstance(m_data->path()));

        const ProbeRun early = RunProbe(m_data->path(), {QStringLiteral("http://early.example/")});
        QVERIFY(early.finished);
        QCOMPARE(early.exitCode, kNoAnswer);
        QCOMPARE(early.errors, QByteArray());

        // Marking the instance afterwards must not bring the early text back: once the waiting
        // events have run, the list is still empty.
        QVERIFY(loading.MarkInstanceWindow());
        QCoreApplication::processEvents();
        QCOMPARE(events, QStringList());
    }

    void aLaterStartGivesUpOnAnInstanceThatNeverAnswers() {
        SingleInstance running;
        // Not marked, so that the server name stays free for the silent server below.
        QVERIFY(running.IsFirstInstance(m_data->path()));
        // Takes the connection, then reads nothing and answers nothing.
        QLocalServer hung;
        QVERIFY(hung.listen(SingleInstance::serverName(m_data->path())));

        // Well inside the default time-out, so a later start that ignored its own bound is caught.
        const ProbeRun later = RunProbe(m_data->path(), {QStringLiteral("http://late.example/")},
                                        {QStringLiteral("--timeout"), QStringLiteral("300")}, {}, 3000);
        QVERIFY(later.finished);
        QCOMPARE(later.exitCode, kNoAnswer);
        // Shows that the probe did get its connection, so kNoAnswer came from waiting in vain and
        // not from a failed connect.
        QVERIFY(hung.hasPendingConnections());
    }

    void aLockHeldForHoursByALiveInstanceIsStillHeld() {
        QProcess holder;
        QByteArray said;
        StartHolder(holder, said);
        // A failed check inside StartHolder returns from that method only, so the caller has to
        // stop by itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        // The runtime directory serves the whole run, so a count of one also requires that earlier
        // tests left no lock file behind.
        const QFileInfoList locks = QDir(m_runtime.path()).entryInfoList({QStringLiteral("*.lock")});
        QCOMPARE(locks.size(), 1);
        {
            // The block closes the file again before the next start looks at the lock.
            QFile file(locks.front().filePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Sets the file's time back by 10800 seconds, so that a lock judged by age alone would
            // look abandoned although its holder is alive.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600),
                                     QFileDevice::FileModificationTime));
        }

        SingleInstance later;
        QVERIFY(!later.IsFirstInstance(m_data->path()));
        holder.kill();
        QVERIFY(holder.waitForFinished(kProbeBoundMs));
    }

    void aLockLeftByAKilledInstanceIsTakenOverByTheNextStart() {
        QProcess holder;
        QByteArray said;
        StartHolder(holder, said);
        if (QTest::currentTestFailed()) {
            return;
        }

        // Proves first that the holder is alive and answering; otherwise the takeover below would
        // show nothing.
        SingleInstance blocked;
        QVERIFY(!blocked.IsFirstInstance(m_data->path()));
        QVERIFY(blocked.handOver(QStringLiteral("http://to-the-holder.example/")));

        holder.kill(); // SIGKILL: no chance to remove its lock or its socket
        QVERIFY(holder.waitForFinished(kProbeBoundMs));

        SingleInstance next;
        QStringList events;
        Record(next, events);
        // The lock file still names a process that has gone, and must not count as held.
        QVERIFY(next.IsFirstInstance(m_data->path()));
        // Has to listen under the very name for which the killed holder left its socket.
        QVERIFY(next.MarkInstanceWindow());
        const ProbeRun later = RunProbe(m_data->path(), {QStringLiteral("http://after.example/")});
        QVERIFY(later.finished);
        QCOMPARE(later.exitCode, kHandedOver);
        // The address given to the holder ended with it: the new instance hears only what was sent
        // after it took over.
        QTRY_COMPARE(events, (QStringList{"activation", "text:http://after.example/"}));
    }

    void twoDataDirectoriesDoNotSeeEachOther() {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        // Both sockets lie in the same runtime directory, so only the names keep the two instances
        // apart.
        QVERIFY(SingleInstance::serverName(m_data->path()) != SingleInstance::serverName(other.path()));
        SingleInstance running;
        QStringList events;
        Record(running, events);
        QVERIFY(running.IsFirstInstance(m_data->path()));
        QVERIFY(running.MarkInstanceWindow());

        // The probe must get a lock of its own although an instance is running, and its address
        // must not turn up in events.
        const ProbeRun elsewhere = RunProbe(other.path(), {QStringLiteral("http://elsewhere.example/")});
        QVERIFY(elsewhere.finished);
        QCOMPARE(elsewhere.exitCode, kFirstInstance);

        const ProbeRun here = RunProbe(m_data->path(), {QStringLiteral("http://here.example/")});
        QVERIFY(here.finished);
        QCOMPARE(here.exitCode, kHandedOver);
        QTRY_COMPARE(events, (QStringList{"activation", "text:http://here.example/"}));
    }

    // The first start uses the spelling in held, the later one that in asked. A folder named in
    // createdBetween is made after the lock has been taken.
    void spellingsOfOneDataDirectoryMeetTheSameInstance_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("createdBetween");
        QTest::newRow("with a trailing slash") << "{d}"
                                               << "{d}/"
                                               << "";
        // The folder sous is never made, so the dot-dot has to be reduced without looking it up on
        // the disk.
        QTest::newRow("through a dot-dot") << "{d}"
                                           << "{d}/sous/.."
                                           << "";
        QTest::newRow("through a symbolic link") << "{d}"
                                                 << "{link}"
                                                 << "";
        // The test makes the folder only once the lock is held, so the link in front of it must be
        // resolved even though the last part of the path need not exist yet.
        QTest::newRow("created after the first start took it, behind a link") << "{link}/plus-tard"
                                                                              << "{d}/plus-tard"
                                                                              << "{d}/plus-tard";
    }

    void spellingsOfOneDataDirectoryMeetTheSameInstance() {
        QFETCH(QString, held);
        QFETCH(QString, asked);
        QFETCH(QString, createdBetween);
        const QString directory = m_data->filePath(QStringLiteral("donnees"));
        const QString link = m_data->filePath(QStringLiteral("lien"));
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(QFile::link(directory, link));
        // Takes its text by value because replace edits in place. "{link}/plus-tard" becomes the
        // path of lien followed by /plus-tard.
        const auto spelled = [&](QString text) {
            return text.replace(QStringLiteral("{d}"), directory).replace(QStringLiteral("{link}"), link);
        };

        SingleInstance running;
        QStringList events;
        Record(running, events);
        QVERIFY(running.IsFirstInstance(spelled(held)));
        QVERIFY(running.MarkInstanceWindow());
        if (!createdBetween.isEmpty()) {
            QVERIFY(QDir().mkpath(spelled(createdBetween)));
        }

        const ProbeRun later = RunProbe(spelled(asked), {QStringLiteral("http://x.example/")});
        QVERIFY(later.finished);
        QCOMPARE(later.exitCode, kHandedOver);
        QTRY_COMPARE(events, (QStringList{"activation", "text:http://x.example/"}));
    }

    void aReleasedInstanceLetsTheNextStartBeFirst() {
        SingleInstance closing;
        QVERIFY(closing.IsFirstInstance(m_data->path()));
        QVERIFY(closing.MarkInstanceWindow());
        // The object stays alive, so it is this call and not the destructor that must let go of
        // the lock.
        closing.release();

        const ProbeRun next = RunProbe(m_data->path(), {QStringLiteral("http://next.example/")});
        QVERIFY(next.finished);
        QCOMPARE(next.exitCode, kFirstInstance);
        QCOMPARE(next.errors, QByteArray());
    }

    void theRunningWindowComesBackAsItWasBeforeItWentAway_data() {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<Qt::WindowStates>("after");
        QTest::newRow("hidden in the tray")
            << Qt::WindowStates(Qt::WindowNoState) << true << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false
                                   << Qt::WindowStates(Qt::WindowNoState);
        // Only the minimised state is dropped: a window that was maximised before comes back
        // maximised, not at its normal size.
        QTest::newRow("minimised from maximised")
            << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowMinimized) << false
            << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("minimised, then hidden in the tray")
            << Qt::WindowStates(Qt::WindowMinimized) << true << Qt::WindowStates(Qt::WindowNoState);
    }

    void theRunningWindowComesBackAsItWasBeforeItWentAway() {
        QFETCH(Qt::WindowStates, before);
        QFETCH(bool, hidden);
        QFETCH(Qt::WindowStates, after);
        QWidget window;
        window.resize(300, 200);
        window.show();
        // The state is changed only once the window is really on screen, as it would be for a
        // user.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(before);
        if (hidden) {
            window.hide();
        }

        tamsik::ActivatePreviousInstance(window);
        QVERIFY(window.isVisible());
        // Whether the window also becomes the active one is up to the platform, so that flag is
        // left out.
        QCOMPARE(window.windowState() & ~Qt::WindowActive, after);
    }

private:
    // A first instance in another process, marked and running until it is killed.
    void StartHolder(QProcess& holder, QByteArray& said) {
        // The output is gathered as it comes, since "ready" may arrive in more than one piece.
        connect(&holder, &QProcess::readyReadStandardOutput, this,
                [&holder, &said] { said += holder.readAllStandardOutput(); });
        holder.start(QStringLiteral(TAMSIK_SINGLE_INSTANCE_PROBE),
                     {m_data->path(), QStringLiteral("--hold"), QStringLiteral("--")});
        // The probe prints this only after taking the lock and marking itself, so callers may
        // connect at once. On a time-out the macro returns from this method alone; callers must
        // ask currentTestFailed.
        QTRY_VERIFY_WITH_TIMEOUT(said.contains("ready"), kProbeBoundMs);
    }

    // Lives as long as the test object, because the environment points to it for the whole run.
    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_data;
};

// Makes a QApplication, which the test with a QWidget needs.
QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
