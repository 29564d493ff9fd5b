/*
 * Lays out the filter strip and relays a change in either input as `changed`, whose receiver calls
 * `filter()` for the current state.
 */
#include "reading/ui/ItemFilterBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tamsik {

ItemFilterBar::ItemFilterBar(QWidget* parent)
    : QWidget(parent)
    , m_lblFiltre(new QLabel(QStringLiteral("Filtrer :"), this))
    , m_txtFiltre(new QLineEdit(this))
    , m_chkNonLus(new QCheckBox(QStringLiteral("Non lus seulement"), this)) {
    setObjectName("fraFiltre");
    m_lblFiltre->setObjectName("lblFiltre");
    m_txtFiltre->setObjectName("txtFiltre");
    m_txtFiltre->setClearButtonEnabled(true);
    m_lblFiltre->setBuddy(m_txtFiltre);
    m_chkNonLus->setObjectName("chkNonLus");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 2);
    row->addWidget(m_lblFiltre);
    row->addWidget(m_txtFiltre, 1);
    row->addWidget(m_chkNonLus);
    // `textChanged` also fires for text set by code, so `clear()` has to block it.
    connect(m_txtFiltre, &QLineEdit::textChanged, this, &ItemFilterBar::changed);
    connect(m_chkNonLus, &QCheckBox::toggled, this, &ItemFilterBar::changed);
}

ItemFilter ItemFilterBar::filter() const {
    // Built afresh from the widgets at each call, so there is no stored copy to keep in step.
    return MakeItemFilter(m_txtFiltre->text().toStdString(), m_chkNonLus->isChecked());
}

void ItemFilterBar::clear() {
    // Both blockers hold until return; without them `ItemListFilter::Apply` could run twice over
    // the old rows before `FillItemList` replaces them.
    const QSignalBlocker quietText(m_txtFiltre);
    const QSignalBlocker quietCheck(m_chkNonLus);
    m_txtFiltre->clear();
    m_chkNonLus->setChecked(false);
}

} // namespace tamsik
