/*
 * Runs the sink script as a child process and reads its results from numbered files in a temporary
 * directory both share. The constructor blocks for the port line; later reads see only what is on
 * disk at that moment.
 */
#include "support/ui/SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

namespace tamsik::test {
namespace {

constexpr int kBound = 20000; // ms: generous, for a loaded machine

// Debian's interpreter, which has aiosmtpd; another python3 on the PATH may not.
QString Python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

} // namespace

SmtpSink::SmtpSink(const QStringList& options) {
    const QString script = QFINDTESTDATA("../smtp_sink.py");
    m_process.start(Python(), QStringList{script, m_directory.path()} + options);
    // The script prints its port on its first line once it listens.
    while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine()) {
        m_process.waitForReadyRead(kBound);
    }
    // If the process ends without printing a line, toInt() on the empty text gives 0.
    m_port = m_process.readLine().trimmed().toInt();
}

SmtpSink::~SmtpSink() {
    // Stopped before the members are destroyed, because the directory the script writes to is
    // removed with them.
    m_process.terminate();
    if (!m_process.waitForFinished(kBound)) {
        m_process.kill();
        m_process.waitForFinished(kBound);
    }
}

QByteArray SmtpSink::output() {
    return m_process.readAllStandardOutput() + m_process.readAllStandardError();
}

QList<QJsonObject> SmtpSink::messages() const {
    QList<QJsonObject> found;
    const QDir directory(m_directory.path());
    // Counting ends at the first missing number: with 1.json, 2.json and 4.json present, only the
    // first two are read.
    for (int n = 1; directory.exists(QStringLiteral("%1.json").arg(n)); ++n) {
        QFile file(directory.filePath(QStringLiteral("%1.json").arg(n)));
        if (file.open(QIODevice::ReadOnly)) {
            found.append(QJsonDocument::fromJson(file.readAll()).object());
        }
    }
    return found;
}

QByteArray SmtpSink::raw(int n) const {
    QFile file(QDir(m_directory.path()).filePath(QStringLiteral("%1.eml").arg(n)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tamsik::test
