// Tests: the pure arithmetic of the platform: letterboxing, pacing, clock and random numbers.
#include <set>

#include "fixture.h"
#include "present.h"
#include "system.h"

using namespace platform;

// Checks the platform's arithmetic on plain numbers, with no window or real waiting. Letterboxing
// and pacing run through tables of cases whose messages name the failing row; the clock is checked
// around its 32-bit wrap, and the generator by reseeding it and comparing what it draws.
TEST(LetterboxRect, WholeScalesFromTwoUpAndSmoothFitsBelow)
{
    // At 1920x1080 the ratios to 640x480 are 3 and 2.25; the smaller is cut to 2, giving 1280x960
    // with margins of 320 and 60. At 1366x768 the 1.6 is kept, giving 1024x768 with 171 on the
    // left.
    const struct
    {
        int w, h;
        ScreenRect expected;
    } cases[] = {
        {1920, 1080, {320, 60, 1280, 960, true}}, {1366, 768, {171, 0, 1024, 768, false}},
        {1280, 1024, {0, 32, 1280, 960, true}},   {3440, 1440, {760, 0, 1920, 1440, true}},
        {640, 480, {0, 0, 640, 480, false}},
    };
    for (const auto& c : cases) {
        const ScreenRect r = LetterboxRect(c.w, c.h, 640, 480);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(r.nearest, c.expected.nearest) << c.w << "x" << c.h;
    }
}

TEST(PaceFrame, NeverShowsMoreThanSixtyFramesASecond)
{
    const double p = kFramePeriodMs;
    // In each row dueAfter equals now plus wait: at 1007, a wait of p - 7 ends at 1000 + p.
    const struct
    {
        double due, now, wait, dueAfter;
        const char* what;
    } cases[] = {
        {1000, 1000, p, 1000 + p, "presenting returned at once: wait a whole period"},
        {1000, 1000 + p, 0, 1000 + p, "vsync at 60 Hz already waited"},
        {1000, 1007, p - 7, 1000 + p, "a 144 Hz display: wait out the rest"},
        {1000, 1100, 0, 1100, "late: no catching up, a new schedule from now"},
        {1000, 500, p, 500 + p, "the clock went back: start again"},
    };
    for (const auto& c : cases) {
        // PaceFrame updates its first argument, so each row works on a copy, and the call has to
        // come before the check of due.
        double due = c.due;
        EXPECT_NEAR(PaceFrame(due, c.now), c.wait, 1e-9) << c.what;
        EXPECT_NEAR(due, c.dueAfter, 1e-9) << c.what;
    }
    // A present that never waits settles at one frame a period.
    double due = 0, now = 0;
    for (int i = 0; i < 600; ++i) now += PaceFrame(due, now);
    // The tolerance is wider than in the table because 600 additions accumulate rounding error.
    EXPECT_NEAR(now, 600 * p, 1e-6);
}

TEST(Clock, DifferencesAndFramesSurviveTheWrap)
{
    EXPECT_EQ(ClockDiff(INT32_MIN + 5, INT32_MAX - 10), 16);
    EXPECT_EQ(ClockAdd(INT32_MAX, 16), INT32_MIN + 15);
    EXPECT_EQ(AnimFrame(599, 100, 6), 5);
    EXPECT_EQ(AnimFrame(600, 100, 6), 0);
    // INT32_MIN has no positive counterpart in 32 bits, so making the clock positive by negating
    // it would not work here.
    for (int32_t clock : {INT32_MIN, -1, -100, INT32_MIN + 12345}) {
        const int f = AnimFrame(clock, 100, 3);
        EXPECT_GE(f, 0);
        EXPECT_LT(f, 3);
    }
}

TEST(Rand, IsInclusiveOfBothBoundsInEitherOrder)
{
    SeedRnd(42);
    std::set<int> seen, reversed;
    for (int i = 0; i < 2000; ++i) {
        seen.insert(Rand(1, 4));
        reversed.insert(Rand(10, 4));
    }
    // Comparing whole sets checks both that no value of the range is missing and that none outside
    // it was drawn.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(reversed, (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Rand(7, 7), 7);
    SeedRnd(42);
    const int first = Rand(1, 1000000);
    SeedRnd(42);
    EXPECT_EQ(Rand(1, 1000000), first);  // a seed replays exactly
}
