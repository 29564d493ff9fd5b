#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <vector>

#include <QDialog>
#include <QString>

#include "exchange/core/OpmlReader.h"
#include "subscriptions/core/DownloadStatus.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tamsik {

class Downloader;
class ImportRun;
class SubscriptionTree;

// The import wizard "Importer des flux RSS": four pages that read an OPML subscription list from
// a file or from a web address, list its feeds with a check box each, and subscribe the ticked
// ones through the subscription tree into the folder selected there, each group of the list
// becoming a folder of its own (see ImportRun). The list's download goes to tmp.opml, in the
// data directory.
//
// It ends when the import is over, after a message that counts the feeds added, those already
// there and those that failed, or by one of its two "Annuler" buttons (Escape too, before the
// import starts); the title bar has no close button. Owns its controls, its two downloaders
// `dwlOPML` and `dwlFeed` and the import run; the tree belongs to the main window and outlives
// the wizard.
class frmImport : public QDialog {
    Q_OBJECT
public:
    // The texts the wizard shows.
    static constexpr const char* kCaption = "Importer des flux RSS";
    static constexpr const char* kDownloading = "Téléchargement de ";

    // Centred on `owner`'s window each time it opens, when there is one.
    frmImport(SubscriptionTree& tree, std::filesystem::path dataDirectory, QWidget* owner = nullptr);
    ~frmImport() override;

    QGroupBox* fraWizard(int page) const { return m_fraWizard.at(static_cast<std::size_t>(page)); }
    QRadioButton* optSource(int index) const { return m_optSource.at(static_cast<std::size_t>(index)); }
    QLineEdit* txtOPMLPath() const { return m_txtOPMLPath; }
    QToolButton* Image1() const { return m_Image1; }
    QFileDialog* dlgOPMLFile() const { return m_dlgOPMLFile; }
    QLineEdit* txtURL() const { return m_txtURL; }
    QLineEdit* txtTitre() const { return m_txtTitre; }
    QTreeWidget* tvwListeFlux() const { return m_tvwListeFlux; }
    QPlainTextEdit* txtDescription() const { return m_txtDescription; }
    QCheckBox* chkCkeckAll() const { return m_chkCkeckAll; }
    QGroupBox* fraImportation() const { return m_fraImportation; }
    QLabel* lblTitre() const { return m_lblTitre; }
    QProgressBar* vbalProgressBar1() const { return m_vbalProgressBar1; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }
    QPushButton* cmdPrecedent() const { return m_cmdPrecedent; }
    QPushButton* cmdSuivant() const { return m_cmdSuivant; }
    QPushButton* cmdTerminer() const { return m_cmdTerminer; }
    QPushButton* cmdCanceller() const { return m_cmdCanceller; }
    Downloader* dwlOPML() const { return m_dwlOPML; }
    Downloader* dwlFeed() const { return m_dwlFeed; }

    // The page shown, 0 to 3.
    int page() const { return m_iPage; }
    // The number of ticked feeds, which the progress divides by.
    int checkedCount() const { return m_iCheckedCount; }
    // What a node of `tvwListeFlux` carries: its outline's place in the list (see OpmlFeed) and
    // its address as the list writes it.
    static QString NodeKey(const QTreeWidgetItem* node);
    static QString NodeUrl(const QTreeWidgetItem* node);

    // Escape: closes the wizard as "&Annuler" does, but not while the import runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The window system's close (its menu, Alt+F4) never ends the wizard.
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* NewPage(int page, const QString& caption);
    void MakeSourcePage();
    void MakeFilePage();
    void MakeAddressPage();
    void MakeFeedsPage();
    void MakeImportFrame();
    void MakeButtons();
    void PlaceControls();
    void PlaceFeedsPage();

    void ShowPage(int page);
    void ShowFeedsPage(const OpmlList& list);
    void ListOPMLFeeds(const OpmlList& list);
    void ShowOutlineDetails(const QTreeWidgetItem* node);
    void CountTicks();
    void WarnIncorrect(const QString& path);

    void cmdSuivant_Click();
    void cmdPrecedent_Click();
    void cmdTerminer_Click();
    void cmdCanceller_Click();
    void chkCkeckAll_Click(bool checked);
    void Image1_Click();
    void dwlOPML_DownloadComplete(DownloadStatus status);
    void ShowProgress(int done);
    void ImportFinished();

    std::filesystem::path m_dataDirectory;
    int m_iPage = 0;
    int m_iPreviousPage = 0;
    int m_iCheckedCount = 0;
    // The feeds of the list read, one for each node of `tvwListeFlux`, in the same order.
    std::vector<OpmlFeed> m_listedFeeds;

    std::array<QGroupBox*, 4> m_fraWizard{};
    std::array<QRadioButton*, 2> m_optSource{};
    QLineEdit* m_txtOPMLPath = nullptr;
    QToolButton* m_Image1 = nullptr;
    QFileDialog* m_dlgOPMLFile = nullptr;
    QLineEdit* m_txtURL = nullptr;
    QLabel* m_lblTitreListe = nullptr;
    QLineEdit* m_txtTitre = nullptr;
    QTreeWidget* m_tvwListeFlux = nullptr;
    QWidget* m_picDescription = nullptr;
    QPlainTextEdit* m_txtDescription = nullptr;
    QCheckBox* m_chkCkeckAll = nullptr;
    QGroupBox* m_fraImportation = nullptr;
    QLabel* m_lblTitre = nullptr;
    QProgressBar* m_vbalProgressBar1 = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
    QPushButton* m_cmdPrecedent = nullptr;
    QPushButton* m_cmdSuivant = nullptr;
    QPushButton* m_cmdTerminer = nullptr;
    QPushButton* m_cmdCanceller = nullptr;
    Downloader* m_dwlOPML = nullptr;
    Downloader* m_dwlFeed = nullptr;
    ImportRun* m_run = nullptr;
};

// The command "mnuImporterFlux": the import wizard, modally over `owner`, subscribing into
// `tree`; `dataDirectory` is the one the tree's feeds.xml and cache files are in. Returns when
// the wizard is closed.
void ShowImportWizard(QWidget& owner, SubscriptionTree& tree, const std::filesystem::path& dataDirectory);

} // namespace tamsik
