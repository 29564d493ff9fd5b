#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamsik {

// A table keyed by a feed key as text that keeps its entries in the order they were entered. A
// replaced entry moves to the end: the scheduler walks the subscriptions in this order, so one
// whose settings were just changed comes last, as it always did.
template <typename Value>
class SubscriptionTable {
public:
    using Entry = std::pair<const std::string, Value>;

    SubscriptionTable() = default;
    SubscriptionTable(const SubscriptionTable& other) { *this = other; }
    SubscriptionTable& operator=(const SubscriptionTable& other) {
        if (this != &other) {
            clear();
            for (const Entry& entry : other) {
                Set(entry.first, entry.second);
            }
        }
        return *this;
    }
    // A moved list keeps its elements, so the index stays valid.
    SubscriptionTable(SubscriptionTable&&) noexcept = default;
    SubscriptionTable& operator=(SubscriptionTable&&) noexcept = default;
    ~SubscriptionTable() = default;

    // Enters `value` under `key`, at the end of the order, in place of any entry the key had.
    void Set(std::string key, Value value) {
        Remove(key);
        m_entries.emplace_back(key, std::move(value));
        m_index.emplace(std::move(key), std::prev(m_entries.end()));
    }

    // The key's value, or nullptr.
    const Value* Find(std::string_view key) const {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    // A copy of the key's value, or nothing.
    std::optional<Value> Get(std::string_view key) const {
        const Value* value = Find(key);
        return value == nullptr ? std::nullopt : std::optional<Value>(*value);
    }
    bool Contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    // False when the key had no entry.
    bool Remove(std::string_view key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return false;
        }
        m_entries.erase(found->second);
        m_index.erase(found);
        return true;
    }

    void clear() {
        m_index.clear();
        m_entries.clear();
    }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(m_entries.size());
        for (const Entry& entry : m_entries) {
            keys.push_back(entry.first);
        }
        return keys;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    std::list<Entry> m_entries;
    std::map<std::string, typename std::list<Entry>::iterator, std::less<>> m_index;
};

} // namespace tamsik
