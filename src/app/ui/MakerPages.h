#pragma once

#include <QUrl>

namespace tamsik {

struct InstallationSettings;

// The maker's pages, all on the installation's maker host over plain HTTP.
enum class MakerPage {
    Home,              // "/"
    Product,           // "/prog/Tamsik/"
    Faq,               // "/prog/Tamsik/faq.php"
    UpdateInformation, // "/prog/Tamsik/update.php?version=3.0.4"
};
QUrl MakerPageAddress(const InstallationSettings& installation, MakerPage page);

} // namespace tamsik
