#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "sync/core/SyncFailure.h"

namespace tamsik {

// The result of a write, which has nothing to give back but its success.
struct SyncDone {
    bool operator==(const SyncDone&) const = default;
};

// What one call to the feed server ends with: its parsed result, or why it failed.
template <typename Value>
class SyncOutcome {
public:
    SyncOutcome(Value value)
        : m_result(std::move(value)) {}
    SyncOutcome(SyncFailure failure)
        : m_result(std::move(failure)) {}

    bool ok() const { return m_result.index() == 0; }
    // Only when `ok()`.
    const Value& value() const { return std::get<0>(m_result); }
    // Only when not `ok()`.
    const SyncFailure& failure() const { return std::get<1>(m_result); }

private:
    std::variant<Value, SyncFailure> m_result;
};

inline constexpr std::string_view kConnectionSucceeded = "Connexion réussie";

// What the account dialog's "Tester" shows: kConnectionSucceeded or the failure's message.
inline std::string ConnectionTestMessage(const SyncOutcome<SyncDone>& outcome) {
    return outcome.ok() ? std::string(kConnectionSucceeded) : SyncFailureMessage(outcome.failure());
}

} // namespace tamsik
