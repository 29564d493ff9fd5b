#pragma once

#include <filesystem>

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tamsik {

// Opens the export dialog modally over `owner` and returns when it closes; the subscriptions
// come from feeds.xml in `dataDirectory`.
void ShowExportDialog(QWidget& owner, const std::filesystem::path& dataDirectory);

// The dialog that writes the subscriptions of feeds.xml as an OPML file, flat or with the
// folders. It owns its controls and the save-file dialog, and lives for one opening.
class frmExport : public QDialog {
    Q_OBJECT
public:
    // Centred on `owner`'s window when it shows, when there is one.
    frmExport(QWidget* owner, std::filesystem::path dataDirectory);
    ~frmExport() override;

    QLineEdit* txtTitre() const { return m_txtTitre; }
    QLineEdit* txtNom() const { return m_txtNom; }
    QLineEdit* txtEmail() const { return m_txtEmail; }
    QCheckBox* chkStructure() const { return m_chkStructure; }
    QPushButton* cmdExporter() const { return m_cmdExporter; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdExporter_Click();
    // False, after telling the user, when the file was not written.
    [[nodiscard]] bool Export(const std::filesystem::path& target);

    std::filesystem::path m_dataDirectory;
    QLineEdit* m_txtTitre = nullptr;
    QLineEdit* m_txtNom = nullptr;
    QLineEdit* m_txtEmail = nullptr;
    QCheckBox* m_chkStructure = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
    QPushButton* m_cmdExporter = nullptr;
    QFileDialog* m_dlgExport = nullptr;
};

} // namespace tamsik
