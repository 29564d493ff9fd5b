/*
 * Decides from the kind of failure, and for refusals from the HTTP status, what happens to the
 * change at the front of the queue. Whatever no branch singles out ends in RetryLater, so a change
 * is dropped only on a definite refusal.
 */
#include "sync/core/SendFailureEffect.h"

namespace tamsik {

SendFailureEffect EffectOf(const SyncFailure& failure) {
    switch (failure.kind) {
    case SyncFailure::Kind::WrongLogin:
    case SyncFailure::Kind::SecureConnectionFailed:
        return SendFailureEffect::StopUntilAsked;
    case SyncFailure::Kind::Refused:
        // 408 and 429 say "not now", not "not this"; 401 never gets here (the client makes it
        // WrongLogin).
        if (failure.httpStatus >= 400 && failure.httpStatus < 500 && failure.httpStatus != 401 &&
            failure.httpStatus != 408 && failure.httpStatus != 429) {
            return SendFailureEffect::DropChange;
        }
        // A 404 is dropped above, whereas 429 or 503 comes here and is tried again.
        return SendFailureEffect::RetryLater;
    case SyncFailure::Kind::HostNotFound:
    case SyncFailure::Kind::Unreachable:
    case SyncFailure::Kind::TimedOut:
    case SyncFailure::Kind::UnexpectedAnswer:
    case SyncFailure::Kind::RedirectRefused:
        break;
    }
    return SendFailureEffect::RetryLater;
}

} // namespace tamsik
