#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sync/core/PendingChange.h"

namespace tamsik::test {

// The n-th change the queue probe appends. The kinds take turns and every mark names items and
// streams of its own, so that no change merges into another: after n appends the queue holds
// changes 0 to n - 1, each as it was made.
inline PendingChange NthChange(std::size_t n) {
    const std::string number = std::to_string(n);
    switch (n % 6) {
    case 0:
        return ItemsMarked{n % 12 == 0, {ItemId{n}, ItemId{UINT64_MAX - n}}};
    case 1:
        return FeedSubscribed{"https://example.org/flux-" + number + "?a=1&b=2",
                              "Flux n° " + number + " <été>", "Étiquette \"" + number + "\""};
    case 2:
        return StreamMarkedRead{"feed/" + number, static_cast<std::int64_t>(n) * 1'000'000};
    case 3:
        return StreamUnsubscribed{"feed/" + number};
    case 4:
        return SubscriptionChange{"feed/" + number, "Titre & " + number, {"user/-/label/Arrivée"}, {}};
    default:
        return LabelRenamed{"Ancien " + number, "Nouveau " + number};
    }
}

} // namespace tamsik::test
