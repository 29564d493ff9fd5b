#pragma once

#include <QWidget>

#include "reading/core/ItemFilter.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tamsik {

// The strip above the item list: the label `lblFiltre` ("Filtrer :"), the box `txtFiltre` for
// the words to look for and the check box `chkNonLus` ("Non lus seulement"). Owns its widgets;
// says `changed` at each keystroke and each tick or untick.
class ItemFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit ItemFilterBar(QWidget* parent = nullptr);

    QLineEdit* txtFiltre() const { return m_txtFiltre; }
    QCheckBox* chkNonLus() const { return m_chkNonLus; }

    ItemFilter filter() const;
    // Empties the box and unticks the check box without saying `changed`: whoever clears it
    // shows the rows itself.
    void clear();

signals:
    void changed();

private:
    QLabel* m_lblFiltre;
    QLineEdit* m_txtFiltre;
    QCheckBox* m_chkNonLus;
};

} // namespace tamsik
