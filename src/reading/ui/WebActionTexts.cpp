#include "reading/ui/WebActionTexts.h"

#include <array>
#include <utility>

#include <QAction>
#include <QString>
#include <QWebEnginePage>

namespace tamsik {
namespace {

using Page = QWebEnginePage;

// Every command the context menu of a page, a link, a picture, a medium or a text box can show.
const std::array<std::pair<Page::WebAction, const char*>, 30> kFrenchNames{{
    {Page::Back, "Précédent"},
    {Page::Forward, "Suivant"},
    {Page::Stop, "Arrêter"},
    {Page::Reload, "Actualiser"},
    {Page::ReloadAndBypassCache, "Actualiser sans le cache"},
    {Page::Cut, "Couper"},
    {Page::Copy, "Copier"},
    {Page::Paste, "Coller"},
    {Page::PasteAndMatchStyle, "Coller sans la mise en forme"},
    {Page::Undo, "Annuler"},
    {Page::Redo, "Rétablir"},
    {Page::SelectAll, "Tout sélectionner"},
    {Page::Unselect, "Désélectionner"},
    {Page::OpenLinkInThisWindow, "Ouvrir le lien ici"},
    {Page::OpenLinkInNewWindow, "Ouvrir le lien dans une nouvelle fenêtre"},
    {Page::OpenLinkInNewTab, "Ouvrir le lien dans un nouvel onglet"},
    {Page::OpenLinkInNewBackgroundTab, "Ouvrir le lien dans un onglet en arrière-plan"},
    {Page::CopyLinkToClipboard, "Copier l'adresse du lien"},
    {Page::DownloadLinkToDisk, "Enregistrer la cible du lien"},
    {Page::CopyImageToClipboard, "Copier l'image"},
    {Page::CopyImageUrlToClipboard, "Copier l'adresse de l'image"},
    {Page::DownloadImageToDisk, "Enregistrer l'image"},
    {Page::CopyMediaUrlToClipboard, "Copier l'adresse du média"},
    {Page::ToggleMediaControls, "Afficher les commandes"},
    {Page::ToggleMediaLoop, "Lire en boucle"},
    {Page::ToggleMediaPlayPause, "Lecture / pause"},
    {Page::ToggleMediaMute, "Couper le son"},
    {Page::DownloadMediaToDisk, "Enregistrer le média"},
    {Page::SavePage, "Enregistrer la page"},
    {Page::ViewSource, "Afficher la source de la page"},
}};

} // namespace

void NameWebActionsInFrench(QWebEnginePage& page) {
    for (const auto& [command, name] : kFrenchNames) {
        page.action(command)->setText(QString::fromUtf8(name));
    }
}

} // namespace tamsik
