// A program killed while it queues changes leaves a queue file that reads back whole, holding
// the changes queued so far in their order: never a torn file, never a change lost that an
// earlier start had kept.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "sync/core/PendingChangesFile.h"
#include "sync/ui/ChangeSequence.h"

using tamsik::kPendingChangesFileName;
using tamsik::LoadedPendingChanges;
using tamsik::LoadPendingChanges;
using tamsik::test::NthChange;

namespace {

constexpr int kKills = 30;
// Long enough for a kill to fall anywhere in the first several saves.
constexpr int kLongestDelayMicroseconds = 20'000;

// A port nothing listens on now, for the probe's client: what it sends is refused.
int UnusedPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
}

// The temporary files saves left beside the queue file.
int TemporariesBeside(const std::filesystem::path& file) {
    int count = 0;
    const std::string prefix = "." + file.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        count += name.starts_with(prefix) && name.ends_with(".tmp") ? 1 : 0;
    }
    return count;
}

} // namespace

class ChangeQueueKillTest : public QObject {
    Q_OBJECT

private slots:
    void aKillAtAnyMomentLeavesTheQueueQueuedSoFarWhole();
};

void ChangeQueueKillTest::aKillAtAnyMomentLeavesTheQueueQueuedSoFarWhole() {
    const std::uint32_t seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path file =
        std::filesystem::path(dir.path().toStdString()) / kPendingChangesFileName;
    const QString port = QString::number(UnusedPort());

    std::size_t kept = 0;
    int grew = 0;
    int midWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const QString where = QStringLiteral("seed %1, kill %2").arg(seed).arg(kill);
        QProcess probe;
        probe.start(QStringLiteral(TAMSIK_CHANGE_QUEUE_PROBE), {QString::fromStdString(file.string()), port});
        QVERIFY2(probe.waitForReadyRead(10'000) && probe.read(1) == "s",
                 qPrintable(where + QStringLiteral(": the probe did not start, ") + probe.errorString() +
                            QString::fromLocal8Bit(probe.readAllStandardError())));
        const int microseconds = delay(random);
        // Where the kill falls, not a wait for something to happen.
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
        probe.kill();
        QVERIFY(probe.waitForFinished(10'000));
        QVERIFY2(probe.exitStatus() == QProcess::CrashExit,
                 qPrintable(where +
                            QStringLiteral(": the probe ended by itself, status %1").arg(probe.exitCode())));

        const LoadedPendingChanges loaded = LoadPendingChanges(file);
        QVERIFY2(loaded.problem.empty(),
                 qPrintable(where + QStringLiteral(" after %1 µs: ").arg(microseconds) +
                            QString::fromStdString(loaded.problem)));
        const auto& changes = loaded.changes.changes();
        QVERIFY2(changes.size() >= kept,
                 qPrintable(where + QStringLiteral(": %1 changes left of %2").arg(changes.size()).arg(kept)));
        for (std::size_t n = 0; n < changes.size(); ++n) {
            QVERIFY2(changes[n] == NthChange(n),
                     qPrintable(where + QStringLiteral(": change %1 differs").arg(n)));
        }
        grew += changes.size() > kept ? 1 : 0;
        kept = changes.size();
        const int temporaries = TemporariesBeside(file);
        QVERIFY2(temporaries <= 1,
                 qPrintable(where + QStringLiteral(": %1 temporary files").arg(temporaries)));
        midWrite += temporaries;
    }
    qInfo("%d kills: %d grew the queue, %d mid-write, %zu changes queued", kKills, grew, midWrite, kept);
    // Kills that all fell before the first save would prove nothing.
    QVERIFY(grew >= kKills / 3);
    QVERIFY(midWrite > 0);
}

QTEST_GUILESS_MAIN(ChangeQueueKillTest)
#include "ChangeQueueKillTest.moc"
