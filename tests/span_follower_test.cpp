#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "SpanFollower.h"

namespace {

using Range = SpanFollower::Range;

struct Edit {
    int position, removed, added;
};

struct FollowCase {
    const char* what;
    std::vector<Edit> edits;
    Range recorded;
    std::optional<Range> now;
};

// A range of 10..15 in a long text, and one edit.
const FollowCase kFollowCases[] = {
    // Before and after.
    {"insert after the end", {{20, 0, 3}}, {10, 5}, Range{10, 5}},
    {"remove after the end", {{15, 4, 0}}, {10, 5}, Range{10, 5}},
    {"insert before", {{2, 0, 3}}, {10, 5}, Range{13, 5}},
    {"remove before", {{2, 3, 0}}, {10, 5}, Range{7, 5}},
    {"replace right before", {{7, 3, 1}}, {10, 5}, Range{8, 5}},
    // At the ends: inserted text is not part of the range.
    {"insert at the start", {{10, 0, 2}}, {10, 5}, Range{12, 5}},
    {"insert at the end", {{15, 0, 2}}, {10, 5}, Range{10, 5}},
    // Touched.
    {"insert inside", {{12, 0, 1}}, {10, 5}, std::nullopt},
    {"remove the first position", {{10, 1, 0}}, {10, 5}, std::nullopt},
    {"remove the last position", {{14, 1, 0}}, {10, 5}, std::nullopt},
    {"remove across the start", {{8, 3, 0}}, {10, 5}, std::nullopt},
    {"replace the whole text", {{0, 100, 100}}, {10, 5}, std::nullopt},
    // Empty ranges (a zero-length match).
    {"empty, insert at it", {{10, 0, 2}}, {10, 0}, Range{10, 0}},
    {"empty, remove up to it", {{8, 2, 0}}, {10, 0}, Range{8, 0}},
    {"empty, remove from it", {{10, 2, 0}}, {10, 0}, Range{10, 0}},
    {"empty, remove around it", {{9, 2, 0}}, {10, 0}, std::nullopt},
    // Several edits, typed and erased.
    {"typed before, one at a time", {{3, 0, 1}, {4, 0, 1}, {5, 0, 1}}, {10, 5}, Range{13, 5}},
    {"typed and erased before", {{3, 0, 1}, {4, 0, 1}, {4, 1, 0}}, {10, 5}, Range{11, 5}},
    {"typed on, then erased forward", {{9, 0, 1}, {10, 0, 1}, {11, 1, 0}}, {10, 5}, Range{11, 5}},
    {"erased back into it", {{16, 0, 2}, {14, 4, 0}}, {10, 5}, std::nullopt},
};

TEST(SpanFollowerTest, FollowsOneRangeThroughEdits) {
    for (const FollowCase& c : kFollowCases) {
        SpanFollower f;
        for (const Edit& e : c.edits) {
            f.edit(e.position, e.removed, e.added);
        }
        EXPECT_EQ(f.follow(c.recorded.start, c.recorded.count), c.now) << c.what;
        if (c.now && c.recorded.count > 0) {
            EXPECT_EQ(f.mapStart(c.recorded.start), c.now->start) << c.what;
        }
        if (c.now) {
            EXPECT_EQ(f.mapEnd(c.recorded.start + c.recorded.count), c.now->start + c.now->count)
                << c.what;
        }
    }
}

TEST(SpanFollowerTest, ResetForgetsEdits) {
    SpanFollower f;
    f.edit(0, 0, 5);
    EXPECT_FALSE(f.unedited());
    f.reset();
    EXPECT_TRUE(f.unedited());
    EXPECT_EQ(f.follow(3, 2), (Range{3, 2}));
}

// Random edits against a document of tokens: every original position is a token that remembers
// it, inserted text is new tokens, and a token is marked when text is inserted right before it. A
// non-empty range is kept exactly when its tokens are all still there, next to each other, and no
// text was ever inserted between two of them; it then starts where its first token stands.
TEST(SpanFollowerTest, AgreesWithATokenDocumentOnRandomEdits) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int length = 40;
        std::vector<int> doc(length);
        std::vector<bool> insertedBefore(length);
        for (int i = 0; i < length; ++i) {
            doc[i] = i;
        }
        SpanFollower f;
        int caret = static_cast<int>(random() % (length + 1));
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < edits; ++k) {
            const int size = static_cast<int>(doc.size());
            // Mostly typing or erasing at the caret, as a user does; sometimes anywhere.
            if (random() % 3 == 0) {
                caret = static_cast<int>(random() % (size + 1));
            }
            caret = std::min(caret, size);
            int removed = random() % 2 ? 0 : static_cast<int>(random() % 3);
            int added = static_cast<int>(random() % 3);
            int position = caret;
            if (removed > 0 && added == 0 && random() % 2) {
                position = std::max(0, caret - removed);  // Backspace
            }
            removed = std::min(removed, size - position);
            doc.erase(doc.begin() + position, doc.begin() + position + removed);
            if (added > 0 && position < static_cast<int>(doc.size()) && doc[position] >= 0) {
                insertedBefore[doc[position]] = true;
            }
            doc.insert(doc.begin() + position, added, -1);
            f.edit(position, removed, added);
            caret = position + added;
        }
        for (int s = 0; s < length; ++s) {
            for (int e = s + 1; e <= length; ++e) {
                const auto first = std::find(doc.begin(), doc.end(), s);
                std::optional<Range> expected;
                if (first != doc.end() && doc.end() - first >= e - s) {
                    bool contiguous = true;
                    for (int i = 0; i < e - s; ++i) {
                        contiguous = contiguous && *(first + i) == s + i &&
                                     (i == 0 || !insertedBefore[s + i]);
                    }
                    if (contiguous) {
                        expected = Range{static_cast<int>(first - doc.begin()), e - s};
                    }
                }
                ASSERT_EQ(f.follow(s, e - s), expected)
                    << "round " << round << " " << s << ".." << e;
                if (expected) {
                    ASSERT_EQ(f.mapStart(s), expected->start);
                    ASSERT_EQ(f.mapEnd(e), expected->start + expected->count);
                }
            }
        }
        for (int p = 0; p < length; ++p) {
            ASSERT_LE(f.mapStart(p), f.mapStart(p + 1));
            ASSERT_LE(f.mapEnd(p), f.mapEnd(p + 1));
        }
    }
}

}  // namespace
