#include <QApplication>

#include "app/ui/Application.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamsik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamsik"));
    QApplication::setApplicationVersion(QStringLiteral("3.1.0"));

    tamsik::Application tamsik(QApplication::applicationDirPath());
    if (!tamsik.Main()) {
        return 1;
    }
    return QApplication::exec();
}
