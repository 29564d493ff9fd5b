/*
 * Turns the feeds a page announces into at most one choice: no link gives nothing, a single link
 * is put as a yes or no question, and several open a modal list. The list rows and the stored
 * links run in parallel, and the selected row is the index by which the answer is found. Accepting
 * the dialog and reading the choice are separate steps, so the result of exec has to be checked
 * first.
 */
#include "subscriptions/ui/FeedChoiceDialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamsik {

FeedChoiceDialog::FeedChoiceDialog(std::vector<FeedLink> links, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
    , m_links(std::move(links)) {
    setObjectName(QStringLiteral("FeedChoiceDialog"));
    setWindowTitle(QStringLiteral("Flux proposés par cette page"));
    setModal(true);

    m_lstFlux = new QListWidget(this);
    m_lstFlux->setObjectName(QStringLiteral("lstFlux"));
    m_lstFlux->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are added in the order of m_links, so row 2 stands for m_links[2]. Sorting or filtering
    // the list would make chosen() return the wrong link.
    for (const FeedLink& link : m_links) {
        // Pages often give every feed the same title ("RSS"): the address tells them apart.
        auto* item = new QListWidgetItem(QString::fromStdString(link.title), m_lstFlux);
        item->setToolTip(QString::fromStdString(link.url));
    }
    if (m_lstFlux->count() > 0) {
        m_lstFlux->setCurrentRow(0);
    }

    m_cmdAnnuler = new QPushButton(QStringLiteral("A&nnuler"), this);
    m_cmdAnnuler->setObjectName(QStringLiteral("cmdAnnuler"));
    // Keeps this button from becoming the default when it takes the focus, so Enter goes on
    // meaning OK.
    m_cmdAnnuler->setAutoDefault(false);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    // The first row was selected before the selection signal is connected below, so the initial
    // state is set by hand. With no links the button starts disabled.
    m_cmdOK->setEnabled(m_lstFlux->currentItem() != nullptr);

    connect(m_cmdAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_lstFlux, &QListWidget::itemDoubleClicked, this, &FeedChoiceDialog::pick);
    // Even in single selection a Ctrl+click can clear the selected row; OK is then disabled until
    // a row is selected again.
    connect(m_lstFlux, &QListWidget::itemSelectionChanged, this,
            [this] { m_cmdOK->setEnabled(!m_lstFlux->selectedItems().isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdAnnuler);
    buttons->addWidget(m_cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lstFlux);
    layout->addLayout(buttons);
    resize(360, 220);
}

FeedChoiceDialog::~FeedChoiceDialog() = default;

// Reads the current selection, whether or not the dialog was accepted: after a cancel it would
// still return the highlighted link. The result is a copy and outlives the dialog.
std::optional<FeedLink> FeedChoiceDialog::chosen() const {
    const QList<QListWidgetItem*> selected = m_lstFlux->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = m_lstFlux->row(selected.front());
    if (row < 0 || static_cast<std::size_t>(row) >= m_links.size()) {
        return std::nullopt;
    }
    return m_links[static_cast<std::size_t>(row)];
}

void FeedChoiceDialog::pick(QListWidgetItem* item) {
    // Makes the double-clicked row the selected one before closing, since chosen() looks only at
    // the selection.
    m_lstFlux->setCurrentItem(item);
    accept();
}

// The title is inserted in a single pass, so a title that itself contains "%1" appears unchanged.
QString SingleFeedQuestion(const QString& title) {
    return QStringLiteral("Cette page propose le flux « %1 ». Voulez-vous l'ouvrir ?").arg(title);
}

std::optional<FeedLink> ChooseFeedLink(const std::vector<FeedLink>& links, QWidget* owner) {
    if (links.empty()) {
        return std::nullopt;
    }
    if (links.size() == 1) {
        QMessageBox question(QMessageBox::Question, QString::fromLatin1(kSingleFeedTitle),
                             SingleFeedQuestion(QString::fromStdString(links.front().title)),
                             QMessageBox::Yes | QMessageBox::No, owner);
        // The title comes from the page: markup in it is shown as it is, never rendered.
        question.setTextFormat(Qt::PlainText);
        question.setDefaultButton(QMessageBox::Yes);
        const int answer = question.exec();
        // Anything but Yes counts as declining.
        return answer == QMessageBox::Yes ? std::optional<FeedLink>(links.front()) : std::nullopt;
    }
    // The dialog works on its own copy of the links and lives only for this call.
    FeedChoiceDialog dialog(links, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosen();
}

} // namespace tamsik
