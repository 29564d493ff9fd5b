#pragma once

#include <filesystem>
#include <string>

namespace tamsik::test {

// A fixture file beside the feed document tests.
inline std::filesystem::path FeedFixture(const std::string& name) {
    return std::filesystem::path(TAMSIK_TEST_FIXTURES) / "subscriptions" / "core" / "fixtures" / name;
}

} // namespace tamsik::test
