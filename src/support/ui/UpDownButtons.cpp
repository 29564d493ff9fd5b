#include "support/ui/UpDownButtons.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamsik {
namespace {

constexpr int kArrowWidth = 16;

} // namespace

UpDownButtons::UpDownButtons(QLineEdit* buddy, int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step) {
    const int arrowHeight = std::max(8, buddy->sizeHint().height() / 2);
    const auto arrow = [this, arrowHeight](Qt::ArrowType type, const QString& name, int clicks) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setArrowType(type);
        // Held down, the arrow keeps stepping, as a spin box's does.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(kArrowWidth, arrowHeight);
        connect(button, &QToolButton::clicked, this, [this, clicks] { stepBy(clicks); });
        return button;
    };
    m_up = arrow(Qt::UpArrow, QStringLiteral("up"), 1);
    m_down = arrow(Qt::DownArrow, QStringLiteral("down"), -1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_buddy->installEventFilter(this);
}

void UpDownButtons::stepBy(int clicks) {
    bool isNumber = false;
    const int current = m_buddy->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        // A box emptied or holding words starts again from the bottom of the range.
        m_buddy->setText(QString::number(m_minimum));
        return;
    }
    // In 64 bits: the box takes any number the user types, the largest int included.
    const long long next =
        std::clamp(static_cast<long long>(current) + static_cast<long long>(clicks) * m_step,
                   static_cast<long long>(m_minimum), static_cast<long long>(m_maximum));
    // Beyond a limit, an arrow brings the number back within the range but never pushes it
    // further out, nor moves it the other way.
    if (clicks > 0 ? next > current : next < current) {
        m_buddy->setText(QString::number(next));
    }
}

bool UpDownButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamsik
