#pragma once

#include <memory>
#include <thread>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace tamsik {

class SmtpClient;
struct MailAccount;
struct SmtpOutcome;

// The dialog that mails an item: the user adds the recipient and a subject to the text put in
// `txtContent`, may edit the text, and sends it through the mail account. The send runs on a
// thread of its own while the dialog stays responsive; its outcome comes back to the UI thread.
//
// The dialog owns its controls, the mail client `poSendMail` and the thread, both only for one
// send; closing the dialog during a send cancels it and waits for the thread. `account`
// outlives the dialog and is read when "&Envoyer" is pressed.
class frmSendMail : public QDialog {
    Q_OBJECT
public:
    // Centred on `owner`'s window when it opens, when there is one.
    explicit frmSendMail(const MailAccount& account, QWidget* owner = nullptr);
    ~frmSendMail() override;

    // The text to send, with line breaks of any kind.
    void setMessageText(const QString& text);

    QLineEdit* txtDestName() const { return m_txtDestName; }
    QLineEdit* txtDestMail() const { return m_txtDestMail; }
    QLineEdit* txtSujet() const { return m_txtSujet; }
    QPlainTextEdit* txtContent() const { return m_txtContent; }
    QLabel* lblEtat() const { return m_lblEtat; }
    QPushButton* cmdEnvoyer() const { return m_cmdEnvoyer; }
    QPushButton* cmdAnnuler() const { return m_cmdAnnuler; }

    // Closing is refused in the second between "Envoi réussi" and the dialog closing itself.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdEnvoyer_Click();
    void SendFinished(const SmtpOutcome& outcome);
    void poSendMail_SendSuccesful();
    void poSendMail_SendFailed(const QString& explanation);
    void CancelSending();

    const MailAccount& m_account;
    QLineEdit* m_txtDestName = nullptr;
    QLineEdit* m_txtDestMail = nullptr;
    QLineEdit* m_txtSujet = nullptr;
    QPlainTextEdit* m_txtContent = nullptr;
    QLabel* m_lblEtat = nullptr;
    QPushButton* m_cmdEnvoyer = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;

    std::unique_ptr<SmtpClient> poSendMail;
    std::thread m_sending;
    bool m_bCancelled = false; // the user closed the dialog during the send: its outcome is dropped
    bool m_bSent = false;
};

} // namespace tamsik
