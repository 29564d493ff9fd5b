#include "support/ui/StatusLine.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QProgressBar>

namespace tamsik {

void StatusLine::setText(const QString& text) const {
    m_text->setText(text);
}

void StatusLine::showProgress() const {
    m_progress->show();
}

void StatusLine::setProgress(double percent) const {
    if (!std::isfinite(percent)) {
        return;
    }
    // The default rounding mode sends halves to the even neighbour.
    m_progress->setValue(static_cast<int>(std::nearbyint(std::clamp(percent, 0.0, 100.0))));
}

void StatusLine::hideProgress() const {
    m_progress->hide();
}

} // namespace tamsik
