#pragma once

class QCoreApplication;

namespace tamsik {

// Qt's own texts in French: the stock buttons of the message boxes, the file dialogs, a text
// box's menu. They come from the translations installed with Qt; where there are none, Qt's
// English stays. The program's own texts are French already. True when they were found.
bool InstallQtFrenchTranslations(QCoreApplication& application);

} // namespace tamsik
