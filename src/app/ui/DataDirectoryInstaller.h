#pragma once

#include <QString>

namespace tamsik {

// Puts the files a data directory needs (feeds.xml with an empty tree, the feeds directory, the
// start page, its stylesheet and picture, the notification sound) into `directory` where they are
// missing, from the program's resources. Nothing already there is overwritten. On failure
// `error` says what could not be made, in French for the start-up error box.
[[nodiscard]] bool InstallDataDirectory(const QString& directory, QString* error);

} // namespace tamsik
