#include "subscriptions/ui/FeedFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace tamsik {

QFileDialog* NewFeedFileDialog(QWidget* owner) {
    auto* dialog = new QFileDialog(owner, QStringLiteral("Ouvrir un fichier RSS"));
    dialog->setObjectName(QStringLiteral("dlgPrinc"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // "*.*" would hide the files without a dot in their name, common outside Windows.
    dialog->setNameFilters({QStringLiteral("Fichiers XML (*.xml)"), QStringLiteral("Fichiers RSS (*.rss)"),
                            QStringLiteral("Fichiers RDF (*.rdf)"), QStringLiteral("Tous les fichiers (*)")});
    dialog->setModal(true);
    return dialog;
}

} // namespace tamsik
