#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include "subscriptions/core/FeedProperties.h"
#include "support/ui/UpDownButtons.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tamsik {

// The properties of the feed on display: its channel data on the first pages, a subscription's
// interval, cache period and credentials on the others. It takes the values to show and hands
// back, through `applied`, what the user applies; it stores nothing itself and stays open after
// an apply. It owns its controls and its copy of the values.
class frmProprietes : public QDialog {
    Q_OBJECT
public:
    // With credentials in `properties`, the authentication page is there from the start.
    // Centred on `owner`'s window each time it opens, when there is one.
    explicit frmProprietes(const FeedProperties& properties, QWidget* owner = nullptr);
    ~frmProprietes() override;

    // Adds the tab "Authentification" and its page, empty, once.
    void addAuthentication();

    QTabWidget* tstrProp() const { return m_tstrProp; }
    QLineEdit* txtTitle() const { return m_txtTitle; }
    QLineEdit* txtURL() const { return m_txtURL; }
    QLineEdit* txtSite() const { return m_txtSite; }
    QPlainTextEdit* txtDescription() const { return m_txtDescription; }
    QLineEdit* txtVersion() const { return m_txtVersion; }
    QLineEdit* txtLangue() const { return m_txtLangue; }
    QLineEdit* txtEditeur() const { return m_txtEditeur; }
    QLineEdit* txtWebmaster() const { return m_txtWebmaster; }
    QLineEdit* txtCopyright() const { return m_txtCopyright; }
    QLineEdit* txtMaj() const { return m_txtMaj; }
    UpDownButtons* UpDown1() const { return m_UpDown1; }
    QLabel* Label11() const { return m_Label11; }
    QLineEdit* txtCache() const { return m_txtCache; }
    UpDownButtons* UpDown2() const { return m_UpDown2; }
    QCheckBox* chkNoDel() const { return m_chkNoDel; }
    QPlainTextEdit* txtExtensions() const { return m_txtExtensions; }
    // Null until the authentication page is added.
    QLineEdit* txtUsername() const { return m_txtUsername; }
    QLineEdit* txtPassword() const { return m_txtPassword; }
    QPushButton* cmdAppliquer() const { return m_cmdAppliquer; }
    QPushButton* cmdFermer() const { return m_cmdFermer; }

signals:
    // Each accepted click on "Appliquer".
    void applied(const tamsik::AppliedProperties& values);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeGeneralPage();
    QWidget* makeInfosPage();
    QWidget* makeSynchroPage();
    QWidget* makeAdvancedPage();
    void addPage(QWidget* page, const QString& key, const QString& caption);
    void fill(const FeedProperties& properties);
    void enableApply();
    void showNeverDelete(bool neverDelete);
    void apply();
    void placeControls();

    bool m_hasCachePeriod = false;
    QTabWidget* m_tstrProp = nullptr;
    QLineEdit* m_txtTitle = nullptr;
    QLineEdit* m_txtURL = nullptr;
    QLineEdit* m_txtSite = nullptr;
    QPlainTextEdit* m_txtDescription = nullptr;
    QLineEdit* m_txtVersion = nullptr;
    QLineEdit* m_txtLangue = nullptr;
    QLineEdit* m_txtEditeur = nullptr;
    QLineEdit* m_txtWebmaster = nullptr;
    QLineEdit* m_txtCopyright = nullptr;
    QLineEdit* m_txtMaj = nullptr;
    UpDownButtons* m_UpDown1 = nullptr;
    QLabel* m_Label11 = nullptr;
    QLineEdit* m_txtCache = nullptr;
    UpDownButtons* m_UpDown2 = nullptr;
    QCheckBox* m_chkNoDel = nullptr;
    QPlainTextEdit* m_txtExtensions = nullptr;
    QLineEdit* m_txtUsername = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QPushButton* m_cmdAppliquer = nullptr;
    QPushButton* m_cmdFermer = nullptr;
};

// The message shown when "Ne jamais effacer" is checked over a cache box that holds no number
// of days (title "Attention", exclamation icon); nothing is applied then.
inline constexpr const char* kCacheDaysMissingTitle = "Attention";
inline constexpr const char* kCacheDaysMissing = "Veuillez spécifier le nombre de jours à garder en cache";

} // namespace tamsik
