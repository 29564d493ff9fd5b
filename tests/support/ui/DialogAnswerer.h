#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "support/ui/ShownToTheUser.h"

namespace tamsik::test {

// Answers the dialogs of one kind that become the active modal window, one step per opening, in
// order, each once it is shown to the user (so that a step sees the geometry and focus a person
// would). An opening with no step left, or one the step left open, is cancelled, so that a test
// that goes wrong ends instead of waiting on a dialog.
template <typename Dialog>
class DialogAnswerer {
public:
    using Step = std::function<void(Dialog&)>;

    explicit DialogAnswerer(std::vector<Step> steps)
        : m_steps(std::move(steps)) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { answer(); });
        m_poll.start();
    }

    int openings() const { return m_openings; }

private:
    void answer() {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !ShownToTheUser(*dialog)) {
            return;
        }
        const std::size_t step = static_cast<std::size_t>(m_openings++);
        if (step < m_steps.size()) {
            m_steps[step](*dialog);
        }
        if (dialog->isVisible()) {
            dialog->reject();
        }
    }

    std::vector<Step> m_steps;
    QTimer m_poll;
    int m_openings = 0;
};

} // namespace tamsik::test
