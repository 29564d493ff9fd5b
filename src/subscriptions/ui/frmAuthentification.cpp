/*
 * Modal dialog that asks for a user name and password and hands them back as Credentials. ask
 * shows it and waits, showEvent empties the fields at each showing, and ask reads the text only
 * after OK, so one instance can be asked again and again.
 */
#include "subscriptions/ui/frmAuthentification.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "support/ui/DialogPlacement.h"

namespace tamsik {

// CustomizeWindowHint turns off the default title bar hints, leaving those named here: title,
// system menu and close button.
frmAuthentification::frmAuthentification(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAuthentification"));
    setWindowTitle(QStringLiteral("Authentification"));
    setModal(true);

    m_lblMessage = new QLabel(QStringLiteral("Le flux auquel vous souhaitez accéder nécessité de vous "
                                             "authentifier, veuillez compléter votre nom d'utilisateur "
                                             "et mot de passe."),
                              this);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->setWordWrap(true);
    // The wrapped text needs a set width, from which its height and then the dialog's fixed size
    // follow.
    m_lblMessage->setFixedWidth(320);

    auto* lblUsername = new QLabel(QStringLiteral("Nom d'utilisateur :"), this);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    m_txtUsername = new QLineEdit(this);
    m_txtUsername->setObjectName(QStringLiteral("txtUsername"));
    lblUsername->setBuddy(m_txtUsername);

    auto* lblPassword = new QLabel(QStringLiteral("Mot de pase :"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(m_txtPassword);

    m_cmdAnnuler = new QPushButton(QStringLiteral("A&nnuler"), this);
    m_cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    // A button in a dialog is auto-default and would take Enter while focused; with that off,
    // Enter still goes to cmdOK.
    m_cmdAnnuler->setAutoDefault(false);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // QDialog answers Escape with reject(), which is what Annuler does.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* fields = new QGridLayout;
    fields->addWidget(lblUsername, 0, 0);
    fields->addWidget(m_txtUsername, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(m_txtPassword, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAnnuler);
    buttons->addWidget(m_cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMessage);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Set by hand because Annuler was created before OK and would otherwise come first with Tab.
    setTabOrder(m_txtUsername, m_txtPassword);
    setTabOrder(m_txtPassword, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdAnnuler);
}

frmAuthentification::~frmAuthentification() = default;

// Blocks in the dialog's own event loop until it closes. Nothing returned means cancelled or
// closed; OK with empty fields still returns Credentials, holding empty strings.
std::optional<Credentials> frmAuthentification::ask() {
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return credentials();
}

Credentials frmAuthentification::credentials() const {
    return {m_txtUsername->text(), m_txtPassword->text()};
}

void frmAuthentification::showEvent(QShowEvent* event) {
    // A refused login opens the dialog again; the credentials just refused are not offered back.
    m_txtUsername->clear();
    m_txtPassword->clear();
    // The focus would otherwise stay on the widget used last, such as cmdOK.
    m_txtUsername->setFocus();
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

} // namespace tamsik
