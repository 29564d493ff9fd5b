/*
 * Builds and runs the modal dialog that edits the synchronisation account. The constructor creates
 * the controls and fills them from its copy of the account. Testing and confirming both start with
 * usableAddress, which reports a bad address and asks before a password would travel unencrypted.
 * Confirming and deleting store their result in m_account before accepting, and done drops a
 * running test however the dialog closes. EditSyncAccount then hands the result to the caller only
 * if it was accepted and differs from what was there.
 */
#include "sync/ui/frmCompteSynchro.h"

#include <algorithm>
#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "support/ui/DialogPlacement.h"
#include "sync/ui/GoogleReaderClient.h"

namespace tamsik {
namespace {

const QString kTitle = QStringLiteral("Compte de synchronisation");

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

QLineEdit* NewLine(const QString& name, QWidget* dialog) {
    auto* box = new QLineEdit(dialog);
    box->setObjectName(name);
    return box;
}

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* dialog) {
    auto* button = new QPushButton(caption, dialog);
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // whichever has the focus. Here Enter is left to "OK", which the constructor makes the
    // default.
    button->setAutoDefault(false);
    return button;
}

void AddRow(QGridLayout* grid, const QString& caption, QWidget* field, QWidget* dialog) {
    auto* label = new QLabel(caption, dialog);
    label->setBuddy(field);
    // An empty QGridLayout already reports one row, so the first caption needs its own case to
    // land in row 0. After that rowCount() is the next free row.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

void Tell(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::Ok, owner);
    // Keeps Qt from guessing that a text holding angle brackets is HTML.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Oui or Non, Non by default, as the program's other questions that cannot be undone.
bool Confirmed(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox question(icon, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::No);
    // Any way out other than "Yes" counts as a refusal, Escape included.
    return question.exec() == QMessageBox::Yes;
}

} // namespace

frmCompteSynchro::frmCompteSynchro(std::optional<SyncAccount> account, QWidget* owner)
    : QDialog(owner)
    , m_account(std::move(account)) {
    setObjectName(QStringLiteral("frmCompteSynchro"));
    setWindowTitle(kTitle);
    setModal(true);

    m_txtServeur = NewLine(QStringLiteral("txtServeur"), this);
    m_txtServeur->setPlaceholderText(QStringLiteral("https://rss.example.org/api/greader.php"));
    // Wide enough to show the sample address whole, with a little to spare.
    m_txtServeur->setMinimumWidth(
        m_txtServeur->fontMetrics().horizontalAdvance(m_txtServeur->placeholderText()) + 20);
    m_txtUtilisateur = NewLine(QStringLiteral("txtUtilisateur"), this);
    m_txtMotDePasse = NewLine(QStringLiteral("txtMotDePasse"), this);
    m_txtMotDePasse->setEchoMode(QLineEdit::Password);
    m_updIntervalle = new QSpinBox(this);
    m_updIntervalle->setObjectName(QStringLiteral("updIntervalle"));
    // The range must come before any value: a spin box clamps what it is given to its current
    // range, which is 0 to 99 at first.
    m_updIntervalle->setRange(SyncAccount::kMinimumIntervalMinutes, SyncAccount::kMaximumIntervalMinutes);
    m_updIntervalle->setValue(SyncAccount::kDefaultIntervalMinutes);

    m_cmdTester = NewButton(QStringLiteral("cmdTester"), QStringLiteral("Tester"), this);
    m_lblResultat = new QLabel(this);
    m_lblResultat->setObjectName(QStringLiteral("lblResultat"));
    m_lblResultat->setWordWrap(true);
    m_lblResultat->setTextFormat(Qt::PlainText);
    m_lblResultat->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_cmdSupprimer = NewButton(QStringLiteral("cmdSupprimer"), QStringLiteral("Supprimer le compte"), this);
    m_cmdOK = NewButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    m_cmdOK->setDefault(true);
    m_cmdAnnuler = NewButton(QStringLiteral("cmdAnnuler"), QStringLiteral("Annuler"), this);

    auto* grid = new QGridLayout;
    AddRow(grid, QStringLiteral("Adresse du serveur :"), m_txtServeur, this);
    AddRow(grid, QStringLiteral("Nom d'utilisateur :"), m_txtUtilisateur, this);
    AddRow(grid, QStringLiteral("Mot de passe :"), m_txtMotDePasse, this);
    // The three fields took rows 0 to 2, so the button gets row 3, the result row 4 and the
    // interval row 5.
    grid->addWidget(m_cmdTester, grid->rowCount(), 1, Qt::AlignLeft);
    // Below the button, the width of the boxes: a failure's sentence can take several lines.
    grid->addWidget(m_lblResultat, grid->rowCount(), 0, 1, 2);
    AddRow(grid, QStringLiteral("Synchroniser toutes les (minutes) :"), m_updIntervalle, this);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdSupprimer);
    buttons->addStretch();
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdAnnuler);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addStretch();
    column->addLayout(buttons);

    connect(m_cmdTester, &QPushButton::clicked, this, &frmCompteSynchro::test);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmCompteSynchro::confirm);
    // Escape and the close box cancel too: nothing the boxes hold is kept.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdSupprimer, &QPushButton::clicked, this, &frmCompteSynchro::remove);

    // Only now do all the controls that fill writes to exist.
    if (m_account) {
        fill(*m_account);
    }
    m_cmdSupprimer->setVisible(m_account.has_value());
    // Comes after the delete button is shown or hidden, so that the size hint takes that into
    // account.
    resize(sizeHint());
}

// Defined here because destroying the unique_ptr needs the full GoogleReaderClient type, which the
// header only declares.
frmCompteSynchro::~frmCompteSynchro() = default;

void frmCompteSynchro::fill(const SyncAccount& account) {
    m_txtServeur->setText(FromUtf8(account.apiRoot));
    // Shows the start of a long address; setText leaves the cursor, and so the visible part, at
    // the end.
    m_txtServeur->setCursorPosition(0);
    m_txtUtilisateur->setText(FromUtf8(account.login));
    m_txtMotDePasse->setText(FromUtf8(account.password));
    m_updIntervalle->setValue(account.intervalMinutes);
}

// Does its own talking to the user and puts the focus back on the server box, so callers just
// return when it gives nothing.
std::optional<ApiRoot> frmCompteSynchro::usableAddress() {
    const std::optional<ApiRoot> root = ParseApiRoot(ToUtf8(m_txtServeur->text()));
    if (!root) {
        Tell(this,
             QStringLiteral("L'adresse du serveur n'est pas valide : indiquez une adresse http ou https "
                            "avec le nom du serveur, par exemple https://rss.example.org/api/greader.php."));
        m_txtServeur->setFocus();
        return std::nullopt;
    }
    // Only the last agreed address is remembered. After a yes for A during a test, "OK" with A
    // does not ask again; changing to B asks, and going back to A after agreeing to B asks once
    // more.
    if (root->sendsCredentialsInTheClear() && root->address != m_clearTextAgreed) {
        if (!Confirmed(
                this, QMessageBox::Warning, kTitle,
                QStringLiteral("Cette adresse n'est pas chiffrée (http) : le mot de passe circulera en "
                               "clair sur le réseau. Continuer ?"))) {
            m_txtServeur->setFocus();
            return std::nullopt;
        }
        m_clearTextAgreed = root->address;
    }
    return root;
}

void frmCompteSynchro::test() {
    const std::optional<ApiRoot> root = usableAddress();
    if (!root) {
        return;
    }
    // A test that was still running is dropped with its client: only the last one speaks.
    m_client = std::make_unique<GoogleReaderClient>(GoogleReaderAccount{
        QUrl(FromUtf8(root->address)), m_txtUtilisateur->text(), m_txtMotDePasse->text()});
    // Stays disabled until the reply comes or done runs, so a click cannot start a second test
    // over the first.
    m_cmdTester->setEnabled(false);
    showResult(QStringLiteral("Connexion en cours…"));
    // Capturing this relies on the client dropping its due replies when destroyed. As a member it
    // goes before the controls, which the QWidget base deletes.
    m_client->testConnection([this](const SyncOutcome<SyncDone>& outcome) {
        showResult(FromUtf8(ConnectionTestMessage(outcome)));
        m_cmdTester->setEnabled(true);
    });
}

// The dialog grows with the sentence, which can take several lines, rather than cutting it.
void frmCompteSynchro::showResult(const QString& text) {
    m_lblResultat->setText(text);
    // Makes the layout take in the new text now; otherwise the height asked for below could still
    // be that of the old sentence.
    layout()->activate();
    // Keeps the width and never shrinks: at a height of 300, a text needing 340 grows the dialog
    // to 340, and one needing 260 leaves it at 300.
    resize(width(), std::max(height(), heightForWidth(width())));
}

// Each failed check returns before m_account is touched, leaving the dialog open with what was
// typed.
void frmCompteSynchro::confirm() {
    const std::optional<ApiRoot> root = usableAddress();
    if (!root) {
        return;
    }
    if (m_txtUtilisateur->text().trimmed().isEmpty()) {
        Tell(this, QStringLiteral("Indiquez le nom d'utilisateur du compte."));
        m_txtUtilisateur->setFocus();
        return;
    }
    // A value typed but not yet taken by the box counts, as it shows.
    m_updIntervalle->interpretText();
    // Stores the address as ParseApiRoot gave it, not as typed. The name loses its outer spaces,
    // but the password keeps them, since they may be part of it.
    m_account = SyncAccount{root->address, ToUtf8(m_txtUtilisateur->text().trimmed()),
                            ToUtf8(m_txtMotDePasse->text()), m_updIntervalle->value()};
    accept();
}

void frmCompteSynchro::remove() {
    if (!Confirmed(this, QMessageBox::Question, QStringLiteral("Supprimer le compte"),
                   QStringLiteral("Êtes-vous sûr de vouloir supprimer le compte de synchronisation ?"))) {
        return;
    }
    // An accepted dialog with an empty account is how a deletion is told apart from a cancel,
    // which is not accepted.
    m_account.reset();
    accept();
}

// QDialog's accept and reject both end here, so "OK", "Annuler", Escape, the close box and a
// deletion all pass through this one place.
void frmCompteSynchro::done(int result) {
    // Its reply would land in a dialog that is gone.
    m_client.reset();
    // The dropped test will no longer re-enable the button, so it is done here in case the dialog
    // is shown again.
    m_cmdTester->setEnabled(true);
    QDialog::done(result);
}

void frmCompteSynchro::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

bool EditSyncAccount(QWidget& owner, std::optional<SyncAccount>& account) {
    frmCompteSynchro dialog(account, &owner);
    // "OK" with nothing changed counts as no change. A confirmed deletion compares an empty
    // account with a present one, so it passes and empties the caller's.
    if (dialog.exec() != QDialog::Accepted || dialog.account() == account) {
        return false;
    }
    account = dialog.account();
    return true;
}

} // namespace tamsik
