// Tests: the platform's own services: the millisecond clock and its wrap, and the random
// generator.
#include <set>
#include <vector>

#include "fixture.h"
#include "input/input.h"
#include "os/os.h"
#include "system.h"

using namespace platform;

// Checks the clock arithmetic where 32-bit milliseconds wrap, the clock against the system's
// uptime, and random draws against their seed. The clock and generator functions are called
// directly, except in one test that runs the program with a set clock and compares the draws
// recorded by the seam.
TEST(Clock, DifferencesAndFramesSurviveTheWrap)
{
    // Ten steps reach INT32_MAX, one more wraps to INT32_MIN, and five follow: 16.
    EXPECT_EQ(ClockDiff(INT32_MIN + 5, INT32_MAX - 10), 16);
    EXPECT_EQ(ClockAdd(INT32_MAX, 16), INT32_MIN + 15);
    EXPECT_EQ(AnimFrame(599, 100, 6), 5);
    EXPECT_EQ(AnimFrame(600, 100, 6), 0);
    // C++ division and remainder keep the sign, so a plain -100 / 100 % 3 would give -1, outside
    // the frames.
    for (int32_t clock : {INT32_MIN, -1, -100, INT32_MIN + 12345}) {
        const int f = AnimFrame(clock, 100, 3);
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 3);
    }
}

TEST(Clock, FollowsTheSystemUptimeInMilliseconds)
{
    seam::Reset();
    const auto uptime = [] {
        return static_cast<int32_t>(
            static_cast<uint32_t>(static_cast<uint64_t>(os::MonotonicMs())));
    };
    // Reading the uptime on both sides brackets the clock, and ClockDiff keeps the comparison
    // valid if the wrap falls in between.
    const int32_t before = uptime();
    const int32_t clock = Millisecs();
    const int32_t after = uptime();
    EXPECT_GE(ClockDiff(clock, before), 0);
    EXPECT_GE(ClockDiff(after, clock), 0);
    EXPECT_LE(ClockDiff(after, before), 50);
}

TEST(Clock, StartsAtDifferentUptimesDrawDifferently)
{
    // The first title frame of a run: its twinkling dots are the first draws after the seed.
    const auto firstDraws = [](int32_t uptime) {
        std::vector<seam::RandomDraw> draws;
        RunProgramWith(
            [uptime] {
                seam::SetClock(uptime);
                seam::RecordRandomDraws(true);
            },
            [&] {
                draws = seam::RandomDraws();
                seam::ScriptPress(Millisecs(), kKeyEscape);
            });
        return draws;
    };
    // The third run repeats the first uptime after a different one, so equal draws also show that
    // nothing carried over between runs.
    const auto a = firstDraws(123456), b = firstDraws(123457), again = firstDraws(123456);
    ASSERT_EQ(a.size(), 357u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, again);
}

TEST(Rand, IsInclusiveOfBothBoundsInEitherOrder)
{
    SeedRnd(42);
    std::set<int> seen, reversed;
    for (int i = 0; i < 2000; ++i) {
        seen.insert(Rand(1, 4));
        reversed.insert(Rand(10, 4));
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(reversed, (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Rand(7, 7), 7);
    SeedRnd(42);
    const int first = Rand(1, 1000000);
    SeedRnd(42);
    EXPECT_EQ(Rand(1, 1000000), first);  // a seed replays exactly
}
