#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tamsik::test {

// A file's bytes, or "<missing>" when it cannot be read: no file of the tests holds that text,
// so a missing file never compares equal to an empty one.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace tamsik::test
