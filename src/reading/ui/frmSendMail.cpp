#include "reading/ui/frmSendMail.h"

#include <chrono>
#include <string>

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "reading/core/MailAccount.h"
#include "reading/core/MailMessage.h"
#include "reading/core/SmtpClient.h"
#include "support/ui/DialogPlacement.h"

namespace tamsik {
namespace {

// How long "Envoi réussi" stays on screen before the dialog closes itself.
constexpr int kSuccessDisplayMilliseconds = 1000;

std::string Utf8(const QString& text) {
    return text.toStdString();
}

QLabel* FieldLabel(const QString& caption, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* LineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

frmSendMail::frmSendMail(const MailAccount& account, QWidget* owner)
    : QDialog(owner)
    , m_account(account) {
    setObjectName(QStringLiteral("frmSendMail"));
    setWindowTitle(QStringLiteral("Envoyer une news par mail"));
    setModal(true);

    m_txtDestName = LineEdit("txtDestName", this);
    m_txtDestMail = LineEdit("txtDestMail", this);
    m_txtSujet = LineEdit("txtSujet", this);
    m_txtContent = new QPlainTextEdit(this);
    m_txtContent->setObjectName(QStringLiteral("txtContent"));
    m_txtContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtContent->setTabChangesFocus(true);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    m_txtContent->setFont(font);

    m_lblEtat = new QLabel(this);
    m_lblEtat->setObjectName(QStringLiteral("lblEtat"));
    m_cmdAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    m_cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    m_cmdAnnuler->setAutoDefault(false);
    m_cmdEnvoyer = new QPushButton(QStringLiteral("&Envoyer"), this);
    m_cmdEnvoyer->setObjectName(QStringLiteral("cmdEnvoyer"));
    m_cmdEnvoyer->setAutoDefault(false);
    // Escape and the close box come to reject(), as "&Annuler" does.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &frmSendMail::reject);
    connect(m_cmdEnvoyer, &QPushButton::clicked, this, &frmSendMail::cmdEnvoyer_Click);

    auto* fields = new QGridLayout;
    fields->addWidget(FieldLabel(QStringLiteral("Nom (optionnel) :"), "lblDestName", m_txtDestName, this), 0,
                      0);
    fields->addWidget(m_txtDestName, 0, 1);
    fields->addWidget(FieldLabel(QStringLiteral("Email :"), "lblDestMail", m_txtDestMail, this), 1, 0);
    fields->addWidget(m_txtDestMail, 1, 1);
    fields->addWidget(FieldLabel(QStringLiteral("Sujet :"), "lblSujet", m_txtSujet, this), 2, 0);
    fields->addWidget(m_txtSujet, 2, 1);

    // The state text takes the width the two buttons leave, "&Envoyer" at the right edge.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_lblEtat, 1);
    bottom->addWidget(m_cmdAnnuler);
    bottom->addWidget(m_cmdEnvoyer);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(FieldLabel(QStringLiteral("Message :"), "lblContent", m_txtContent, this));
    layout->addWidget(m_txtContent, 1);
    layout->addLayout(bottom);
    resize(520, 420);

    setTabOrder(m_txtDestName, m_txtDestMail);
    setTabOrder(m_txtDestMail, m_txtSujet);
    setTabOrder(m_txtSujet, m_txtContent);
    setTabOrder(m_txtContent, m_cmdEnvoyer);
    setTabOrder(m_cmdEnvoyer, m_cmdAnnuler);
}

// A std::thread destroyed while joinable ends the program, so a send still running is stopped and
// joined first.
frmSendMail::~frmSendMail() {
    CancelSending();
}

void frmSendMail::setMessageText(const QString& text) {
    QString lines = text;
    // CR LF goes first: were lone CRs replaced before it, "a\r\nb" would become "a\n\nb", with an
    // extra empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_txtContent->setPlainText(lines);
}

void frmSendMail::reject() {
    // The mail is out and the pending timer calls done() directly, so ignoring the request here
    // delays the closing without blocking it.
    if (m_bSent) {
        return;
    }
    // Asks the client to stop but does not wait; SendFinished or the destructor joins. cancel()
    // runs on the UI thread while send() runs on the worker, so SmtpClient has to allow that.
    if (m_sending.joinable()) {
        m_bCancelled = true;
        poSendMail->cancel();
    }
    QDialog::reject();
}

void frmSendMail::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

void frmSendMail::cmdEnvoyer_Click() {
    if (m_sending.joinable()) {
        return;
    }
    const std::string to = MailboxAddress(Utf8(m_txtDestMail->text()));
    if (to.empty()) {
        QMessageBox::warning(this, QStringLiteral("Attention"),
                             QStringLiteral("Veuillez spécifier l'email du destinataire"));
        return;
    }
    m_cmdEnvoyer->setEnabled(false);
    m_lblEtat->setText(QStringLiteral("Connexion au serveur"));

    const MailMessage message{{m_account.fromName, m_account.fromMail},
                              {Utf8(m_txtDestName->text()), Utf8(m_txtDestMail->text())},
                              Utf8(m_txtSujet->text()),
                              Utf8(m_txtContent->toPlainText())};
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::string mail = ComposeMail(message, now, NewMessageId(m_account.fromMail));
    SmtpServer server{m_account.smtpServer, m_account.smtpPort, m_account.smtpSecurity,
                      m_account.smtpUsername, m_account.smtpPassword};
    std::string from = MailboxAddress(m_account.fromMail);

    m_bCancelled = false;
    poSendMail = std::make_unique<SmtpClient>();
    // The thread gets its own copies; the dialog waits for it before it goes, so `this` and the
    // client outlive it. The outcome is queued to the UI thread.
    m_sending = std::thread([this, client = poSendMail.get(), server = std::move(server),
                             from = std::move(from), to, mail = std::move(mail)] {
        const SmtpOutcome outcome = client->send(server, from, to, mail);
        QMetaObject::invokeMethod(
            this, [this, outcome] { SendFinished(outcome); }, Qt::QueuedConnection);
    });
}

void frmSendMail::SendFinished(const SmtpOutcome& outcome) {
    // Join before reset: the worker uses the client by raw pointer until it ends.
    if (m_sending.joinable()) {
        m_sending.join();
    }
    poSendMail.reset();
    // reject() has already closed the dialog, so no message box may appear for it.
    if (m_bCancelled) {
        return;
    }
    if (outcome.sent) {
        poSendMail_SendSuccesful();
    } else {
        poSendMail_SendFailed(QString::fromStdString(outcome.explanation));
    }
}

void frmSendMail::poSendMail_SendSuccesful() {
    m_lblEtat->setText(QStringLiteral("Envoi réussi"));
    m_cmdAnnuler->setEnabled(false);
    m_bSent = true;
    QTimer::singleShot(kSuccessDisplayMilliseconds, this, [this] { done(QDialog::Accepted); });
}

void frmSendMail::poSendMail_SendFailed(const QString& explanation) {
    // The box blocks here, so "&Envoyer" stays disabled until it is dismissed; then another try
    // can start with the entries unchanged.
    QMessageBox::critical(this, QStringLiteral("Erreur"),
                          QStringLiteral("Une erreur est survenue pendant l'envoi du mail :\n\n") +
                              explanation);
    m_lblEtat->clear();
    m_cmdEnvoyer->setEnabled(true);
}

// Blocks the UI thread until send() returns, so the wait lasts as long as the client takes to act
// on the cancel.
void frmSendMail::CancelSending() {
    if (m_sending.joinable()) {
        poSendMail->cancel();
        m_sending.join();
    }
}

} // namespace tamsik
