/*
 * Checks the tray tool tip text against a table of version, unread count and expected string.
 */
#include "app/core/TrayToolTip.h"

#include <vector>

#include <gtest/gtest.h>

namespace tamsik {
namespace {

TEST(TrayToolTip, NamesTheUnreadItemsAfterTheVersionWhileThereAreAny) {
    struct Case {
        const char* version;
        int unread;
        const char* tip;
    };
    // Both 0 and -3 give the bare version, so the suffix needs a count above zero. A count of 1
    // keeps the plural wording.
    for (const Case& row : std::vector<Case>{{"3.1", 0, "Tamsik 3.1"},
                                             {"3.1", 1, "Tamsik 3.1 \u2014 1 messages non lus"},
                                             {"3.1", 250, "Tamsik 3.1 \u2014 250 messages non lus"},
                                             {"4.0", 7, "Tamsik 4.0 \u2014 7 messages non lus"},
                                             {"3.1", -3, "Tamsik 3.1"}}) {
        EXPECT_EQ(TrayToolTip(row.version, row.unread), row.tip) << row.unread;
    }
}

} // namespace
} // namespace tamsik
