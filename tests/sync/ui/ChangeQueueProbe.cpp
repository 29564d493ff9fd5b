// Queues changes through a ChangeSender, one each turn of the event loop, until it is killed:
// the process ChangeQueueKillTest kills at random moments. Its client points at a port where no
// feed server answers, so nothing leaves the queue.
//
//   tamsik_change_queue_probe <queue file> <port>
//
// The queue goes on from the changes the file holds (see NthChange). One byte goes to standard
// output once the file has loaded and the queueing starts. Exit status: 2 wrong arguments, 3 the
// file did not load.

#include <filesystem>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

#include "sync/ui/ChangeSender.h"
#include "sync/ui/ChangeSequence.h"
#include "sync/ui/GoogleReaderClient.h"

namespace {

constexpr int kWrongArguments = 2;
constexpr int kNotLoaded = 3;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return kWrongArguments;
    }
    QCoreApplication application(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[2]);
    tamsik::GoogleReaderClient client({QUrl(QStringLiteral("http://127.0.0.1:%1/api/greader.php").arg(port)),
                                       QStringLiteral("tamsik"), QStringLiteral("sans importance")});
    tamsik::ChangeSender sender(std::filesystem::path(argv[1]), client);
    if (!sender.loadProblem().isEmpty()) {
        return kNotLoaded;
    }
    // A byte that does not arrive makes the test see a probe that never started, which it reports.
    static_cast<void>(::write(STDOUT_FILENO, "s", 1));
    QTimer queueing;
    QObject::connect(&queueing, &QTimer::timeout,
                     [&sender] { sender.Add(tamsik::test::NthChange(sender.pendingCount())); });
    queueing.start(0);
    return QCoreApplication::exec();
}
