#include "exchange/ui/frmImport.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/core/ImportSummary.h"
#include "exchange/core/OpmlReader.h"
#include "exchange/ui/ImportRun.h"
#include "subscriptions/core/AddressRules.h"
#include "subscriptions/core/DownloadStatus.h"
#include "subscriptions/ui/Downloader.h"
#include "support/ui/DialogPlacement.h"
#include "support/ui/FilePaths.h"

namespace tamsik {
namespace {

// The wizard's layout was drawn in twips; 15 of them make a pixel.
constexpr int kFrameMargin = 120 / 15;
// The divisions are whole-number ones, so 500 / 15 gives 33 and 50 / 15 gives 3. A loss is
// subtracted from the size outside it: a window of 480 by 360 leaves a page frame of 465 by 310.
constexpr int kFrameWidthLoss = 225 / 15;
constexpr int kFrameHeightLoss = 750 / 15;
constexpr int kProgressWidthLoss = 500 / 15;
constexpr int kButtonsAboveBottom = 525 / 15;
// The list's losses are taken from the page frame, not from the window: a frame of 465 by 310
// leaves a list of 265 by 230.
constexpr int kTreeHeightLoss = 1200 / 15;
constexpr int kTreeWidthLoss = 3000 / 15;
constexpr int kDescriptionGap = 50 / 15;
// In a frame 310 high the box starts at 284, four pixels below the list, which ends at 50 + 230 =
// 280.
constexpr int kCheckAllAboveBottom = 400 / 15;
// Inside the page frames, below their caption.
constexpr int kInnerLeft = 8;
constexpr int kTitleTop = 20;
constexpr int kTreeTop = 50;

// Must equal the size of m_fraWizard: ShowPage counts up to it and reads each frame with at(),
// which throws past the end.
constexpr int kPageCount = 4;
constexpr int kFilePage = 1;
constexpr int kAddressPage = 2;
constexpr int kFeedsPage = 3;

// Qt keeps the roles below Qt::UserRole for itself, so these values cannot collide with the text
// and check state held in the same column.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kUrlRole = Qt::UserRole + 1;
constexpr int kDescriptionRole = Qt::UserRole + 2;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The length comes from the view, so the text needs no terminating zero; its bytes are read as
// UTF-8, as in the overload above.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    // Paths and addresses are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A QDialog otherwise lets a focused push button take over the Enter key. With this off, Enter
    // stays with the button that MakeButtons makes the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

frmImport::frmImport(SubscriptionTree& tree, std::filesystem::path dataDirectory, QWidget* owner)
    : QDialog(owner)
    , m_dataDirectory(std::move(dataDirectory)) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(true);
    // No close button: the wizard ends by its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    MakeSourcePage();
    MakeFilePage();
    MakeAddressPage();
    MakeFeedsPage();
    MakeImportFrame();
    MakeButtons();

    m_dwlOPML = new Downloader(this);
    m_dwlOPML->setObjectName(QStringLiteral("dwlOPML"));
    m_dwlFeed = new Downloader(this);
    m_dwlFeed->setObjectName(QStringLiteral("dwlFeed"));
    connect(m_dwlOPML, &Downloader::downloadComplete, this, &frmImport::dwlOPML_DownloadComplete);

    m_run = new ImportRun(*m_dwlFeed, tree, m_dataDirectory, this);
    connect(m_run, &ImportRun::feedStarted, this,
            [this](const QString& text) { m_lblTitre->setText(QString::fromUtf8(kDownloading) + text); });
    connect(m_run, &ImportRun::feedDone, this, &frmImport::ShowProgress);
    connect(m_run, &ImportRun::finished, this, &frmImport::ImportFinished);

    ShowPage(0);
    resize(480, 360);
}

frmImport::~frmImport() = default;

// A null node gives an empty string, and so does a node that carries no data under the role,
// because an invalid QVariant converts to one.
QString frmImport::NodeKey(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, kKeyRole).toString();
}

QString frmImport::NodeUrl(const QTreeWidgetItem* node) {
    return node == nullptr ? QString() : node->data(0, kUrlRole).toString();
}

// --- Building -----------------------------------------------------------------------------------

QGroupBox* frmImport::NewPage(int page, const QString& caption) {
    auto* frame = new QGroupBox(caption, this);
    // The pages are one control array: the same name, told apart by their index.
    frame->setObjectName(QStringLiteral("fraWizard"));
    frame->setProperty("index", page);
    // at() throws for a page outside 0 to 3 instead of writing past the array.
    m_fraWizard.at(static_cast<std::size_t>(page)) = frame;
    return frame;
}

void frmImport::MakeSourcePage() {
    QGroupBox* page = NewPage(0, QStringLiteral("Sélectionner une source"));
    auto* column = new QVBoxLayout(page);
    const std::array<QString, 2> captions{QStringLiteral("À partir d'un fichier"),
                                          QStringLiteral("À partir d'un site web")};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Radio buttons with the same parent exclude each other by default in Qt, so these two
        // need no button group.
        auto* option = new QRadioButton(captions.at(i), page);
        option->setObjectName(QStringLiteral("optSource"));
        option->setProperty("index", static_cast<int>(i));
        m_optSource.at(i) = option;
        column->addWidget(option);
    }
    column->addStretch();
    // With one option checked from the start, one of the two is always on, and cmdSuivant_Click
    // has to test only the first.
    m_optSource[0]->setChecked(true);
}

void frmImport::MakeFilePage() {
    QGroupBox* page = NewPage(kFilePage, QStringLiteral("À partir d'un fichier"));
    auto* column = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Chemin :"), page);
    // The path can be typed here or filled in by Image1_Click; cmdSuivant_Click reads only this
    // text, so both ways end the same.
    m_txtOPMLPath = new QLineEdit(page);
    m_txtOPMLPath->setObjectName(QStringLiteral("txtOPMLPath"));
    label->setBuddy(m_txtOPMLPath);
    m_Image1 = new QToolButton(page);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_Image1->setAutoRaise(true);
    m_Image1->setCursor(Qt::PointingHandCursor);
    row->addWidget(label);
    row->addWidget(m_txtOPMLPath, 1);
    row->addWidget(m_Image1);
    column->addLayout(row);
    column->addStretch();

    m_dlgOPMLFile = new QFileDialog(this);
    m_dlgOPMLFile->setObjectName(QStringLiteral("dlgOPMLFile"));
    m_dlgOPMLFile->setAcceptMode(QFileDialog::AcceptOpen);
    // Restricts the choice to a single existing file, which is why Image1_Click takes just the
    // first selected name.
    m_dlgOPMLFile->setFileMode(QFileDialog::ExistingFile);
    m_dlgOPMLFile->setNameFilter(QStringLiteral("Fichier OPML (*.opml)"));
    m_dlgOPMLFile->setModal(true);
    connect(m_Image1, &QToolButton::clicked, this, &frmImport::Image1_Click);
}

void frmImport::MakeAddressPage() {
    QGroupBox* page = NewPage(kAddressPage, QStringLiteral("À partir d'un site web"));
    auto* column = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Adresse :"), page);
    m_txtURL = new QLineEdit(QStringLiteral("http://"), page);
    m_txtURL->setObjectName(QStringLiteral("txtURL"));
    label->setBuddy(m_txtURL);
    row->addWidget(label);
    row->addWidget(m_txtURL, 1);
    column->addLayout(row);
    column->addStretch();
}

void frmImport::MakeFeedsPage() {
    QGroupBox* page = NewPage(kFeedsPage, QStringLiteral("Sélectionner les flux à importer"));
    // This page has no layout of its own: PlaceFeedsPage positions its controls from the frame's
    // size. Only m_picDescription has one, so its label and text box follow that panel.
    m_lblTitreListe = new QLabel(QStringLiteral("Titre :"), page);
    m_txtTitre = new QLineEdit(page);
    m_txtTitre->setObjectName(QStringLiteral("txtTitre"));
    m_txtTitre->setReadOnly(true);
    m_lblTitreListe->setBuddy(m_txtTitre);

    m_tvwListeFlux = new QTreeWidget(page);
    m_tvwListeFlux->setObjectName(QStringLiteral("tvwListeFlux"));
    m_tvwListeFlux->setHeaderHidden(true);
    m_tvwListeFlux->setRootIsDecorated(false);
    m_tvwListeFlux->setColumnCount(1);

    m_picDescription = new QWidget(page);
    auto* column = new QVBoxLayout(m_picDescription);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Description :"), m_picDescription);
    m_txtDescription = new QPlainTextEdit(m_picDescription);
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    m_txtDescription->setReadOnly(true);
    label->setBuddy(m_txtDescription);
    column->addWidget(label);
    column->addWidget(m_txtDescription, 1);

    m_chkCkeckAll = new QCheckBox(QStringLiteral("&Tout cocher"), page);
    m_chkCkeckAll->setObjectName(QStringLiteral("chkCkeckAll"));

    // This signal covers moves by keyboard. The click handler below is needed as well, because
    // clicking the row that is already current does not change the current item.
    connect(m_tvwListeFlux, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { ShowOutlineDetails(node); });
    connect(m_tvwListeFlux, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        m_tvwListeFlux->setCurrentItem(node);
        ShowOutlineDetails(node);
    });
    // A tick changes by a click in its box or by the space bar; either way the count follows.
    connect(m_tvwListeFlux, &QTreeWidget::itemChanged, this, [this] { CountTicks(); });
    // clicked, unlike toggled, is not sent by setChecked(), so ListOPMLFeeds can reset the box
    // without running the handler.
    connect(m_chkCkeckAll, &QCheckBox::clicked, this, &frmImport::chkCkeckAll_Click);
}

void frmImport::MakeImportFrame() {
    m_fraImportation = new QGroupBox(QStringLiteral("Importation en cours"), this);
    m_fraImportation->setObjectName(QStringLiteral("fraImportation"));
    // It lies over the list of feeds, which must not show through its texts.
    m_fraImportation->setAutoFillBackground(true);
    m_lblTitre = new QLabel(QString::fromUtf8(kDownloading), m_fraImportation);
    m_lblTitre->setObjectName(QStringLiteral("lblTitre"));
    // Feed names are shown as they are, never as markup.
    m_lblTitre->setTextFormat(Qt::PlainText);
    m_vbalProgressBar1 = new QProgressBar(m_fraImportation);
    m_vbalProgressBar1->setObjectName(QStringLiteral("vbalProgressBar1"));
    m_vbalProgressBar1->setRange(0, 100);
    m_vbalProgressBar1->setValue(0);
    m_fraImportation->hide();
}

void frmImport::MakeButtons() {
    m_cmdAnnuler = NewButton(QStringLiteral("cmdAnnuler"), QStringLiteral("&Annuler"), this);
    m_cmdPrecedent = NewButton(QStringLiteral("cmdPrecedent"), QStringLiteral("&Précédent"), this);
    m_cmdSuivant = NewButton(QStringLiteral("cmdSuivant"), QStringLiteral("&Suivant"), this);
    m_cmdTerminer = NewButton(QStringLiteral("cmdTerminer"), QStringLiteral("Terminer"), this);
    m_cmdCanceller = NewButton(QStringLiteral("cmdCanceller"), QStringLiteral("Annuler"), this);
    m_cmdSuivant->setDefault(true);
    // There is nothing before page 0, so Précédent starts disabled. Terminer and Canceller start
    // hidden because they occupy the same place as Suivant.
    m_cmdPrecedent->setEnabled(false);
    m_cmdTerminer->hide();
    m_cmdCanceller->hide();
    // One width for all, which the places of "&Suivant" and "&Précédent" count on.
    int width = 0;
    int height = 0;
    for (QPushButton* button : {m_cmdAnnuler, m_cmdPrecedent, m_cmdSuivant, m_cmdTerminer, m_cmdCanceller}) {
        width = std::max(width, button->sizeHint().width());
        height = std::max(height, button->sizeHint().height());
    }
    // The sizes are fixed here because PlaceControls only moves most of these buttons and derives
    // their places from their widths.
    for (QPushButton* button : {m_cmdAnnuler, m_cmdPrecedent, m_cmdSuivant, m_cmdTerminer, m_cmdCanceller}) {
        button->resize(width, height);
    }
    // Calls done() directly, without the running check in reject(): cmdTerminer_Click hides this
    // button before an import starts.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_cmdPrecedent, &QPushButton::clicked, this, &frmImport::cmdPrecedent_Click);
    connect(m_cmdSuivant, &QPushButton::clicked, this, &frmImport::cmdSuivant_Click);
    connect(m_cmdTerminer, &QPushButton::clicked, this, &frmImport::cmdTerminer_Click);
    connect(m_cmdCanceller, &QPushButton::clicked, this, &frmImport::cmdCanceller_Click);
}

// --- Window -------------------------------------------------------------------------------------

void frmImport::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

void frmImport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void frmImport::closeEvent(QCloseEvent* event) {
    // QDialog's own handler would close the dialog through reject(). Ignoring the event keeps it
    // open; the buttons end it through done() or accept() instead.
    event->ignore();
}

void frmImport::reject() {
    // While the run is active this does nothing, so Escape cannot close the dialog under it.
    // Leaving then goes through cmdCanceller_Click, which cancels the run first.
    if (!m_run->isRunning()) {
        done(QDialog::Rejected);
    }
}

// Recomputes every position from the current window size, so it can be called at any time after
// construction. Sizes are clamped at 0 because a very small window would make the subtractions
// negative.
void frmImport::PlaceControls() {
    const int innerWidth = width();
    const int innerHeight = height();
    const QRect frame(kFrameMargin, kFrameMargin, std::max(0, innerWidth - kFrameWidthLoss),
                      std::max(0, innerHeight - kFrameHeightLoss));
    for (QGroupBox* page : m_fraWizard) {
        page->setGeometry(frame);
    }
    m_fraImportation->setGeometry(frame);
    const int progressWidth = std::max(0, frame.width() - kProgressWidthLoss);
    // Half of the loss goes to the left: of 33 pixels, 16 lie before the bar and 17 after it.
    const int progressLeft = kProgressWidthLoss / 2;
    m_lblTitre->setGeometry(progressLeft, kTitleTop + 8, progressWidth, m_lblTitre->sizeHint().height());
    m_vbalProgressBar1->setGeometry(progressLeft, m_lblTitre->geometry().bottom() + 8, progressWidth,
                                    m_vbalProgressBar1->sizeHint().height());
    PlaceFeedsPage();

    // In a window 360 high the row starts at 325, seven pixels below the page frame, which ends at
    // 8 + 310 = 318.
    const int top = innerHeight - kButtonsAboveBottom;
    const int buttonWidth = m_cmdSuivant->width();
    // The row is aligned to the right edge with gaps of 10 pixels, and the lower bounds stop the
    // buttons from overlapping. With buttons 80 wide, a window of 480 puts them at 210, 300 and
    // 390; a window of 200 puts them at 10, 100 and 190 and lets the last one run past the edge.
    const int nextLeft = std::max(2 * buttonWidth + 30, innerWidth - buttonWidth - 10);
    m_cmdSuivant->move(nextLeft, top);
    m_cmdTerminer->move(nextLeft, top);
    m_cmdCanceller->setGeometry(nextLeft, top, m_cmdTerminer->width(), m_cmdCanceller->height());
    const int backLeft =
        std::max(m_cmdPrecedent->width() + 20, innerWidth - 2 * m_cmdPrecedent->width() - 20);
    m_cmdPrecedent->move(backLeft, top);
    m_cmdAnnuler->move(std::max(10, backLeft - m_cmdAnnuler->width() - 10), top);
}

// The title on top; below it the list on the left and its description on the right, as high as
// the list; "&Tout cocher" under the list.
void frmImport::PlaceFeedsPage() {
    // Reads the size of the frame, so PlaceControls must have set the frame's geometry before it
    // calls this.
    const QGroupBox* page = m_fraWizard[kFeedsPage];
    const int pageWidth = page->width();
    const int pageHeight = page->height();
    const int labelWidth = m_lblTitreListe->sizeHint().width();
    const int boxHeight = m_txtTitre->sizeHint().height();
    m_lblTitreListe->setGeometry(kInnerLeft, kTitleTop, labelWidth, boxHeight);
    const int titleLeft = kInnerLeft + labelWidth + 4;
    m_txtTitre->setGeometry(titleLeft, kTitleTop, std::max(0, pageWidth - titleLeft - kInnerLeft), boxHeight);

    const int treeWidth = std::max(0, pageWidth - kTreeWidthLoss);
    const int treeHeight = std::max(0, pageHeight - kTreeHeightLoss);
    m_tvwListeFlux->setGeometry(kInnerLeft, kTreeTop, treeWidth, treeHeight);
    // The description takes what the list leaves: in a frame 465 wide it starts at 8 + 265 + 3 =
    // 276 and is 465 - 276 - 8 = 181 wide.
    const int descriptionLeft = kInnerLeft + treeWidth + kDescriptionGap;
    m_picDescription->setGeometry(descriptionLeft, kTreeTop,
                                  std::max(0, pageWidth - descriptionLeft - kInnerLeft), treeHeight);
    m_chkCkeckAll->setGeometry(kInnerLeft, pageHeight - kCheckAllAboveBottom,
                               m_chkCkeckAll->sizeHint().width(), m_chkCkeckAll->sizeHint().height());
}

// --- Pages --------------------------------------------------------------------------------------

void frmImport::ShowPage(int page) {
    // The only place where m_iPage changes, which keeps the number and the visible frame in step.
    // The navigation buttons are left to the callers.
    m_iPage = page;
    for (int i = 0; i < kPageCount; ++i) {
        m_fraWizard.at(static_cast<std::size_t>(i))->setVisible(i == page);
    }
}

void frmImport::cmdSuivant_Click() {
    // Each page has its own way forward. The feeds page falls to the default branch, since Suivant
    // is hidden there and Terminer takes its place.
    switch (m_iPage) {
    case 0:
        m_cmdPrecedent->setEnabled(true);
        m_iPreviousPage = 0;
        ShowPage(m_optSource[0]->isChecked() ? kFilePage : kAddressPage);
        break;
    case kFilePage: {
        const QString path = m_txtOPMLPath->text();
        // An empty result means that no list could be read. The wizard then stays on this page
        // with the path still in the box, ready to be corrected.
        if (const std::optional<OpmlList> list = ReadOpmlFile(ToPath(path))) {
            ShowFeedsPage(*list);
        } else {
            WarnIncorrect(path);
        }
        break;
    }
    case kAddressPage:
        // The wizard stays on this page until the download ends.
        m_dwlOPML->download(m_txtURL->text(), 0, ToQString(m_dataDirectory / "tmp.opml"), QString(),
                            QString());
        break;
    default:
        break;
    }
}

void frmImport::dwlOPML_DownloadComplete(DownloadStatus status) {
    switch (status) {
    case DownloadStatus::Complete: {
        const std::filesystem::path downloaded = m_dataDirectory / "tmp.opml";
        if (const std::optional<OpmlList> list = ReadOpmlFile(downloaded)) {
            ShowFeedsPage(*list);
        } else {
            WarnIncorrect(QDir::toNativeSeparators(ToQString(downloaded)));
        }
        return;
    }
    case DownloadStatus::NotFound:
        ShowMessage(this, QMessageBox::Warning, Text(address_rules::kNotFoundTitle),
                    Text(address_rules::kFileNotFoundOnServer));
        return;
    case DownloadStatus::TimedOut:
    case DownloadStatus::TooLarge:
    case DownloadStatus::TooManyRedirects:
    case DownloadStatus::RedirectRefused:
    case DownloadStatus::ConnectionFailed:
    case DownloadStatus::UnsupportedAddress:
    case DownloadStatus::NetworkError:
    case DownloadStatus::HeaderTooLarge:
    case DownloadStatus::CertificateNotTrusted:
        // The failures the downloader finds itself say what went wrong, and where.
        if (const std::optional<OpeningMessage> message =
                DownloadFailureMessage(status, m_dwlOPML->answer().failure)) {
            ShowMessage(this, QMessageBox::Warning, Text(message->title), Text(message->text));
            return;
        }
        break;
    case DownloadStatus::HostNotFound:
    case DownloadStatus::CredentialsNeeded:
    case DownloadStatus::NotModified:
    case DownloadStatus::TargetNotWritable:
        break;
    }
    // The statuses above, and the HTTP failures without a name, show their number.
    ShowMessage(this, QMessageBox::NoIcon, Text(address_rules::kApplicationTitle),
                QString::number(DownloadStatusNumber(status)));
}

void frmImport::WarnIncorrect(const QString& path) {
    ShowMessage(this, QMessageBox::Warning, Text(address_rules::kWarningTitle),
                QStringLiteral("Le fichier ") + path + QStringLiteral(" est incorrect"));
}

void frmImport::ShowFeedsPage(const OpmlList& list) {
    ListOPMLFeeds(list);
    // Must come before ShowPage, which overwrites m_iPage. In the other order the feeds page would
    // name itself as the previous one, and Précédent would lead nowhere.
    m_iPreviousPage = m_iPage;
    ShowPage(kFeedsPage);
    m_cmdSuivant->hide();
    m_cmdTerminer->show();
}

void frmImport::cmdPrecedent_Click() {
    // A list still downloading would take the wizard back to the feeds once the user left.
    if (m_iPage == kAddressPage) {
        m_dwlOPML->cancel();
    }
    // Coming from a file list, m_iPage is 3 and m_iPreviousPage is 1: this shows page 1, sets the
    // previous page to 0 and brings Suivant back. A second press shows page 0 and disables
    // Précédent. The feed list itself is kept until another one is read.
    ShowPage(m_iPreviousPage);
    if (m_iPage == 0) {
        m_cmdPrecedent->setEnabled(false);
    } else {
        m_iPreviousPage = 0;
        m_cmdTerminer->hide();
        m_cmdSuivant->show();
    }
}

void frmImport::Image1_Click() {
    if (m_dlgOPMLFile->exec() == QDialog::Accepted && !m_dlgOPMLFile->selectedFiles().isEmpty()) {
        m_txtOPMLPath->setText(QDir::toNativeSeparators(m_dlgOPMLFile->selectedFiles().first()));
    }
}

// --- The list of feeds --------------------------------------------------------------------------

void frmImport::ListOPMLFeeds(const OpmlList& list) {
    const QSignalBlocker blocker(m_tvwListeFlux);
    m_tvwListeFlux->clear();
    m_txtTitre->setText(Text(list.title));
    m_txtTitre->setCursorPosition(0);
    m_txtDescription->clear();
    m_listedFeeds = list.feeds;
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(list.feeds.size()));
    for (const OpmlFeed& feed : list.feeds) {
        auto* node = new QTreeWidgetItem(QStringList{Text(feed.text)});
        node->setData(0, kKeyRole, Text(feed.key));
        node->setData(0, kUrlRole, Text(feed.xmlUrl));
        if (feed.description) {
            node->setData(0, kDescriptionRole, Text(*feed.description));
        }
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        nodes.append(node);
    }
    // Added at once, so that a long list is laid out once.
    m_tvwListeFlux->addTopLevelItems(nodes);
    m_iCheckedCount = 0;
    // A list read again starts with nothing ticked, and so does the box that ticks them all.
    m_chkCkeckAll->setChecked(false);
}

void frmImport::ShowOutlineDetails(const QTreeWidgetItem* node) {
    // The current-item signal passes null when no row is current; the text box then keeps what it
    // shows.
    if (node == nullptr) {
        return;
    }
    const QVariant description = node->data(0, kDescriptionRole);
    m_txtDescription->setPlainText(description.isValid() ? description.toString() : QStringLiteral("/"));
}

void frmImport::CountTicks() {
    // Counts afresh instead of adding or subtracting one, because itemChanged reports any change
    // of an item's data and does not say whether a tick was set or removed.
    int ticked = 0;
    for (int i = 0; i < m_tvwListeFlux->topLevelItemCount(); ++i) {
        ticked += m_tvwListeFlux->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    }
    m_iCheckedCount = ticked;
}

void frmImport::chkCkeckAll_Click(bool checked) {
    {
        // Without the blocker each changed box would run CountTicks over the whole list: ticking
        // 200 feeds would mean 200 passes of 200 rows. The count is set directly once the loop is
        // done.
        const QSignalBlocker blocker(m_tvwListeFlux);
        for (int i = 0; i < m_tvwListeFlux->topLevelItemCount(); ++i) {
            m_tvwListeFlux->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The blocked tree did not repaint its boxes.
    m_tvwListeFlux->viewport()->update();
    m_iCheckedCount = checked ? m_tvwListeFlux->topLevelItemCount() : 0;
}

// --- The import ---------------------------------------------------------------------------------

void frmImport::cmdTerminer_Click() {
    // The list's nodes are its feeds, in their order.
    std::vector<OpmlFeed> feeds;
    for (int i = 0; i < m_tvwListeFlux->topLevelItemCount(); ++i) {
        if (m_tvwListeFlux->topLevelItem(i)->checkState(0) == Qt::Checked) {
            feeds.push_back(m_listedFeeds.at(static_cast<std::size_t>(i)));
        }
    }
    if (feeds.empty()) {
        accept();
        return;
    }
    m_fraImportation->show();
    m_fraImportation->raise();
    // The list stays as it was ticked while its feeds are imported.
    m_fraWizard[kFeedsPage]->setEnabled(false);
    m_cmdPrecedent->hide();
    m_cmdAnnuler->hide();
    m_cmdTerminer->hide();
    m_cmdCanceller->show();
    m_cmdCanceller->setFocus();
    m_run->start(std::move(feeds));
}

void frmImport::ShowProgress(int done) {
    // The count cannot change during the run, since the feeds page is disabled; the test avoids a
    // division by zero. The factor 100.0 makes the arithmetic floating-point: 3 feeds of 8 give
    // 37.5, which is rounded to 38.
    if (m_iCheckedCount > 0) {
        m_vbalProgressBar1->setValue(qRound(100.0 * done / m_iCheckedCount));
    }
}

void frmImport::ImportFinished() {
    // After the tree's own warning, which ended the import, the count would only repeat it.
    if (!m_run->refused()) {
        ShowMessage(this, QMessageBox::Information, QStringLiteral("Information"),
                    Text(ImportSummaryText(m_run->tally())));
    }
    accept();
}

void frmImport::cmdCanceller_Click() {
    // The feeds already subscribed stay.
    m_run->cancel();
    done(QDialog::Rejected);
}

void ShowImportWizard(QWidget& owner, SubscriptionTree& tree, const std::filesystem::path& dataDirectory) {
    // The wizard is a local object and exec() returns only when it has closed, so each opening
    // starts at page 0 with an empty list.
    frmImport wizard(tree, dataDirectory, &owner);
    wizard.exec();
}

} // namespace tamsik
