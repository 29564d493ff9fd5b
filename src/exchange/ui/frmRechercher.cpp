/*
 * Builds the search dialog from three tab panels and turns what they hold into one request. Each
 * make...Panel method fills a SearchPanel through the helpers AddCountRow, AddChoice and AddList,
 * and keeps the controls in member arrays whose slots match their "index" property. form() reads
 * those same slots back, and cmdRechercher_Click passes the result with the hosts to
 * BuildSearchRequest before closing the dialog. The tab strip and the two buttons are in no
 * layout, so Form_Resize places them at each resize, and SearchPanel does the same for its own two
 * parts.
 */
#include "exchange/ui/frmRechercher.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include "support/ui/DialogPlacement.h"
#include "support/ui/UpDownButtons.h"

namespace tamsik {
namespace {

// Upper bound of the tab numbers changePics accepts; it has to agree with the addTab calls in the
// constructor.
constexpr int kTabCount = 3;
// The hosts array in makeWebPanel and the chain of tests in form() are written for this same
// number of directories.
constexpr int kDirectoryCount = 3;
// The result count's up-down controls: the range limits the arrows only; counts are round figures.
constexpr int kCountMinimum = 0;
constexpr int kCountMaximum = 100;
constexpr int kCountStep = 5;
const QString kInitialCount = QStringLiteral("15");

// The options frame keeps this much of the panel's width and height (500 and 2100 twips) for
// its margins and the rows above it.
constexpr int kFrameWidthMargin = 33;
constexpr int kFrameHeightMargin = 140;
// Left margin of the rows and of the frame. Of the 33 pixels withheld from the width, 16 go to the
// left and 17 remain on the right.
constexpr int kPanelPadding = 16;
constexpr int kRowsTop = 8;

constexpr QSize kPictureSize(180, 26);

// A panel of the tab strip: the search rows at its top, the options frame below them following
// the panel's size.
class SearchPanel : public QWidget {
public:
    // The panel itself gets no layout; only its two children have one. Their places inside the
    // panel come from resizeEvent, and its preferred size from sizeHint.
    explicit SearchPanel(const QString& name) {
        setObjectName(name);
        m_rows = new QWidget(this);
        m_rowsLayout = new QGridLayout(m_rows);
        m_rowsLayout->setContentsMargins(0, 0, 0, 0);
        m_fraOptions = new QGroupBox(this);
        m_fraOptions->setObjectName(QStringLiteral("fraOptions"));
        m_options = new QGridLayout(m_fraOptions);
    }

    // A caption and its field on the next row above the frame. A field made of several controls
    // names the one that the caption stands for.
    void addRow(const QString& caption, QWidget* field, QWidget* buddy = nullptr) {
        // A new QGridLayout already reports one row while it is empty, so the item count decides
        // whether row 0 is still free.
        const int row = m_rowsLayout->count() == 0 ? 0 : m_rowsLayout->rowCount();
        auto* label = new QLabel(caption, m_rows);
        label->setBuddy(buddy != nullptr ? buddy : field);
        field->setParent(m_rows);
        m_rowsLayout->addWidget(label, row, 0);
        m_rowsLayout->addWidget(field, row, 1);
    }
    QGroupBox* frame() const { return m_fraOptions; }
    QGridLayout* options() const { return m_options; }

    // Without a layout the panel has to work out its own preferred size, or the tab strip and the
    // window could not be sized from it. With a frame asking for 120 pixels and rows asking for
    // 70, the height is max(120 + 140, 8 + 70) = 260.
    QSize sizeHint() const override {
        const QSize rows = m_rows->sizeHint();
        const QSize frame = m_fraOptions->sizeHint();
        return {std::max(rows.width(), frame.width()) + kFrameWidthMargin,
                std::max(frame.height() + kFrameHeightMargin, kRowsTop + rows.height())};
    }

protected:
    // Rows keep their preferred height and the frame takes the panel's height less 140. Both
    // widths and the frame's height stop at 0 when the panel is smaller than its margins.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int width = std::max(0, this->width() - kFrameWidthMargin);
        m_rows->setGeometry(kPanelPadding, kRowsTop, width, m_rows->sizeHint().height());
        // QRect::bottom() is top + height - 1, so rows 60 pixels high end at 67 and the frame
        // starts at 75.
        const int frameTop = m_rows->geometry().bottom() + kRowsTop;
        m_fraOptions->setGeometry(kPanelPadding, frameTop, width, std::max(0, height() - kFrameHeightMargin));
    }

private:
    QWidget* m_rows = nullptr;
    QGridLayout* m_rowsLayout = nullptr;
    QGroupBox* m_fraOptions = nullptr;
    QGridLayout* m_options = nullptr;
};

// Gives a control the name it shares with its siblings and the number that tells them apart, and
// returns it with its own type so that it can be created and stored in one expression.
template <typename Control>
Control* Indexed(Control* control, const QString& name, int index) {
    control->setObjectName(name);
    control->setProperty("index", index);
    return control;
}

// Two option buttons that exclude each other, the first one selected, after their caption.
std::array<QRadioButton*, 2> AddChoice(SearchPanel* panel, const QString& caption, const QString& name,
                                       const QString& first, const QString& second) {
    QGridLayout* options = panel->options();
    const int row = options->count() == 0 ? 0 : options->rowCount();
    // Radio buttons with the same parent exclude one another by default, and every pair of a panel
    // sits in the same frame. A group for each pair keeps a choice of sort order from clearing the
    // choice below it. The panel owns the group.
    auto* group = new QButtonGroup(panel);
    std::array<QRadioButton*, 2> buttons{
        Indexed(new QRadioButton(first, panel->frame()), name, 0),
        Indexed(new QRadioButton(second, panel->frame()), name, 1),
    };
    options->addWidget(new QLabel(caption, panel->frame()), row, 0);
    for (int column = 0; column < 2; ++column) {
        QRadioButton* button = buttons.at(static_cast<std::size_t>(column));
        group->addButton(button);
        options->addWidget(button, row, column + 1);
    }
    buttons.front()->setChecked(true);
    return buttons;
}

// Appends a captioned drop-down list to the options. It takes rowCount() as the next free row
// without testing for an empty grid, so an AddChoice has to come first, as in makeDayPopPanel. The
// list spans the two columns that a choice uses for its buttons.
QComboBox* AddList(SearchPanel* panel, const QString& caption, const QString& name,
                   std::span<const SearchChoice> choices) {
    QGridLayout* options = panel->options();
    const int row = options->rowCount();
    auto* list = new QComboBox(panel->frame());
    list->setObjectName(name);
    // Captions are converted from UTF-8 by pointer and length, so they need no terminating zero.
    // form() later hands back the caption selected, not its position, so the text shown is also
    // the value passed on.
    for (const SearchChoice& choice : choices) {
        list->addItem(
            QString::fromUtf8(choice.caption.data(), static_cast<qsizetype>(choice.caption.size())));
    }
    list->setCurrentIndex(0);
    auto* label = new QLabel(caption, panel->frame());
    label->setBuddy(list);
    options->addWidget(label, row, 0);
    options->addWidget(list, row, 1, 1, 2);
    return list;
}

// The picture of a web directory's option: a banner that names the host it asks.
QPixmap DirectoryPicture(int number, const std::string& host) {
    // One colour for each directory, looked up with `number` - 1; at() throws for a number outside
    // 1 to 3.
    static const std::array kColours{QColor(0x2f, 0x6d, 0xb5), QColor(0x3a, 0x8f, 0x3a),
                                     QColor(0xb5, 0x56, 0x2f)};
    QPixmap picture(kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kColours.at(static_cast<std::size_t>(number - 1)));
    // The half pixel taken off each side keeps the smoothed edge inside the picture instead of
    // cutting it off.
    painter.drawRoundedRect(QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Eight pixels are left free at each end, so a host name wider than 180 - 16 = 164 pixels is
    // cut with an ellipsis.
    const QRect text = picture.rect().adjusted(8, 0, -8, 0);
    painter.drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(QString::fromStdString(host), Qt::ElideRight, text.width()));
    return picture;
}

// The result count's row: the box and its up-down arrows.
struct CountField {
    QLineEdit* box = nullptr;
    UpDownButtons* upDown = nullptr;
};

// Creates the row's field without a parent; addRow moves it into the panel at the end, with the
// box as the control its caption stands for. The box has no validator, so form() passes on
// whatever text was typed.
CountField AddCountRow(SearchPanel* panel, int index) {
    auto* field = new QWidget;
    auto* box = Indexed(new QLineEdit(kInitialCount, field), QStringLiteral("txtNbResult"), index);
    // Narrow enough to read as a number, with its arrows right beside it.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    auto* upDown = Indexed(new UpDownButtons(box, kCountMinimum, kCountMaximum, kCountStep, field),
                           QStringLiteral("udNbResult"), index);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(box);
    row->addWidget(upDown);
    row->addStretch();
    panel->addRow(QStringLiteral("Nombre de résultats à afficher :"), field, box);
    return {box, upDown};
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The hosts are moved into m_hosts before the body runs, because makeWebPanel draws and labels its
// options from them.
frmRechercher::frmRechercher(InstallationSettings hosts, QWidget* owner)
    : QDialog(owner)
    , m_hosts(std::move(hosts)) {
    setObjectName(QStringLiteral("frmRechercher"));
    setWindowTitle(QStringLiteral("Rechercher"));
    setModal(true);

    m_tstrPrinc = new QTabWidget(this);
    m_tstrPrinc->setObjectName(QStringLiteral("tstrPrinc"));
    // The order of these calls fixes the tab numbers: form() casts the current index + 1 to
    // SearchTab, and changePics counts the same way.
    addTab(makeFeedsterPanel(), QStringLiteral("feedster"), QStringLiteral("Feedster"));
    addTab(makeDayPopPanel(), QStringLiteral("syndic8"), QStringLiteral("DayPop"));
    addTab(makeWebPanel(), QStringLiteral("web"), QStringLiteral("Via le web"));
    m_tstrPrinc->setCurrentIndex(0);

    m_cmdAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    m_cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    // Left as an auto-default button, Annuler would become the default on gaining focus and Enter
    // would then cancel; Rechercher is to keep Enter.
    m_cmdAnnuler->setAutoDefault(false);
    // No layout sizes the buttons, and both the window size below and Form_Resize read their width
    // and height, so they are set here.
    m_cmdAnnuler->resize(m_cmdAnnuler->sizeHint());
    m_cmdRechercher = new QPushButton(QStringLiteral("&Rechercher"), this);
    m_cmdRechercher->setObjectName(QStringLiteral("cmdRechercher"));
    m_cmdRechercher->setDefault(true);
    m_cmdRechercher->resize(m_cmdRechercher->sizeHint());
    // QDialog answers Escape with reject(), which is what Annuler does.
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdRechercher, &QPushButton::clicked, this, &frmRechercher::cmdRechercher_Click);

    // The opening size mirrors the margins of Form_Resize: in width 10 around the tab strip, or 30
    // for the gaps beside and between the buttons, and in height 5 above the strip, 5 below it and
    // 5 under the buttons. The tab bar's own hint is counted so that the captions fit.
    const QSize tabs = m_tstrPrinc->sizeHint();
    const int tabsWidth = std::max(tabs.width(), m_tstrPrinc->tabBar()->sizeHint().width() + 4);
    resize(std::max(tabsWidth + 10, m_cmdAnnuler->width() + m_cmdRechercher->width() + 30),
           tabs.height() + m_cmdRechercher->height() + 15);
}

frmRechercher::~frmRechercher() = default;

// Stores the key as the tab's data, apart from the caption: the tab captioned "DayPop" has the key
// "syndic8". The tab widget takes ownership of the panel.
void frmRechercher::addTab(QWidget* panel, const QString& key, const QString& caption) {
    const int index = m_tstrPrinc->addTab(panel, caption);
    m_tstrPrinc->tabBar()->setTabData(index, key);
}

QWidget* frmRechercher::makeFeedsterPanel() {
    auto* panel = new SearchPanel(QStringLiteral("picFeedster"));
    m_picFeedster = panel;
    m_txtRecherche[0] = Indexed(new QLineEdit, QStringLiteral("txtRecherche"), 0);
    panel->addRow(QStringLiteral("Rechercher :"), m_txtRecherche[0]);
    const CountField count = AddCountRow(panel, 0);
    m_txtNbResult[0] = count.box;
    m_udNbResult[0] = count.upDown;
    m_optTri = AddChoice(panel, QStringLiteral("Trier par :"), QStringLiteral("optTri"),
                         QStringLiteral("Date"), QStringLiteral("Pertinence"));
    m_optCategory = AddChoice(panel, QStringLiteral("Rechercher :"), QStringLiteral("optCategory"),
                              QStringLiteral("Partourt"), QStringLiteral("Sur les blogs seulement"));
    // The grid gains an empty last row that takes the spare height, which keeps the options
    // together at the top of the frame.
    panel->options()->setRowStretch(panel->options()->rowCount(), 1);
    return panel;
}

// Same build as the Feedster panel, with slot 1 of the shared arrays and two drop-down lists among
// the choices.
QWidget* frmRechercher::makeDayPopPanel() {
    auto* panel = new SearchPanel(QStringLiteral("picDayPop"));
    m_picDayPop = panel;
    m_txtRecherche[1] = Indexed(new QLineEdit, QStringLiteral("txtRecherche"), 1);
    panel->addRow(QStringLiteral("Rechercher :"), m_txtRecherche[1]);
    const CountField count = AddCountRow(panel, 1);
    m_txtNbResult[1] = count.box;
    m_udNbResult[1] = count.upDown;
    m_optTriDayPop = AddChoice(panel, QStringLiteral("Trier par :"), QStringLiteral("optTriDayPop"),
                               QStringLiteral("Date"), QStringLiteral("Pertinence"));
    m_cboWhere =
        AddList(panel, QStringLiteral("Rechercher dans :"), QStringLiteral("cboWhere"), DayPopWhereChoices());
    m_optSearchText = AddChoice(panel, QStringLiteral("Rechercher :"), QStringLiteral("optSearchText"),
                                QStringLiteral("le texte complet"), QStringLiteral("les titres seulement"));
    m_cboLangue =
        AddList(panel, QStringLiteral("Langue :"), QStringLiteral("cboLangue"), DayPopLanguageChoices());
    panel->options()->setRowStretch(panel->options()->rowCount(), 1);
    return panel;
}

QWidget* frmRechercher::makeWebPanel() {
    auto* panel = new SearchPanel(QStringLiteral("picWeb"));
    m_picWeb = panel;
    m_txtRecherche[2] = Indexed(new QLineEdit, QStringLiteral("txtRecherche"), 2);
    panel->addRow(QStringLiteral("Rechercher :"), m_txtRecherche[2]);
    // Order matters: position 0 is directory 1, which fixes the host, the colour of the picture
    // and the number that form() reports.
    const std::array<const std::string*, 3> hosts{&m_hosts.webDirectory1Host, &m_hosts.webDirectory2Host,
                                                  &m_hosts.webDirectory3Host};
    auto* group = new QButtonGroup(panel);
    for (int index = 0; index < kDirectoryCount; ++index) {
        const std::size_t slot = Slot(index);
        QRadioButton* option =
            Indexed(new QRadioButton(panel->frame()), QStringLiteral("optWebSearch"), index);
        // The picture is the option's own, so that a click on it chooses the directory.
        option->setIcon(QIcon(DirectoryPicture(index + 1, *hosts.at(slot))));
        option->setIconSize(kPictureSize);
        option->setToolTip(Text(*hosts.at(slot)));
        option->setAccessibleName(Text(*hosts.at(slot)));
        group->addButton(option);
        panel->options()->addWidget(option, index, 0);
        m_optWebSearch.at(slot) = option;
    }
    // form() takes directory 3 when neither of the first two is checked, so one option has to be
    // selected from the start.
    m_optWebSearch[0]->setChecked(true);
    panel->options()->setRowStretch(kDirectoryCount, 1);
    return panel;
}

// Turns the numbering from 1 into the tab widget's numbering from 0, so 2 selects index 1.
void frmRechercher::changePics(int index) {
    if (index >= 1 && index <= kTabCount) {
        m_tstrPrinc->setCurrentIndex(index - 1);
    }
}

// Reads all three panels whatever tab is showing; `tab` tells which part applies. Each yes-or-no
// option is read from one button of its pair, which is enough because the other is its opposite.
SearchForm frmRechercher::form() const {
    SearchForm form;
    form.tab = static_cast<SearchTab>(m_tstrPrinc->currentIndex() + 1);
    form.feedster.text = m_txtRecherche[0]->text().toStdString();
    form.feedster.count = m_txtNbResult[0]->text().toStdString();
    form.feedster.sortByDate = m_optTri[0]->isChecked();
    form.feedster.blogsOnly = m_optCategory[1]->isChecked();
    form.dayPop.text = m_txtRecherche[1]->text().toStdString();
    form.dayPop.count = m_txtNbResult[1]->text().toStdString();
    form.dayPop.sortByDate = m_optTriDayPop[0]->isChecked();
    form.dayPop.titlesOnly = m_optSearchText[1]->isChecked();
    form.dayPop.where = m_cboWhere->currentText().toStdString();
    form.dayPop.language = m_cboLangue->currentText().toStdString();
    form.web.text = m_txtRecherche[2]->text().toStdString();
    form.web.directory = m_optWebSearch[0]->isChecked() ? 1 : m_optWebSearch[1]->isChecked() ? 2 : 3;
    return form;
}

void frmRechercher::cmdRechercher_Click() {
    // The request is stored before accept() ends the dialog, so it is there for the caller as soon
    // as the dialog returns. Annuler goes through reject() and does not touch it.
    m_request = BuildSearchRequest(form(), m_hosts);
    accept();
}

void frmRechercher::showEvent(QShowEvent* event) {
    // Placed before the base class handles the event, and again at each showing, so a dialog
    // reopened after its owner moved follows it.
    CentreOnOwner(*this);
    QDialog::showEvent(event);
}

void frmRechercher::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

// The tab strip fills the window above the buttons, which keep to the lower right corner until
// the window is too narrow for both, and then to its left edge. The panels follow the tab strip.
void frmRechercher::Form_Resize() {
    m_tstrPrinc->setGeometry(5, 5, std::max(0, width() - 10),
                             std::max(0, height() - m_cmdRechercher->height() - 15));
    const int top = m_tstrPrinc->height() + 10;
    // With Annuler 80 wide and Rechercher 90, a window of 400 puts them at 210 and 300. Below 200
    // the left limits take over: at 150 they stay at 10 and 100, and Rechercher runs past the
    // right edge rather than over Annuler.
    const int rechercherLeft = std::max(20 + m_cmdAnnuler->width(), width() - m_cmdRechercher->width() - 10);
    m_cmdRechercher->move(rechercherLeft, top);
    m_cmdAnnuler->move(std::max(10, rechercherLeft - m_cmdAnnuler->width() - 10), top);
}

} // namespace tamsik
