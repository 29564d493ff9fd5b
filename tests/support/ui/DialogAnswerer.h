#pragma once

#include <QApplication>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tamsik::test {

// Answers the dialogs of one kind that become the active modal window, one step per opening, in
// order. An opening with no step left, or one the step left open, is cancelled, so that a test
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
        if (dialog == nullptr || !dialog->isVisible()) {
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
