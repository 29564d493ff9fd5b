#pragma once

#include "sync/core/SyncFailure.h"

namespace tamsik {

// What a failed write of a pending change means for the changes still waiting.
enum class SendFailureEffect {
    // The server or the way to it is away for now (no network, a time-out, a 5xx, a captive
    // portal's page): the change stays first and is sent again later.
    RetryLater,
    // Nothing will change until the user does something (the login refused, a certificate not
    // trusted): the change stays first and the sending stops until asked again.
    StopUntilAsked,
    // The server refused that one change (a 4xx: the item or the subscription is gone there):
    // sent again it would be refused again and hold up every change behind it, so it is dropped.
    DropChange,
};

SendFailureEffect EffectOf(const SyncFailure& failure);

} // namespace tamsik
