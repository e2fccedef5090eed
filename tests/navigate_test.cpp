#include <gtest/gtest.h>

#include "FindFrom.h"

namespace {

TEST(FindFromTest, Cases) {
    struct Case {
        const char* text;
        const char* needle;
        int start;
        bool ignoreCase;
        int expected;
    };
    const Case cases[] = {
        // From a start on; 0 and below count as 1.
        {"abcabc", "bc", 3, false, 5},
        {"abcabc", "bc", 2, false, 2},
        {"abcabc", "bc", 0, false, 2},
        {"abcabc", "bc", -5, false, 2},
        {"abcabc", "bc", 6, false, -1},
        {"abcabc", "c", 6, false, 6},
        {"abcabc", "c", 7, false, -1},
        // ASCII capitals fold only with ignoreCase, on both sides.
        {"abc", "C", 1, true, 3},
        {"abc", "C", 1, false, -1},
        {"ABC", "bc", 1, true, 2},
        // Empty text or needle.
        {"abc", "", 1, false, -1},
        {"", "a", 1, false, -1},
        // Overlapping occurrences, one byte after the previous hit.
        {"aaaa", "aa", 2, false, 2},
        {"aaaa", "aa", 4, false, -1},
        // Bytes, not characters: a hit may begin on a second byte; the fold touches it too.
        {"\xB0"
         "Ab",
         "Ab", 1, false, 2},
        {"\xB0"
         "ab",
         "Ab", 1, true, 2},
        // The needle must lie inside the text.
        {"ab", "abc", 1, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findFrom(c.text, c.needle, c.start, c.ignoreCase), c.expected)
            << Text(c.text) << " / " << Text(c.needle) << " from " << c.start;
    }
}

}  // namespace
