#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace tamsik::test {

// Chooses `path` in an open file dialog as a person does: writes it into the name box and
// presses Enter. QFileDialog::selectFile would leave that box alone once it has the focus.
inline void TypeFileName(QFileDialog& dialog, const QString& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

} // namespace tamsik::test
