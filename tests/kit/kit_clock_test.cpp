// Clock and random numbers.
#include <climits>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

std::vector<int> Draws(int seed, int max, int n) {
    SeedRandom(seed);
    std::vector<int> out;
    for (int i = 0; i < n; i++) out.push_back(GetRandom(max));
    return out;
}

TEST(KitRandom, StaysWithinZeroToMaxInclusive) {
    struct Case { int max; };
    const Case cases[] = {{1}, {3}, {639}, {5000}, {INT_MAX}};
    for (const Case& c : cases) {
        std::vector<int> v = Draws(1234, c.max, 4000);
        int lo = INT_MAX, hi = INT_MIN;
        for (int x : v) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        EXPECT_GE(lo, 0) << c.max;
        EXPECT_LE(hi, c.max) << c.max;
        if (c.max <= 3) {
            EXPECT_EQ(lo, 0) << c.max;  // both ends come up
            EXPECT_EQ(hi, c.max) << c.max;
        }
    }
    const int nonPositive[] = {0, -1, INT_MIN};
    for (int max : nonPositive) EXPECT_EQ(GetRandom(max), 0) << max;
}

TEST(KitRandom, ASeedGivesItsOwnRepeatableSequence) {
    EXPECT_EQ(Draws(2026 + 12 + 14, 99, 50), Draws(2026 + 12 + 14, 99, 50));
    EXPECT_NE(Draws(1, 99, 50), Draws(2, 99, 50));
    EXPECT_NE(Draws(0, 99, 50), std::vector<int>(50, 0));
}

TEST(KitClock, CounterAndDateAreSane) {
    int a = GetMilliseconds();
    SleepMilliseconds(2);
    int b = GetMilliseconds();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
    KitDateTime t = {};
    ASSERT_EQ(GetLocalDateTime(&t), 0);
    EXPECT_GE(t.Year, 2024);
    EXPECT_TRUE(t.Month >= 1 && t.Month <= 12);
    EXPECT_TRUE(t.Day >= 1 && t.Day <= 31);
    EXPECT_TRUE(t.Hour >= 0 && t.Hour <= 23);
    EXPECT_TRUE(t.Minute >= 0 && t.Minute <= 59);
    EXPECT_TRUE(t.Second >= 0 && t.Second <= 60);
    EXPECT_EQ(GetLocalDateTime(nullptr), -1);
}

}  // namespace
