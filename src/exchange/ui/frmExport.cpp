#include "exchange/ui/frmExport.h"

#include <optional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "exchange/core/OpmlWriter.h"
#include "support/core/UserName.h"
#include "support/core/WholeFile.h"
#include "support/ui/DialogPlacement.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

// The parent owns the label and deletes it, as with the other widgets made here with `new`. The
// object name is separate from the visible text, so widgets can be found by it whatever the
// caption says.
QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The buddy link ties the caption to its box; the label must therefore exist first.
QLineEdit* NewTextBox(const QString& name, QLabel* label, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    label->setBuddy(box);
    return box;
}

// Only sets the dialog up; it is run from cmdExporter_Click. As a child of `owner` it lives as
// long as the export window and serves each click again.
QFileDialog* NewOpmlFileDialog(QWidget* owner) {
    auto* dialog = new QFileDialog(owner, QStringLiteral("Choisir le fichier OPML"));
    dialog->setObjectName(QStringLiteral("dlgExport"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Fichiers OPML (*.opml)"));
    // Replacing an existing file is asked first (QFileDialog::DontConfirmOverwrite stays off).
    dialog->setModal(true);
    return dialog;
}

// Blocks until the user closes the box, so callers can return right after it with the message
// already read.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    // File names and system reasons are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// OpmlHead expects UTF-8; the conversion to the file's own encoding happens later, when the text
// is escaped.
std::string Utf8(const QLineEdit* box) {
    return box->text().toUtf8().toStdString();
}

// For messages only: the path gets the separators the user knows, such as backslashes on Windows.
QString Shown(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(ToQString(path));
}

} // namespace

// Returns once the dialog is closed. The result of exec() is not passed on, because the dialog has
// by then reported any failure itself.
void ShowExportDialog(QWidget& owner, const std::filesystem::path& dataDirectory) {
    frmExport dialog(&owner, dataDirectory);
    dialog.exec();
}

// CustomizeWindowHint switches off the default title bar set, so the title, system menu and close
// button have to be asked for one by one.
frmExport::frmExport(QWidget* owner, std::filesystem::path dataDirectory)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_dataDirectory(std::move(dataDirectory)) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Exporter mes flux RSS"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Paramètres de la liste de flux"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    QLabel* lblTitre = NewLabel(QStringLiteral("Label1"), QStringLiteral("Titre :"), frame);
    m_txtTitre = NewTextBox(QStringLiteral("txtTitre"), lblTitre, frame);
    QLabel* lblNom = NewLabel(QStringLiteral("Label2"), QStringLiteral("Nom :"), frame);
    m_txtNom = NewTextBox(QStringLiteral("txtNom"), lblNom, frame);
    // Only a suggestion: the box stays editable, and Export takes whatever it holds at that
    // moment, even nothing.
    m_txtNom->setText(QString::fromStdString(CurrentUserName()));
    QLabel* lblEmail = NewLabel(QStringLiteral("Label3"), QStringLiteral("E-Mail :"), frame);
    m_txtEmail = NewTextBox(QStringLiteral("txtEmail"), lblEmail, frame);
    QLabel* note = NewLabel(QStringLiteral("Label4"),
                            QStringLiteral("(Les paramètres d'exportation sont optionnels)"), frame);

    auto* fields = new QGridLayout(frame);
    fields->addWidget(lblTitre, 0, 0);
    fields->addWidget(m_txtTitre, 0, 1);
    fields->addWidget(lblNom, 1, 0);
    fields->addWidget(m_txtNom, 1, 1);
    fields->addWidget(lblEmail, 2, 0);
    fields->addWidget(m_txtEmail, 2, 1);
    // Row 3, spanning one row and both columns, so the long note does not widen the caption
    // column.
    fields->addWidget(note, 3, 0, 1, 2);
    fields->setColumnMinimumWidth(1, 240);

    m_chkStructure = new QCheckBox(QStringLiteral("Exporter avec l'arborescence"), this);
    m_chkStructure->setObjectName(QStringLiteral("chkStructure"));

    m_cmdAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    m_cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    // Buttons in a QDialog are auto-default, and one with the focus would take over the Enter key;
    // this keeps Enter from triggering Annuler that way.
    m_cmdAnnuler->setAutoDefault(false);
    m_cmdExporter = new QPushButton(QStringLiteral("Exporter"), this);
    m_cmdExporter->setObjectName(QStringLiteral("cmdExporter"));
    m_cmdExporter->setDefault(true);
    // QDialog answers Escape with reject(), which is what Annuler does.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdExporter, &QPushButton::clicked, this, &frmExport::cmdExporter_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_chkStructure);
    // The stretch takes the spare width, holding the check box at the left and the buttons at the
    // right.
    buttons->addStretch();
    buttons->addWidget(m_cmdAnnuler);
    buttons->addWidget(m_cmdExporter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Without this chain the focus would follow the order of creation, in which Annuler comes
    // before Exporter.
    setTabOrder(m_txtTitre, m_txtNom);
    setTabOrder(m_txtNom, m_txtEmail);
    setTabOrder(m_txtEmail, m_chkStructure);
    setTabOrder(m_chkStructure, m_cmdExporter);
    setTabOrder(m_cmdExporter, m_cmdAnnuler);

    m_dlgExport = NewOpmlFileDialog(this);
}

frmExport::~frmExport() = default;

void frmExport::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

void frmExport::cmdExporter_Click() {
    if (m_dlgExport->exec() != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = m_dlgExport->selectedFiles();
    // An accepted dialog should name a file, but first() on an empty list is not allowed, so the
    // list is checked before the name.
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return;
    }
    if (Export(ToPath(chosen.first()))) {
        accept();
    }
}

// Reads feeds.xml afresh on each call, so a retry sees its current state. The whole text is built
// before `target` is touched: an unreadable subscription file leaves an existing export as it was.
// True only when the file has been written.
bool frmExport::Export(const std::filesystem::path& target) {
    const std::filesystem::path feedsXml = m_dataDirectory / "feeds.xml";
    const OpmlHead head{Utf8(m_txtTitre), Utf8(m_txtNom), Utf8(m_txtEmail)};
    const std::optional<std::string> opml = BuildOpmlFromFile(
        feedsXml, head, m_chkStructure->isChecked() ? OpmlOutlines::WithFolders : OpmlOutlines::Flat);
    if (!opml) {
        ShowMessage(this, QMessageBox::Warning, QStringLiteral("Avertissement"),
                    QStringLiteral("Le fichier des abonnements %1 est illisible ; rien n'a été exporté.")
                        .arg(Shown(feedsXml)));
        return false;
    }
    std::string reason;
    if (!WriteWholeFile(target, *opml, &reason)) {
        // Both values go into one arg() call, which replaces the markers in a single pass; with
        // chained calls, a "%2" within the file name would be taken for a marker. The reason is
        // decoded from the system's local 8-bit encoding.
        ShowMessage(this, QMessageBox::Critical, QStringLiteral("Erreur"),
                    QStringLiteral("Impossible d'enregistrer le fichier OPML %1 :\n\n%2")
                        .arg(Shown(target), QString::fromLocal8Bit(reason.c_str())));
        return false;
    }
    return true;
}

} // namespace tamsik
