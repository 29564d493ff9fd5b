// A start of the program reduced to its single-instance steps, for SingleInstanceTest to run as a
// real second process:
//
//   tamsik_single_instance_probe <data directory> [--hold] [--timeout <ms>] -- [argument...]
//
// It takes the instance lock or hands its command line over exactly as the program does, and
// tells by its exit code what happened. With --hold, a first instance marks itself and runs
// until it is killed, printing "ready" once a later start can find it.

#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "app/core/CommandLineText.h"
#include "app/ui/SingleInstance.h"
#include "support/ui/FilePaths.h"

namespace {

// Kept in step with SingleInstanceTest.
enum ProbeExit : int { kHandedOver = 0, kNoAnswer = 1, kFirstInstance = 2, kUsage = 64 };

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList options = QCoreApplication::arguments().mid(1);
    const qsizetype separator = options.indexOf(QStringLiteral("--"));
    if (options.isEmpty() || separator < 1) {
        std::fputs("usage: tamsik_single_instance_probe <data directory> [--hold] [--timeout <ms>] -- "
                   "[argument...]\n",
                   stderr);
        return kUsage;
    }
    const bool hold = options.mid(1, separator - 1).contains(QStringLiteral("--hold"));
    int timeoutMs = tamsik::SingleInstance::kHandOverTimeoutMs;
    if (const qsizetype timeout = options.indexOf(QStringLiteral("--timeout"));
        timeout > 0 && timeout < separator) {
        timeoutMs = options.value(timeout + 1).toInt();
    }
    std::vector<std::string> arguments;
    for (const QString& argument : options.mid(separator + 1)) {
        arguments.push_back(argument.toStdString());
    }
    const QString commandLine =
        QString::fromStdString(tamsik::CommandLineText(arguments, tamsik::ToPath(QDir::currentPath())));

    tamsik::SingleInstance instance;
    if (!instance.IsFirstInstance(options.front())) {
        return instance.handOver(commandLine, timeoutMs) ? kHandedOver : kNoAnswer;
    }
    if (!hold) {
        return kFirstInstance;
    }
    if (!instance.MarkInstanceWindow()) {
        return kNoAnswer;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
