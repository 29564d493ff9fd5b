#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tamsik {

// Walks the pages of a stream: each answer's `continuation` is the next request's `c=`, and the
// page without one is the last. A server that gives back a continuation it gave before would
// make the walk go round for ever, and so would one that never stops; both end the walk as a
// broken answer.
class ContinuationWalk {
public:
    enum class Step {
        // Ask for the next page with `continuation()`.
        NextPage,
        // That page was the last.
        Done,
        // The server repeated a continuation, or the pages went past the limit.
        Broken,
    };

    explicit ContinuationWalk(int maxPages = 10'000)
        : m_maxPages(maxPages) {}

    // After a page that answered `continuation` (empty when it had none).
    Step afterPage(std::string_view continuation);
    // The `c=` of the next page, after `NextPage`.
    const std::string& continuation() const { return m_continuation; }
    int pagesRead() const { return m_pages; }

private:
    int m_maxPages;
    int m_pages = 0;
    std::string m_continuation;
    std::set<std::string, std::less<>> m_seen;
};

} // namespace tamsik
