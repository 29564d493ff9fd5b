/*
 * Text and percentages that already match what the widget holds are dropped before the throttle
 * hears of them. A change that does go through calls the throttle first and touches the widget
 * second.
 */
#include "support/ui/StatusLine.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QProgressBar>

#include "support/ui/RepaintThrottle.h"

namespace tamsik {

void StatusLine::setText(const QString& text) const {
    if (m_text->text() == text) {
        return;
    }
    if (m_textPainting != nullptr) {
        m_textPainting->aboutToChange();
    }
    m_text->setText(text);
}

void StatusLine::showProgress() const {
    ProgressChanging();
    m_progress->show();
}

void StatusLine::setProgress(double percent) const {
    // Infinities are dropped as well, not clamped to 0 or 100. A NaN would pass through the clamp,
    // and casting it to int is undefined.
    if (!std::isfinite(percent)) {
        return;
    }
    // The default rounding mode sends halves to the even neighbour.
    const int value = static_cast<int>(std::nearbyint(std::clamp(percent, 0.0, 100.0)));
    if (m_progress->value() == value) {
        return;
    }
    ProgressChanging();
    m_progress->setValue(value);
}

void StatusLine::hideProgress() const {
    ProgressChanging();
    m_progress->hide();
}

void StatusLine::ProgressChanging() const {
    if (m_progressPainting != nullptr) {
        m_progressPainting->aboutToChange();
    }
}

} // namespace tamsik
