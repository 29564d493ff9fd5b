#include "subscriptions/ui/frmProprietes.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include "support/ui/DialogPlacement.h"

namespace tamsik {
namespace {

// The up-down buttons' range and step, for the interval in minutes and the cache in days alike.
constexpr int kUpDownMinimum = 0;
// Limits the up-down buttons; apply() reads the boxes' text and does not compare it with this
// range.
constexpr int kUpDownMaximum = 60;
constexpr int kUpDownStep = 1;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// Appends a caption and its field below the rows already there. The first call uses row 0; the
// grid then counts one row, so the second call uses row 1, and so on.
QLabel* AddRow(QGridLayout* grid, const QString& caption, QWidget* field, QWidget* page) {
    auto* label = new QLabel(caption, page);
    label->setBuddy(field);
    // An empty grid still counts one row.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(field, row, 1);
    return label;
}

QLineEdit* ReadOnlyLine(const QString& name, QWidget* page) {
    auto* box = new QLineEdit(page);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

QPlainTextEdit* ReadOnlyText(const QString& name, QWidget* page) {
    auto* box = new QPlainTextEdit(page);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Shows the start of a long title or address rather than its end.
void ShowFromStart(QLineEdit* box, const std::string& text) {
    box->setText(FromUtf8(text));
    box->setCursorPosition(0);
}

// A number box narrow enough to read as one, with its up-down buttons right beside it.
QHBoxLayout* NumberWithUpDown(QLineEdit* box, UpDownButtons* upDown) {
    // Room for six digits in the box's own font plus 12 pixels, so the limit follows the font
    // size.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(box);
    row->addWidget(upDown);
    // The stretch takes the rest of the row's width, which would otherwise open up between the box
    // and its buttons.
    row->addStretch();
    return row;
}

// Created without a parent: the tab widget takes ownership when addPage inserts the page.
QWidget* NewPage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

frmProprietes::frmProprietes(const FeedProperties& properties, QWidget* owner)
    : QDialog(owner) {
    setObjectName(QStringLiteral("frmProprietes"));
    setWindowTitle(QStringLiteral("Propriétés"));
    setModal(true);

    m_tstrProp = new QTabWidget(this);
    m_tstrProp->setObjectName(QStringLiteral("tstrProp"));
    addPage(makeGeneralPage(), QStringLiteral("general"), QStringLiteral("Général"));
    addPage(makeInfosPage(), QStringLiteral("infos"), QStringLiteral("Informations sur le canal"));
    addPage(makeSynchroPage(), QStringLiteral("synchronisation"), QStringLiteral("Synchronisation"));
    addPage(makeAdvancedPage(), QStringLiteral("advanced"), QStringLiteral("Avancé"));
    // The page must exist before fill() runs, because fill() writes into its boxes whenever there
    // are credentials.
    if (properties.credentials) {
        addAuthentication();
    }
    m_tstrProp->setCurrentIndex(0);

    m_cmdAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    m_cmdAppliquer->setObjectName(QStringLiteral("cmdAppliquer"));
    // Keeps Enter on "Fermer", the default button, even when "Appliquer" has the focus.
    m_cmdAppliquer->setAutoDefault(false);
    // No layout sizes the two buttons, and both the initial window size below and placeControls
    // read their width and height, so they get their preferred size here.
    m_cmdAppliquer->resize(m_cmdAppliquer->sizeHint());
    m_cmdFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    m_cmdFermer->setObjectName(QStringLiteral("cmdFermer"));
    m_cmdFermer->setDefault(true);
    m_cmdFermer->resize(m_cmdFermer->sizeHint());
    connect(m_cmdAppliquer, &QPushButton::clicked, this, &frmProprietes::apply);
    // Closing drops what was not applied: nothing is kept but what `applied` handed out.
    connect(m_cmdFermer, &QPushButton::clicked, this, &QDialog::reject);

    // The buttons have to exist by now: filling the boxes fires these handlers, and enableApply
    // uses m_cmdAppliquer without a test.
    connect(m_txtMaj, &QLineEdit::textChanged, this, &frmProprietes::enableApply);
    connect(m_txtCache, &QLineEdit::textChanged, this, &frmProprietes::enableApply);
    connect(m_chkNoDel, &QCheckBox::toggled, this, [this](bool checked) {
        showNeverDelete(checked);
        enableApply();
    });

    fill(properties);
    // Filling the boxes went through their change handlers; nothing is edited yet.
    m_cmdAppliquer->setEnabled(false);

    // Wide enough to show every tab without the scroll arrows, which the tab strip's own size
    // hint does not reckon with.
    const QSize tabs = m_tstrProp->sizeHint();
    const int tabsWidth = std::max(tabs.width(), m_tstrProp->tabBar()->sizeHint().width() + 4);
    // The margins match placeControls. With a strip 400 wide and 300 high and buttons 90 and 80
    // wide and 25 high, the width is the larger of 410 and 200, and the height is 300 + 25 + 15 =
    // 340; placeControls then gives the strip its 400 by 300 back.
    resize(std::max(tabsWidth + 10, m_cmdAppliquer->width() + m_cmdFermer->width() + 30),
           tabs.height() + m_cmdFermer->height() + 15);
}

frmProprietes::~frmProprietes() = default;

QWidget* frmProprietes::makeGeneralPage() {
    QWidget* page = NewPage(QStringLiteral("picGeneral"));
    auto* grid = new QGridLayout(page);
    m_txtTitle = ReadOnlyLine(QStringLiteral("txtTitle"), page);
    m_txtURL = ReadOnlyLine(QStringLiteral("txtURL"), page);
    m_txtSite = ReadOnlyLine(QStringLiteral("txtSite"), page);
    m_txtDescription = ReadOnlyText(QStringLiteral("txtDescription"), page);
    AddRow(grid, QStringLiteral("Titre du canal :"), m_txtTitle, page);
    AddRow(grid, QStringLiteral("URL du canal :"), m_txtURL, page);
    AddRow(grid, QStringLiteral("Site web :"), m_txtSite, page);
    AddRow(grid, QStringLiteral("Description :"), m_txtDescription, page);
    // The last row, the description, takes all the spare height; the single-line boxes above keep
    // theirs.
    grid->setRowStretch(grid->rowCount() - 1, 1);
    return page;
}

QWidget* frmProprietes::makeInfosPage() {
    QWidget* page = NewPage(QStringLiteral("picInfos"));
    auto* grid = new QGridLayout(page);
    m_txtVersion = ReadOnlyLine(QStringLiteral("txtVersion"), page);
    m_txtLangue = ReadOnlyLine(QStringLiteral("txtLangue"), page);
    m_txtEditeur = ReadOnlyLine(QStringLiteral("txtEditeur"), page);
    m_txtWebmaster = ReadOnlyLine(QStringLiteral("txtWebmaster"), page);
    m_txtCopyright = ReadOnlyLine(QStringLiteral("txtCopyright"), page);
    AddRow(grid, QStringLiteral("Version :"), m_txtVersion, page);
    AddRow(grid, QStringLiteral("Langue :"), m_txtLangue, page);
    AddRow(grid, QStringLiteral("Editeur :"), m_txtEditeur, page);
    AddRow(grid, QStringLiteral("Webmaster :"), m_txtWebmaster, page);
    AddRow(grid, QStringLiteral("Copyright :"), m_txtCopyright, page);
    // Stretches a row past the last one. The five fields fill rows 0 to 4, so the empty row 5
    // takes the spare height and the fields stay together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QWidget* frmProprietes::makeSynchroPage() {
    QWidget* page = NewPage(QStringLiteral("picSynchro"));
    auto* grid = new QGridLayout(page);

    m_txtMaj = new QLineEdit(page);
    m_txtMaj->setObjectName(QStringLiteral("txtMaj"));
    // The buttons are tied to their text box, which remains the place the value is read from and
    // written to.
    m_UpDown1 = new UpDownButtons(m_txtMaj, kUpDownMinimum, kUpDownMaximum, kUpDownStep, page);
    m_UpDown1->setObjectName(QStringLiteral("UpDown1"));
    auto* lblMaj = new QLabel(QStringLiteral("Mise à jour toutes les (min) :"), page);
    lblMaj->setBuddy(m_txtMaj);
    grid->addWidget(lblMaj, 0, 0);
    grid->addLayout(NumberWithUpDown(m_txtMaj, m_UpDown1), 0, 1);

    m_txtCache = new QLineEdit(page);
    m_txtCache->setObjectName(QStringLiteral("txtCache"));
    m_UpDown2 = new UpDownButtons(m_txtCache, kUpDownMinimum, kUpDownMaximum, kUpDownStep, page);
    m_UpDown2->setObjectName(QStringLiteral("UpDown2"));
    // Kept in a member, unlike the interval's caption, because fill() greys it together with the
    // cache controls.
    m_Label11 = new QLabel(QStringLiteral("Garder en cache pour (jour) :"), page);
    m_Label11->setObjectName(QStringLiteral("Label11"));
    m_Label11->setBuddy(m_txtCache);
    grid->addWidget(m_Label11, 1, 0);
    grid->addLayout(NumberWithUpDown(m_txtCache, m_UpDown2), 1, 1);

    m_chkNoDel = new QCheckBox(QStringLiteral("Ne jamais effacer"), page);
    m_chkNoDel->setObjectName(QStringLiteral("chkNoDel"));
    grid->addWidget(m_chkNoDel, 2, 1, Qt::AlignLeft);

    grid->setColumnStretch(1, 1);
    // Rows 0 to 2 are taken, so the empty row 3 absorbs the spare height.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* frmProprietes::makeAdvancedPage() {
    QWidget* page = NewPage(QStringLiteral("picAdvanced"));
    auto* grid = new QGridLayout(page);
    // Read-only: what the user types there would mean nothing to the feed.
    m_txtExtensions = ReadOnlyText(QStringLiteral("txtExtensions"), page);
    m_txtExtensions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddRow(grid, QStringLiteral("Extensions :"), m_txtExtensions, page);
    grid->setRowStretch(0, 1);
    return page;
}

// The key is stored as the tab's data, so a tab can be recognised without relying on its position
// or its caption.
void frmProprietes::addPage(QWidget* page, const QString& key, const QString& caption) {
    const int index = m_tstrProp->addTab(page, caption);
    m_tstrProp->tabBar()->setTabData(index, key);
}

void frmProprietes::addAuthentication() {
    // The user name box doubles as the mark that the page exists, so a second call changes
    // nothing.
    if (m_txtUsername != nullptr) {
        return;
    }
    QWidget* page = NewPage(QStringLiteral("picAuthentication"));
    auto* grid = new QGridLayout(page);
    m_txtUsername = new QLineEdit(page);
    m_txtUsername->setObjectName(QStringLiteral("txtUsername"));
    m_txtPassword = new QLineEdit(page);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    AddRow(grid, QStringLiteral("Nom d'utilisateur :"), m_txtUsername, page);
    AddRow(grid, QStringLiteral("Mot de passe :"), m_txtPassword, page);
    grid->setRowStretch(grid->rowCount(), 1);
    // The boxes are connected while still empty, so adding the page does not enable "Appliquer";
    // typing in it does.
    connect(m_txtUsername, &QLineEdit::textChanged, this, &frmProprietes::enableApply);
    connect(m_txtPassword, &QLineEdit::textChanged, this, &frmProprietes::enableApply);
    addPage(page, QStringLiteral("authentication"), QStringLiteral("Authentification"));
}

// Writes every value into its box. It relies on the pages being built, and on the authentication
// page too when there are credentials.
void frmProprietes::fill(const FeedProperties& properties) {
    ShowFromStart(m_txtTitle, properties.title);
    ShowFromStart(m_txtURL, properties.url);
    ShowFromStart(m_txtSite, properties.site);
    m_txtDescription->setPlainText(FromUtf8(properties.description));
    m_txtVersion->setText(FromUtf8(properties.version));
    ShowFromStart(m_txtLangue, properties.language);
    ShowFromStart(m_txtEditeur, properties.managingEditor);
    ShowFromStart(m_txtWebmaster, properties.webMaster);
    ShowFromStart(m_txtCopyright, properties.copyright);
    m_txtExtensions->setPlainText(FromUtf8(properties.extensions));

    m_txtMaj->setText(FromUtf8(properties.interval));
    // Set before the checkbox is touched: checking it calls showNeverDelete, which does nothing
    // while this is false.
    m_hasCachePeriod = properties.cachePeriod.has_value();
    if (m_hasCachePeriod) {
        const ShownCachePeriod shown = ShowCachePeriod(*properties.cachePeriod);
        m_txtCache->setText(FromUtf8(shown.days));
        m_chkNoDel->setChecked(shown.neverDelete);
        // Called directly as well, since a checkbox emits `toggled` only when its state changes. A
        // new box is unchecked, so a period that leaves it unchecked would not reach the handler.
        showNeverDelete(shown.neverDelete);
    } else {
        // A feed opened from an address has no cache file to keep items in.
        for (QWidget* cacheControl : {static_cast<QWidget*>(m_txtCache), static_cast<QWidget*>(m_UpDown2),
                                      static_cast<QWidget*>(m_chkNoDel), static_cast<QWidget*>(m_Label11)}) {
            cacheControl->setEnabled(false);
        }
    }

    if (properties.credentials) {
        m_txtUsername->setText(FromUtf8(properties.credentials->username));
        m_txtPassword->setText(FromUtf8(properties.credentials->password));
    }
}

void frmProprietes::enableApply() {
    m_cmdAppliquer->setEnabled(true);
}

// Greys the number of days but not the checkbox, which must stay usable to undo the choice. The
// greyed box keeps its text, and apply() still reads it.
void frmProprietes::showNeverDelete(bool neverDelete) {
    // Without a cache period the controls were disabled for good by fill(); this return stops a
    // toggle from enabling them again.
    if (!m_hasCachePeriod) {
        return;
    }
    m_txtCache->setEnabled(!neverDelete);
    m_UpDown2->setEnabled(!neverDelete);
}

// Collects everything before telling anyone, so a cache period that cannot be stored leaves the
// interval and the credentials unapplied too.
void frmProprietes::apply() {
    AppliedProperties values;
    values.interval = ToUtf8(m_txtMaj->text());
    // Without a cache period the field stays unset, which lets the receiver tell "not applicable"
    // from a value.
    if (m_hasCachePeriod) {
        values.cachePeriod = StoredCachePeriod(ToUtf8(m_txtCache->text()), m_chkNoDel->isChecked());
        if (!values.cachePeriod) {
            // Nothing is applied and "Appliquer" stays enabled: the user unchecks the box, puts a
            // number of days and applies again.
            QMessageBox missing(QMessageBox::Warning, QString::fromLatin1(kCacheDaysMissingTitle),
                                QString::fromUtf8(kCacheDaysMissing), QMessageBox::Ok, this);
            missing.exec();
            return;
        }
    }
    // Tests for the page, not for its content: once the page is there, credentials are handed out
    // even when both boxes are empty.
    if (m_txtUsername != nullptr) {
        values.credentials = FeedCredentials{ToUtf8(m_txtUsername->text()), ToUtf8(m_txtPassword->text())};
    }
    // Disabled before the signal, so a change that a directly connected slot makes to the boxes
    // enables the button again and is not overwritten here.
    m_cmdAppliquer->setEnabled(false);
    emit applied(values);
}

void frmProprietes::showEvent(QShowEvent* event) {
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

// The base class goes first, then the controls are placed for the size the dialog now has.
void frmProprietes::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

// The tab strip fills the window above the buttons, which keep to the lower right corner until
// the window is too narrow for both, and then to its left edge.
void frmProprietes::placeControls() {
    // With a window of 410 by 340 and buttons 90 and 80 wide and 25 high, the strip gets 400 by
    // 300, the buttons start at height 310, "Fermer" at 320 and "Appliquer" at 220.
    const int innerWidth = width();
    const int innerHeight = height();
    // A window shrunk below the buttons' height leaves an empty tab strip rather than a negative one.
    m_tstrProp->setGeometry(5, 5, std::max(0, innerWidth - 10),
                            std::max(0, innerHeight - m_cmdFermer->height() - 15));
    // The strip begins 5 pixels down, so adding 10 to its height leaves a 5 pixel gap above the
    // buttons.
    const int top = m_tstrProp->height() + 10;
    // The first value leaves room for "Appliquer" with 10 pixels on each side. With widths of 90
    // and 80 it takes over below a window width of 200: at 150, "Fermer" stays at 110 rather than
    // 60 and runs past the right edge instead of covering "Appliquer" at 10.
    const int fermerLeft = std::max(20 + m_cmdAppliquer->width(), innerWidth - m_cmdFermer->width() - 10);
    m_cmdFermer->move(fermerLeft, top);
    m_cmdAppliquer->move(std::max(10, fermerLeft - m_cmdAppliquer->width() - 10), top);
}

} // namespace tamsik
