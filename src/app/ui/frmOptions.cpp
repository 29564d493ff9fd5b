/*
 * Edits the settings through a tabbed dialog that works on a copy held in its own controls. The
 * constructor builds the pages, fill() loads the settings into them, and connectChanges() then
 * wires the signals, so that loading does not count as a change. Any later change enables the
 * apply button, and apply() corrects the two number fields before it writes everything back. The
 * tabs and buttons have no layout at the top level: placeControls() positions them on each resize,
 * while the pages inside use grids.
 */
#include "app/ui/frmOptions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/ui/OptionsAutostart.h"
#include "app/ui/OptionsNumbers.h"
#include "support/ui/DialogPlacement.h"
#include "support/ui/UpDownButtons.h"

namespace tamsik {
namespace {

constexpr int kUpDownStep = 1;

// The security choices in the order of the list.
constexpr std::array<std::pair<SmtpSecurity, const char*>, 3> kSecurityChoices{{
    {SmtpSecurity::none, "Aucune"},
    {SmtpSecurity::startTls, "STARTTLS"},
    {SmtpSecurity::ssl, "SSL"},
}};

// The settings hold std::string, and Qt converts to and from it as UTF-8 on every platform, so
// accented names and paths survive the round trip with ToUtf8().
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// Created without a parent; the tab widget takes ownership when addPage() adds it.
QWidget* NewPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

QCheckBox* NewCheckBox(const QString& name, const QString& caption, QWidget* page) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(name);
    return box;
}

QLineEdit* NewLine(const QString& name, QWidget* page) {
    auto* box = new QLineEdit(page);
    box->setObjectName(name);
    return box;
}

QLabel* NewLabel(const QString& caption, QWidget* buddy, QWidget* page) {
    auto* label = new QLabel(caption, page);
    label->setBuddy(buddy);
    return label;
}

// A label in front of its field, on the next row of a two-column grid.
void AddRow(QGridLayout* grid, const QString& caption, QWidget* field, QWidget* page) {
    // An empty QGridLayout already reports one row, so rowCount() alone would leave row 0 blank.
    // With the test, the first call uses row 0, and the second finds a count of 1 and uses row 1.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(NewLabel(caption, field, page), row, 0);
    grid->addWidget(field, row, 1);
}

// Tells whether a port is the default of one of the listed security choices. It takes a double
// because that is what WholeNumberOf() yields; ports are small enough to compare exactly.
bool IsWellKnownPort(double port) {
    return std::any_of(kSecurityChoices.begin(), kSecurityChoices.end(),
                       [port](const auto& choice) { return DefaultSmtpPort(choice.first) == port; });
}

} // namespace

// The dialog keeps a reference to `settings`, not a copy, so the object must outlive it.
frmOptions::frmOptions(Settings& settings, QWidget* owner)
    : QDialog(owner)
    , m_settings(settings) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    m_tstrOpt = new QTabWidget(this);
    m_tstrOpt->setObjectName(QStringLiteral("tstrOpt"));
    addPage(makeGeneralPage(), QStringLiteral("general"), QStringLiteral("Général"));
    addPage(makeFluxPage(), QStringLiteral("flux"), QStringLiteral("Flux"));
    addPage(makeMailsPage(), QStringLiteral("mail"), QStringLiteral("Mails"));
    m_tstrOpt->setCurrentIndex(0);

    m_cmdAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    m_cmdAppliquer->setObjectName(QStringLiteral("cmdAppliquer"));
    m_cmdAppliquer->setDefault(true);
    // No layout manages the two buttons, so they get their size here. The size computed below and
    // placeControls() both read these widths and heights.
    m_cmdAppliquer->resize(m_cmdAppliquer->sizeHint());
    m_cmdFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    m_cmdFermer->setObjectName(QStringLiteral("cmdFermer"));
    m_cmdFermer->resize(m_cmdFermer->sizeHint());
    connect(m_cmdAppliquer, &QPushButton::clicked, this, &frmOptions::apply);
    // Escape and the close box reject too: what was not applied is dropped with the dialog.
    connect(m_cmdFermer, &QPushButton::clicked, this, &QDialog::reject);

    // The order matters. Wired before filling, the security list could trigger
    // followSecurityWithPort() and replace the stored port, and each loaded value would enable the
    // apply button. That button then starts disabled, as there is nothing to apply yet.
    fill();
    connectChanges();
    m_cmdAppliquer->setEnabled(false);

    // These margins mirror placeControls(). The width allows 5 on each side of the tabs, or 10
    // before, between and after the buttons; the height allows 5 above the tabs, 5 between them
    // and the buttons, and 5 below. The tab bar is measured too, so that its captions are not cut
    // when the pages are narrower.
    const QSize tabs = m_tstrOpt->sizeHint();
    const int tabsWidth = std::max(tabs.width(), m_tstrOpt->tabBar()->sizeHint().width() + 4);
    resize(std::max(tabsWidth + 10, m_cmdAppliquer->width() + m_cmdFermer->width() + 30),
           tabs.height() + m_cmdFermer->height() + 15);
}

frmOptions::~frmOptions() {
    // The boxes lose the focus as they go; there is nothing left to correct then.
    m_txtRead->removeEventFilter(this);
    m_txtSMTPPort->removeEventFilter(this);
}

QWidget* frmOptions::makeGeneralPage() {
    QWidget* page = NewPage(QStringLiteral("picGeneral"));
    auto* grid = new QGridLayout(page);
    m_chkDemWin = NewCheckBox(QStringLiteral("chkDemWin"), QString::fromUtf8(kStartWithSystemCaption), page);
    grid->addWidget(m_chkDemWin, 0, 0, 1, 2);

    m_cmbMode = new QComboBox(page);
    m_cmbMode->setObjectName(QStringLiteral("cmbMode"));
    // The caption shown is also the value stored: apply() writes the current text to `startMode`
    // and fill() looks it up again. Changing these constants would leave settings already saved
    // without a match.
    m_cmbMode->addItem(FromUtf8(std::string(params::kStartModeShown)));
    m_cmbMode->addItem(FromUtf8(std::string(params::kStartModeHidden)));
    m_lblMode = NewLabel(QStringLiteral("En mode"), m_cmbMode, page);
    m_lblMode->setObjectName(QStringLiteral("lblMode"));
    grid->addWidget(m_lblMode, 1, 0);
    grid->addWidget(m_cmbMode, 1, 1, Qt::AlignLeft);

    m_chkDesktopNotify = NewCheckBox(QStringLiteral("chkDesktopNotify"),
                                     QStringLiteral("Utiliser les notifications du bureau"), page);
    grid->addWidget(m_chkDesktopNotify, 2, 0, 1, 2);

    grid->setColumnStretch(1, 1);
    // The empty row below the controls takes the spare height, which keeps the controls together
    // at the top.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* frmOptions::makeFluxPage() {
    QWidget* page = NewPage(QStringLiteral("picFlux"));
    auto* grid = new QGridLayout(page);
    m_chkAutoUpdate =
        NewCheckBox(QStringLiteral("chkAutoUpdate"),
                    QStringLiteral("Mettre à jour les flux automatiquement au démarrage"), page);
    m_chkNotify = NewCheckBox(QStringLiteral("chkNotify"),
                              QStringLiteral("Notifier de l'arrivée de nouveau messages"), page);
    grid->addWidget(m_chkAutoUpdate, 0, 0, 1, 2);
    grid->addWidget(m_chkNotify, 1, 0, 1, 2);

    m_txtSon = NewLine(QStringLiteral("txtSon"), page);
    m_Image1 = new QToolButton(page);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_Image1->setAutoRaise(true);
    m_Image1->setCursor(Qt::PointingHandCursor);
    auto* sound = new QHBoxLayout;
    sound->addWidget(m_txtSon);
    sound->addWidget(m_Image1);
    grid->addWidget(NewLabel(QStringLiteral("Son :"), m_txtSon, page), 2, 0);
    grid->addLayout(sound, 2, 1);

    m_txtRead = NewLine(QStringLiteral("txtRead"), page);
    // Room for seven digits, plus 12 pixels for the frame and the inner margins.
    m_txtRead->setMaximumWidth(m_txtRead->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    // The range starts at 0 because "never" is not a number here; the box beside it expresses
    // that.
    m_UpDown1 = new UpDownButtons(m_txtRead, 0, kMaximumReadDelaySeconds, kUpDownStep, page);
    m_UpDown1->setObjectName(QStringLiteral("UpDown1"));
    m_chkNoRead = NewCheckBox(QStringLiteral("chkNoRead"), QStringLiteral("Jamais"), page);
    auto* delay = new QHBoxLayout;
    delay->setSpacing(0);
    delay->addWidget(m_txtRead);
    delay->addWidget(m_UpDown1);
    delay->addSpacing(10);
    delay->addWidget(m_chkNoRead);
    delay->addStretch();
    grid->addWidget(
        NewLabel(QStringLiteral("Marquer les messages comme lus après (secondes)"), m_txtRead, page), 3, 0, 1,
        2);
    grid->addLayout(delay, 4, 0, 1, 2);

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* frmOptions::makeMailsPage() {
    QWidget* page = NewPage(QStringLiteral("picMails"));
    auto* grid = new QGridLayout(page);
    // The fields are created in the order of their rows, since Qt's default tab order follows
    // creation.
    m_txtSMTPServer = NewLine(QStringLiteral("txtSMTPServer"), page);
    m_txtSMTPPort = NewLine(QStringLiteral("txtSMTPPort"), page);
    m_cmbSMTPSecurity = new QComboBox(page);
    m_cmbSMTPSecurity->setObjectName(QStringLiteral("cmbSMTPSecurity"));
    // Entries are added in table order, so an index in the list is also an index in
    // kSecurityChoices. fill() and chosenSecurity() rely on this; sorting the list or inserting an
    // entry by hand would break both.
    for (const auto& [security, caption] : kSecurityChoices) {
        m_cmbSMTPSecurity->addItem(QString::fromUtf8(caption));
    }
    m_txtSMTPUsername = NewLine(QStringLiteral("txtSMTPUsername"), page);
    m_txtSMTPPassword = NewLine(QStringLiteral("txtSMTPPassword"), page);
    m_txtSMTPPassword->setEchoMode(QLineEdit::Password);
    m_txtFromName = NewLine(QStringLiteral("txtFromName"), page);
    m_txtFromMail = NewLine(QStringLiteral("txtFromMail"), page);
    AddRow(grid, QStringLiteral("Serveur SMTP :"), m_txtSMTPServer, page);
    AddRow(grid, QStringLiteral("Port :"), m_txtSMTPPort, page);
    AddRow(grid, QStringLiteral("Sécurité :"), m_cmbSMTPSecurity, page);
    AddRow(grid, QStringLiteral("Nom d'utilisateur :"), m_txtSMTPUsername, page);
    AddRow(grid, QStringLiteral("Mot de passe :"), m_txtSMTPPassword, page);
    AddRow(grid, QStringLiteral("Nom de l'expéditeur :"), m_txtFromName, page);
    AddRow(grid, QStringLiteral("Email de l'expéditeur :"), m_txtFromMail, page);
    grid->setColumnStretch(1, 1);
    // The seven rows occupy 0 to 6, so rowCount() is 7 here and names the first empty row, which
    // takes the spare height.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

// The key is stored as tab data, which identifies a page independently of its caption and
// position.
void frmOptions::addPage(QWidget* page, const QString& key, const QString& caption) {
    const int index = m_tstrOpt->addTab(page, caption);
    m_tstrOpt->tabBar()->setTabData(index, key);
}

void frmOptions::fill() {
    m_chkNotify->setChecked(m_settings.notifyNew);
    m_txtSon->setText(FromUtf8(m_settings.soundPath));

    // One number holds both controls: a negative value ticks "Jamais", and its magnitude is the
    // delay in milliseconds.
    m_chkNoRead->setChecked(m_settings.readTime < 0);
    m_txtRead->setText(ReadDelayText(m_settings.readTime, m_locale));

    m_chkAutoUpdate->setChecked(m_settings.autoUpdate);
    m_chkDesktopNotify->setChecked(m_settings.desktopNotify);
    // Any text but the two of the list starts the window shown, which the first entry says.
    m_cmbMode->setCurrentIndex(std::max(0, m_cmbMode->findText(FromUtf8(m_settings.startMode))));

    // This state comes from the autostart entry itself, not from the settings, and is remembered
    // so that apply() can tell whether the user changed it.
    m_bStartWithWindows = IsStartWithWindows();
    m_chkDemWin->setChecked(m_bStartWithWindows);

    m_txtSMTPServer->setText(FromUtf8(m_settings.smtpServer));
    m_txtSMTPPort->setText(QString::number(m_settings.smtpPort));
    // A value that is not in the table leaves the list on its first entry, which Qt selected when
    // it was added.
    for (std::size_t i = 0; i < kSecurityChoices.size(); ++i) {
        if (kSecurityChoices[i].first == m_settings.smtpSecurity) {
            m_cmbSMTPSecurity->setCurrentIndex(static_cast<int>(i));
        }
    }
    m_txtSMTPUsername->setText(FromUtf8(m_settings.smtpUsername));
    m_txtSMTPPassword->setText(FromUtf8(m_settings.smtpPassword));
    m_txtFromMail->setText(FromUtf8(m_settings.fromMail));
    m_txtFromName->setText(FromUtf8(m_settings.fromName));

    // The signals are not connected yet while loading, so the dependent controls have to be
    // brought into line by hand.
    showDependentControls();
}

void frmOptions::connectChanges() {
    // These three boxes also govern whether other controls are usable; the two in the next loop do
    // not, so they just enable the apply button.
    for (QCheckBox* box : {m_chkDemWin, m_chkNotify, m_chkNoRead}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            showDependentControls();
            enableApply();
        });
    }
    for (QCheckBox* box : {m_chkAutoUpdate, m_chkDesktopNotify}) {
        connect(box, &QCheckBox::toggled, this, &frmOptions::enableApply);
    }
    connect(m_cmbMode, &QComboBox::currentIndexChanged, this, &frmOptions::enableApply);
    connect(m_cmbSMTPSecurity, &QComboBox::currentIndexChanged, this, [this] {
        followSecurityWithPort();
        enableApply();
    });
    // textChanged also fires when the program sets the text, unlike textEdited. A chosen sound
    // file or a corrected number therefore enables the apply button as typing does.
    for (QLineEdit* box : {m_txtSon, m_txtRead, m_txtSMTPServer, m_txtSMTPPort, m_txtSMTPUsername,
                           m_txtSMTPPassword, m_txtFromName, m_txtFromMail}) {
        connect(box, &QLineEdit::textChanged, this, &frmOptions::enableApply);
    }
    connect(m_Image1, &QToolButton::clicked, this, &frmOptions::chooseSound);
    m_txtRead->installEventFilter(this);
    m_txtSMTPPort->installEventFilter(this);
}

void frmOptions::enableApply() {
    m_cmdAppliquer->setEnabled(true);
}

// The start mode can be chosen only for starts with the session, although it applies to every
// start; the picture beside the sound stays usable while the sound box is not.
void frmOptions::showDependentControls() {
    m_lblMode->setEnabled(m_chkDemWin->isChecked());
    m_cmbMode->setEnabled(m_chkDemWin->isChecked());
    m_txtSon->setEnabled(m_chkNotify->isChecked());
    m_txtRead->setEnabled(!m_chkNoRead->isChecked());
    m_UpDown1->setEnabled(!m_chkNoRead->isChecked());
}

// The stored delay is passed along with the text for the correction to use. The field is set only
// if the result differs, because setText() moves the cursor to the end and clears the selection
// and undo history.
void frmOptions::correctReadDelay() {
    const QString corrected = CorrectedReadDelay(m_txtRead->text(), m_settings.readTime, m_locale);
    if (corrected != m_txtRead->text()) {
        m_txtRead->setText(corrected);
    }
}

// Works like correctReadDelay(), but hands over the default port of the security chosen in the
// list at that moment, which may not be applied yet.
void frmOptions::correctPort() {
    const QString corrected =
        CorrectedPort(m_txtSMTPPort->text(), DefaultSmtpPort(chosenSecurity()), m_locale);
    if (corrected != m_txtSMTPPort->text()) {
        m_txtSMTPPort->setText(corrected);
    }
}

// A port the user chose stays; one of the usual ports, or none at all, becomes the usual port of
// the new security, as servers rarely listen for SSL where they listen for STARTTLS.
void frmOptions::followSecurityWithPort() {
    // The list already shows the new choice when this runs, and the previous one is not known.
    // Comparing the port with the defaults of all the choices makes it unnecessary to remember it.
    const std::optional<double> port = WholeNumberOf(m_txtSMTPPort->text(), m_locale);
    if (!port || IsWellKnownPort(*port)) {
        m_txtSMTPPort->setText(QString::number(DefaultSmtpPort(chosenSecurity())));
    }
}

void frmOptions::chooseSound() {
    QFileDialog dlgSound(this);
    dlgSound.setObjectName(QStringLiteral("dlgSound"));
    dlgSound.setAcceptMode(QFileDialog::AcceptOpen);
    dlgSound.setFileMode(QFileDialog::ExistingFile);
    const QFileInfo current(m_txtSon->text());
    // An existing folder is enough; the file itself may have gone. The test for empty text comes
    // first because an empty path would stand for the current directory.
    if (!m_txtSon->text().isEmpty() && current.dir().exists()) {
        dlgSound.setDirectory(current.dir());
    }
    if (dlgSound.exec() != QDialog::Accepted || dlgSound.selectedFiles().isEmpty()) {
        return;
    }
    const QString chosen = dlgSound.selectedFiles().constFirst();
    if (!chosen.isEmpty()) {
        // Qt returns paths with forward slashes, so this shows them as the platform writes them.
        // Setting the text enables the apply button; the setting itself does not change before
        // apply().
        m_txtSon->setText(QDir::toNativeSeparators(chosen));
    }
}

void frmOptions::apply() {
    // Enter applies with the focus still in a number field, which then was never left.
    correctReadDelay();
    // Both corrections must come before the button is disabled: a corrected text fires
    // textChanged, which would enable it again. They also make the fields show the values stored
    // below.
    correctPort();
    m_cmdAppliquer->setEnabled(false);

    m_settings.notifyNew = m_chkNotify->isChecked();
    m_settings.soundPath = ToUtf8(m_txtSon->text());

    // The field is in seconds and the setting in milliseconds, with the sign carrying "Jamais": 5
    // gives 5000, or -5000 when the box is ticked, so the delay typed is not lost. The product
    // fits 32 bits for delays up to 2147483 seconds.
    const std::int32_t delay = CorrectedValue(m_txtRead->text(), m_locale) * 1000;
    m_settings.readTime = m_chkNoRead->isChecked() ? -delay : delay;

    m_settings.autoUpdate = m_chkAutoUpdate->isChecked();
    m_settings.desktopNotify = m_chkDesktopNotify->isChecked();
    m_settings.startMode = m_cmbMode->currentIndex() < 0 ? std::string() : ToUtf8(m_cmbMode->currentText());

    if (m_chkDemWin->isChecked() != m_bStartWithWindows) {
        SetStartWithWindows(m_chkDemWin->isChecked());
        // The dialog stays open after applying, so the new state is recorded at once; otherwise a
        // second press would compare with the old one.
        m_bStartWithWindows = m_chkDemWin->isChecked();
    }

    m_settings.smtpServer = ToUtf8(m_txtSMTPServer->text());
    m_settings.smtpPort = CorrectedValue(m_txtSMTPPort->text(), m_locale);
    m_settings.smtpSecurity = chosenSecurity();
    m_settings.smtpUsername = ToUtf8(m_txtSMTPUsername->text());
    m_settings.smtpPassword = ToUtf8(m_txtSMTPPassword->text());
    m_settings.fromMail = ToUtf8(m_txtFromMail->text());
    m_settings.fromName = ToUtf8(m_txtFromName->text());
}

// Maps the list's index back to the table. Qt reports -1 when nothing is selected, which counts as
// no security, and the upper check keeps the access inside the array.
SmtpSecurity frmOptions::chosenSecurity() const {
    const int index = m_cmbSMTPSecurity->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= kSecurityChoices.size()) {
        return SmtpSecurity::none;
    }
    return kSecurityChoices[static_cast<std::size_t>(index)].first;
}

// Corrects a number field when the user leaves it. connectChanges() installs this filter on the
// delay and port fields. The event is passed on to the base class and not swallowed, so the field
// still does its own focus handling.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Another window or a context menu taking the focus does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_txtRead) {
                correctReadDelay();
            } else if (watched == m_txtSMTPPort) {
                correctPort();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmOptions::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

void frmOptions::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

// The tab strip fills the window above the buttons, which keep to the lower right corner until
// the window is too narrow for both, and then to its left edge.
void frmOptions::placeControls() {
    const int innerWidth = width();
    const int innerHeight = height();
    // The margin is 5 around the tabs, and the 15 is made up of 5 above them, 5 down to the
    // buttons and 5 below. The limits at 0 avoid negative sizes in a very small window.
    m_tstrOpt->setGeometry(5, 5, std::max(0, innerWidth - 10),
                           std::max(0, innerHeight - m_cmdFermer->height() - 15));
    const int top = m_tstrOpt->height() + 10;
    // With buttons 80 and 70 wide in a window of 400, "Fermer" goes to max(100, 320) = 320 and
    // "Appliquer" to 320 - 80 - 10 = 230. In a window of 150 they stop at 100 and 10, so they
    // never overlap and the right one may be cut off.
    const int fermerLeft = std::max(20 + m_cmdAppliquer->width(), innerWidth - m_cmdFermer->width() - 10);
    m_cmdFermer->move(fermerLeft, top);
    m_cmdAppliquer->move(std::max(10, fermerLeft - m_cmdAppliquer->width() - 10), top);
}

// Blocks until the dialog closes. The result of exec() is not needed, since apply() has already
// written any accepted changes into `settings`.
void ShowOptionsDialog(QWidget& owner, Settings& settings) {
    frmOptions dialog(settings, &owner);
    dialog.exec();
}

} // namespace tamsik
