#pragma once

class QFileDialog;
class QWidget;

namespace tamsik {

// The open-file dialog `dlgPrinc` of the address box, set up once: "Ouvrir un fichier RSS", one
// existing file, the feed file types first. `owner` owns it and it opens modally over it; being
// kept, it opens again in the directory of the last file chosen.
QFileDialog* NewFeedFileDialog(QWidget* owner);

} // namespace tamsik
