#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QTest>

#include "sync/core/SyncOutcome.h"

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

} // namespace tamsik::test

// Checks that an `Awaited` succeeded, naming the failure's message when it did not.
#define QVERIFY_SUCCEEDED(awaited) QVERIFY2((awaited).succeeded(), qPrintable((awaited).description()))
