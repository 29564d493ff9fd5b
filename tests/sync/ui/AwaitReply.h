#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QTest>

#include "sync/core/GoogleReaderData.h"
#include "sync/core/SyncOutcome.h"
#include "sync/ui/GoogleReaderClient.h"

namespace tamsik::test {

// What one call of GoogleReaderClient came to, waited for on the event loop.
template <typename Value>
struct Awaited {
    std::optional<SyncOutcome<Value>> outcome;
    // The reply came before the call returned: the client promises it never does.
    bool repliedWithinTheCall = false;

    bool succeeded() const { return outcome && outcome->ok() && !repliedWithinTheCall; }
    bool failedWith(SyncFailure::Kind kind) const {
        return outcome && !outcome->ok() && outcome->failure().kind == kind && !repliedWithinTheCall;
    }
    const Value& value() const { return outcome->value(); }
    // For the test's failure text.
    QString description() const {
        if (!outcome) {
            return QStringLiteral("no reply");
        }
        if (repliedWithinTheCall) {
            return QStringLiteral("replied within the call");
        }
        return outcome->ok() ? QStringLiteral("succeeded")
                             : QString::fromStdString(SyncFailureMessage(outcome->failure()));
    }
};

// Starts `call` with a reply and waits for it, up to `limitMs`. The state the reply writes to
// outlives a wait that ends first.
template <typename Value, typename Call>
Awaited<Value> Await(Call call, int limitMs = 20'000) {
    struct State {
        Awaited<Value> awaited;
        bool returned = false;
    };
    auto state = std::make_shared<State>();
    call([state](const SyncOutcome<Value>& outcome) {
        state->awaited.repliedWithinTheCall = !state->returned;
        state->awaited.outcome = outcome;
    });
    state->returned = true;
    // A wait that ends without the reply leaves `outcome` empty, which the test reports.
    static_cast<void>(QTest::qWaitFor([&] { return state->awaited.outcome.has_value(); }, limitMs));
    return state->awaited;
}

// The subscription the server lists for the feed at `url`; nothing when it lists none, or the
// list could not be read.
inline std::optional<Subscription> ListedSubscription(GoogleReaderClient& client, const std::string& url) {
    const auto listed = Await<std::vector<Subscription>>([&](auto reply) { client.subscriptions(reply); });
    if (!listed.succeeded()) {
        return std::nullopt;
    }
    const auto found =
        std::find_if(listed.value().begin(), listed.value().end(),
                     [&](const Subscription& subscription) { return subscription.url == url; });
    return found != listed.value().end() ? std::optional(*found) : std::nullopt;
}

} // namespace tamsik::test

// Checks that an `Awaited` succeeded, naming the failure's message when it did not.
#define QVERIFY_SUCCEEDED(awaited) QVERIFY2((awaited).succeeded(), qPrintable((awaited).description()))
