/*
 * Checks what becomes of a change whose sending failed: it is tried again later, it halts the
 * sending until asked, or it is dropped. Each row pairs a failure kind and an HTTP status with the
 * effect expected, and one parameterised test builds a SyncFailure from it for EffectOf. The
 * status varies only in the Refused rows; the other kinds carry 0.
 */
#include "sync/core/SendFailureEffect.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

struct EffectRow {
    SyncFailure::Kind kind;
    int httpStatus;
    SendFailureEffect effect;
};

void PrintTo(const EffectRow& row, std::ostream* out) {
    *out << "kind " << static_cast<int>(row.kind) << ", status " << row.httpStatus;
}

class AFailedChange : public ::testing::TestWithParam<EffectRow> {};

TEST_P(AFailedChange, IsRetriedStopsTheSendingOrIsDroppedAsItsFailureSays) {
    SyncFailure failure;
    failure.kind = GetParam().kind;
    // The same host serves for each row, since only the kind and the status vary.
    failure.host = "rss.example.org";
    failure.httpStatus = GetParam().httpStatus;
    EXPECT_EQ(EffectOf(failure), GetParam().effect);
}

using Kind = SyncFailure::Kind;
using Effect = SendFailureEffect;

// For Refused the status decides: 500, 503, 408 (request timeout) and 429 (too many requests) can
// pass with time, so the change is kept, while 400, 403, 404 and 410 give it up. A wrong login or
// a failed secure connection would meet the next change as well, so the sending stops.
INSTANTIATE_TEST_SUITE_P(Failures, AFailedChange,
                         ::testing::Values(EffectRow{Kind::Unreachable, 0, Effect::RetryLater},
                                           EffectRow{Kind::TimedOut, 0, Effect::RetryLater},
                                           EffectRow{Kind::HostNotFound, 0, Effect::RetryLater},
                                           EffectRow{Kind::UnexpectedAnswer, 0, Effect::RetryLater},
                                           EffectRow{Kind::RedirectRefused, 0, Effect::RetryLater},
                                           EffectRow{Kind::Refused, 500, Effect::RetryLater},
                                           EffectRow{Kind::Refused, 503, Effect::RetryLater},
                                           EffectRow{Kind::Refused, 408, Effect::RetryLater},
                                           EffectRow{Kind::Refused, 429, Effect::RetryLater},
                                           EffectRow{Kind::WrongLogin, 0, Effect::StopUntilAsked},
                                           EffectRow{Kind::SecureConnectionFailed, 0, Effect::StopUntilAsked},
                                           EffectRow{Kind::Refused, 400, Effect::DropChange},
                                           EffectRow{Kind::Refused, 403, Effect::DropChange},
                                           EffectRow{Kind::Refused, 404, Effect::DropChange},
                                           EffectRow{Kind::Refused, 410, Effect::DropChange}));

} // namespace
} // namespace tamsik
