#include "app/ui/MakerPages.h"

#include <QString>

#include "support/core/InstallationSettings.h"

namespace tamsik {
namespace {

QString PathAndQuery(MakerPage page) {
    switch (page) {
    case MakerPage::Home:
        return QStringLiteral("/");
    case MakerPage::Product:
        return QStringLiteral("/prog/Tamsik/");
    case MakerPage::Faq:
        return QStringLiteral("/prog/Tamsik/faq.php");
    case MakerPage::UpdateInformation:
        // The update page still knows this release by the number it was first published under.
        return QStringLiteral("/prog/Tamsik/update.php?version=3.0.4");
    }
    return QStringLiteral("/");
}

} // namespace

QUrl MakerPageAddress(const InstallationSettings& installation, MakerPage page) {
    return QUrl(QStringLiteral("http://") + QString::fromStdString(installation.makerHost) +
                PathAndQuery(page));
}

} // namespace tamsik
