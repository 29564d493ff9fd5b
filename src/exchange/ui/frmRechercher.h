#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <QDialog>

#include "exchange/core/SearchAddresses.h"
#include "support/core/InstallationSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace tamsik {

class UpDownButtons;

// The feed search dialog: the Feedster, DayPop and web directory tabs with their options. It
// builds the request address on "Rechercher" and closes; whoever opened it opens the result.
// The controls of one kind on several panels, or twice in one group, share their name and are
// told apart by their "index" property, 0 first. It owns its controls and a copy of the hosts.
class frmRechercher : public QDialog {
    Q_OBJECT
public:
    // Centred on `owner`'s window each time it opens, when there is one.
    explicit frmRechercher(InstallationSettings hosts, QWidget* owner = nullptr);
    ~frmRechercher() override;

    // Selects tab `index` (1 Feedster, 2 DayPop, 3 web), which shows its panel alone; any other
    // number changes nothing.
    void changePics(int index);

    // What the controls hold, for the tab that is selected.
    SearchForm form() const;
    // The request "Rechercher" built; nothing while the dialog was cancelled or not yet used.
    const std::optional<SearchRequest>& request() const { return m_request; }

    QTabWidget* tstrPrinc() const { return m_tstrPrinc; }
    QWidget* picFeedster() const { return m_picFeedster; }
    QWidget* picDayPop() const { return m_picDayPop; }
    QWidget* picWeb() const { return m_picWeb; }
    // 0 Feedster, 1 DayPop, 2 web.
    QLineEdit* txtRecherche(int index) const { return m_txtRecherche.at(Slot(index)); }
    // 0 Feedster, 1 DayPop.
    QLineEdit* txtNbResult(int index) const { return m_txtNbResult.at(Slot(index)); }
    UpDownButtons* udNbResult(int index) const { return m_udNbResult.at(Slot(index)); }
    // 0 "Date", 1 "Pertinence".
    QRadioButton* optTri(int index) const { return m_optTri.at(Slot(index)); }
    QRadioButton* optTriDayPop(int index) const { return m_optTriDayPop.at(Slot(index)); }
    // 0 "Partourt", 1 "Sur les blogs seulement".
    QRadioButton* optCategory(int index) const { return m_optCategory.at(Slot(index)); }
    // 0 "le texte complet", 1 "les titres seulement".
    QRadioButton* optSearchText(int index) const { return m_optSearchText.at(Slot(index)); }
    QComboBox* cboWhere() const { return m_cboWhere; }
    QComboBox* cboLangue() const { return m_cboLangue; }
    // Web directory 1, 2 or 3.
    QRadioButton* optWebSearch(int index) const { return m_optWebSearch.at(Slot(index)); }
    QPushButton* cmdRechercher() const { return m_cmdRechercher; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }

    QWidget* makeFeedsterPanel();
    QWidget* makeDayPopPanel();
    QWidget* makeWebPanel();
    void addTab(QWidget* panel, const QString& key, const QString& caption);
    void cmdRechercher_Click();
    void Form_Resize();

    InstallationSettings m_hosts;
    std::optional<SearchRequest> m_request;

    QTabWidget* m_tstrPrinc = nullptr;
    QWidget* m_picFeedster = nullptr;
    QWidget* m_picDayPop = nullptr;
    QWidget* m_picWeb = nullptr;
    std::array<QLineEdit*, 3> m_txtRecherche{};
    std::array<QLineEdit*, 2> m_txtNbResult{};
    std::array<UpDownButtons*, 2> m_udNbResult{};
    std::array<QRadioButton*, 2> m_optTri{};
    std::array<QRadioButton*, 2> m_optCategory{};
    std::array<QRadioButton*, 2> m_optTriDayPop{};
    std::array<QRadioButton*, 2> m_optSearchText{};
    QComboBox* m_cboWhere = nullptr;
    QComboBox* m_cboLangue = nullptr;
    std::array<QRadioButton*, 3> m_optWebSearch{};
    QPushButton* m_cmdRechercher = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
};

} // namespace tamsik
