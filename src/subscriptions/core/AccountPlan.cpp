#include "subscriptions/core/AccountPlan.h"

#include <algorithm>
#include <map>
#include <set>

namespace tamsik {
namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

AccountPlan PlanAccountMatch(const std::vector<LocalAccountLabel>& localLabels,
                             const std::vector<LocalAccountSubscription>& local,
                             const std::vector<std::string>& serverLabels,
                             const std::vector<AccountSubscription>& server) {
    AccountPlan plan;

    // The server's subscriptions by stream id, the first of each.
    std::map<std::string, const AccountSubscription*> listed;
    std::vector<const AccountSubscription*> serverInOrder;
    for (const AccountSubscription& subscription : server) {
        if (listed.emplace(subscription.streamId, &subscription).second) {
            serverInOrder.push_back(&subscription);
        }
    }

    std::vector<std::string> wantedLabels;
    const auto want = [&wantedLabels](const std::string& name) {
        if (!name.empty() && !Contains(wantedLabels, name)) {
            wantedLabels.push_back(name);
        }
    };
    for (const std::string& name : serverLabels) {
        want(name);
    }
    for (const AccountSubscription* subscription : serverInOrder) {
        want(subscription->label);
    }

    // The local label of each name, the first one.
    std::map<std::string, std::string> labelKeyOfName;
    for (const LocalAccountLabel& label : localLabels) {
        const bool first = labelKeyOfName.emplace(label.name, label.key).second;
        if (!first || !Contains(wantedLabels, label.name)) {
            plan.labelsToRemove.push_back(label.key);
        }
    }
    for (const std::string& name : wantedLabels) {
        if (labelKeyOfName.count(name) == 0) {
            plan.labelsToAdd.push_back(name);
        }
    }

    std::set<std::string> kept;
    for (const LocalAccountSubscription& subscription : local) {
        const std::string& streamId = subscription.subscription.streamId;
        const auto found = listed.find(streamId);
        if (found == listed.end() || !kept.insert(streamId).second) {
            plan.subscriptionsToRemove.push_back(subscription.key);
            continue;
        }
        const AccountSubscription& wanted = *found->second;
        // A label of the same name that is not the first one goes: its subscriptions move.
        const auto firstOfName = labelKeyOfName.find(wanted.label);
        const bool inPlace = wanted.label.empty() ? subscription.labelKey.empty()
                                                  : firstOfName != labelKeyOfName.end() &&
                                                        firstOfName->second == subscription.labelKey;
        if (!inPlace) {
            plan.moves.push_back({subscription.key, wanted.label});
        }
        if (subscription.subscription.title != wanted.title) {
            plan.renames.push_back({subscription.key, wanted.title});
        }
        if (subscription.subscription.url != wanted.url) {
            plan.readdresses.push_back({subscription.key, wanted.url});
        }
    }
    for (const AccountSubscription* subscription : serverInOrder) {
        if (kept.count(subscription->streamId) == 0) {
            plan.subscriptionsToAdd.push_back(*subscription);
        }
    }
    return plan;
}

} // namespace tamsik
