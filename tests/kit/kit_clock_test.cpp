// Clock and random numbers.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

// Reseeds before drawing, so equal arguments always give equal vectors.
std::vector<int> Draws(int seed, int max, int n) {
    SeedRandom(seed);
    std::vector<int> out;
    for (int i = 0; i < n; i++) out.push_back(GetRandom(max));
    return out;
}

TEST(KitRandom, StaysWithinZeroToMaxInclusive) {
    struct Case {
        int max;
    };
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
        // Larger maxima check only the bounds.
        if (c.max <= 3) {
            EXPECT_EQ(lo, 0) << c.max;  // both ends come up
            EXPECT_EQ(hi, c.max) << c.max;
        }
    }
    const int nonPositive[] = {0, -1, INT_MIN};
    // A max of 0 or below gives 0, down to INT_MIN.
    for (int max : nonPositive) EXPECT_EQ(GetRandom(max), 0) << max;
}

TEST(KitRandom, ASeedGivesItsOwnRepeatableSequence) {
    EXPECT_EQ(Draws(2026 + 12 + 14, 99, 50), Draws(2026 + 12 + 14, 99, 50));
    EXPECT_NE(Draws(1, 99, 50), Draws(2, 99, 50));
    // Seed 0 still yields a sequence that is not all zeros.
    EXPECT_NE(Draws(0, 99, 50), std::vector<int>(50, 0));
}

// Run only in a fresh process by the test below: the first draws of a
// generator nobody has seeded.
TEST(KitRandomFresh, DISABLED_PrintFirstDraws) {
    UseHeadlessDrivers();
    ChangeWindowMode(1);
    ASSERT_EQ(KitInit(), 0);
    for (int i = 0; i < 8; i++) printf("draw %d\n", GetRandom(999));
    KitShutdown();
}

// Runs this same test binary again through /proc/<pid>/exe, a Linux path, with only the disabled
// test enabled, and keeps its "draw " lines; a failed popen gives "".
std::string FreshDraws() {
    std::string command = "/proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests"
                          " --gtest_filter=KitRandomFresh.DISABLED_PrintFirstDraws";
    FILE* pipe = popen(command.c_str(), "r");
    std::string draws;
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe)) {
        if (strncmp(line, "draw ", 5) == 0) draws += line;
    }
    if (pipe) pclose(pipe);
    return draws;
}

TEST(KitRandom, StartsFromTheSameStateInEveryRun) {
    std::string first = FreshDraws();
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 8);
    // A second fresh process must print the same eight draws, so a generator nobody seeded starts
    // from a fixed state.
    EXPECT_EQ(FreshDraws(), first);
}

TEST(KitClock, CounterAndDateAreSane) {
    int a = GetMilliseconds();
    SleepMilliseconds(2);
    int b = GetMilliseconds();
    EXPECT_GE(a, 0);
    // The counter never goes back across a 2 ms sleep.
    EXPECT_GE(b, a);
    KitDateTime t = {};
    ASSERT_EQ(GetLocalDateTime(&t), 0);
    EXPECT_GE(t.Year, 2024);
    EXPECT_TRUE(t.Month >= 1 && t.Month <= 12);
    EXPECT_TRUE(t.Day >= 1 && t.Day <= 31);
    EXPECT_TRUE(t.Hour >= 0 && t.Hour <= 23);
    EXPECT_TRUE(t.Minute >= 0 && t.Minute <= 59);
    // Up to 60 allows for a leap second.
    EXPECT_TRUE(t.Second >= 0 && t.Second <= 60);
    EXPECT_EQ(GetLocalDateTime(nullptr), -1);
}

}  // namespace
