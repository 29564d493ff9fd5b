#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "sync/core/ApiRoot.h"
#include "sync/core/SyncAccount.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tamsik {

class GoogleReaderClient;

// The synchronisation account: the server's API address, the login, the password and how often
// to synchronise. It edits a copy; `account()` is what "OK" made of it, or nothing once
// "Supprimer le compte" was confirmed. "Tester" logs in with what the boxes hold and says how it
// went in the dialog; a test still running when the dialog closes is dropped. The password is
// shown as dots and never put in a message. Owns its controls and the client of a test.
class frmCompteSynchro : public QDialog {
    Q_OBJECT
public:
    // "Supprimer le compte" is there only when `account` is. Centred on `owner`'s window each
    // time it opens, when there is one.
    explicit frmCompteSynchro(std::optional<SyncAccount> account, QWidget* owner = nullptr);
    ~frmCompteSynchro() override;

    // After the dialog was accepted: the account, or nothing when it was deleted.
    const std::optional<SyncAccount>& account() const { return m_account; }

    QLineEdit* txtServeur() const { return m_txtServeur; }
    QLineEdit* txtUtilisateur() const { return m_txtUtilisateur; }
    QLineEdit* txtMotDePasse() const { return m_txtMotDePasse; }
    QPushButton* cmdTester() const { return m_cmdTester; }
    QLabel* lblResultat() const { return m_lblResultat; }
    QSpinBox* updIntervalle() const { return m_updIntervalle; }
    QPushButton* cmdOK() const { return m_cmdOK; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }
    QPushButton* cmdSupprimer() const { return m_cmdSupprimer; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const SyncAccount& account);
    // The address the server box holds, once the user was told what is wrong with it and agreed
    // to send the password in the clear where it would be; nothing otherwise.
    std::optional<ApiRoot> usableAddress();
    void test();
    void showResult(const QString& text);
    void confirm();
    void remove();

    std::optional<SyncAccount> m_account;
    // The plain-http address the user already agreed to, so that "OK" does not ask again.
    std::string m_clearTextAgreed;
    std::unique_ptr<GoogleReaderClient> m_client;

    QLineEdit* m_txtServeur = nullptr;
    QLineEdit* m_txtUtilisateur = nullptr;
    QLineEdit* m_txtMotDePasse = nullptr;
    QPushButton* m_cmdTester = nullptr;
    QLabel* m_lblResultat = nullptr;
    QSpinBox* m_updIntervalle = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
    QPushButton* m_cmdSupprimer = nullptr;
};

// The command "mnuCompteSynchro": the dialog, modal over `owner`, on `account`. True when the
// user changed the account or deleted it; `account` then holds what the dialog made.
bool EditSyncAccount(QWidget& owner, std::optional<SyncAccount>& account);

} // namespace tamsik
