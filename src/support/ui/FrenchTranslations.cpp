#include "support/ui/FrenchTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tamsik {

bool InstallQtFrenchTranslations(QCoreApplication& application) {
    // "qt_fr" gathers the catalogues of every Qt module that has a French one (qtbase_fr, ...).
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qt_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tamsik
