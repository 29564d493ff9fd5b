/*
 * Decides after each page whether the walk continues.
 */
#include "sync/core/Continuation.h"

namespace tamsik {

ContinuationWalk::Step ContinuationWalk::afterPage(std::string_view continuation) {
    ++m_pages;
    if (continuation.empty()) {
        m_continuation.clear();
        return Step::Done;
    }
    // Emplace records and tests at once: "a", "b", "a" breaks on page three.
    if (m_pages >= m_maxPages || !m_seen.emplace(continuation).second) {
        m_continuation.clear();
        return Step::Broken;
    }
    m_continuation = continuation;
    return Step::NextPage;
}

} // namespace tamsik
