// Tests: frame pacing against a made-up clock and display: frames shown at once and the wait
// after them, the learned margin, late frames, and the trust in the vertical blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/pacer.h"

using namespace platform;

namespace {

constexpr double kPeriod = kFramePeriodMs;

// A display whose presents either return at once (after copying for a fifth of a millisecond)
// or wait for its next vertical blank.
struct Display
{
    double blankPeriod = kPeriod;
    bool waits = false;
    bool missNext = false;  // the next present waits one blank longer
    double Present(double ready)
    {
        if (!waits) return ready + 0.2;
        const double blank = std::ceil((ready + 1e-9) / blankPeriod) * blankPeriod;
        const bool miss = missNext;
        missNext = false;
        return miss ? blank + blankPeriod : blank;
    }
};

// The game and the platform around the pacer: each frame the game needs `work` ms from getting
// control back to handing the frame over.
struct Session
{
    explicit Session(FramePacer p, Display d = {}) : pacer(p), display(d) {}
    FramePacer pacer;
    Display display;
    double now = 1000;
    bool hidden = false;
    std::vector<double> shown, wakes, gaps;  // gaps: from each show to the control going back
    int probes = 0;

    void Frame(double work)
    {
        const double ready = now + work;
        const double at = display.Present(ready);
        const double wake = pacer.Shown(ready, at, hidden);
        now = at;
        if (pacer.WantsProbe()) {
            ++probes;
            const double back = display.Present(now);
            pacer.Probed(now, back);
            now = back;
        }
        now = std::max(now, wake);
        shown.push_back(at);
        wakes.push_back(wake);
        gaps.push_back(now - at);
    }
    void Frames(int n, double work)
    {
        for (int i = 0; i < n; ++i) Frame(work);
    }
    // A frame whose picture had not changed: drawn in `work` ms, not shown.
    void Skip(double work)
    {
        now += work;
        now = std::max(now, pacer.Skipped(now, hidden));
        starts.push_back(now);
    }
    std::vector<double> starts;  // when control came back after each frame not shown
    double Interval(size_t i) const { return shown[i] - shown[i - 1]; }
};

}  // namespace

TEST(FramePacer, ShowsAtOnceAndWaitsAfterwardsUntilTheMarginBeforeTheNextFrame)
{
    Session run(FramePacer(false, 0));
    run.Frames(300, 1.5);
    const double margin = run.pacer.Margin(kPeriod);
    // What the frames needed (their work and the copy to the screen), a quarter more, and a
    // millisecond for what cannot be timed.
    EXPECT_NEAR(margin, 1.7 * 1.25 + 1.0, 1e-6);
    for (size_t i = 200; i < run.shown.size(); ++i) {
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6) << "frame " << i;
        // The sleep comes after the show and ends the margin before the next frame is due.
        EXPECT_NEAR(run.gaps[i], kPeriod - 1.7, 1e-6);
        EXPECT_NEAR(run.wakes[i] + margin - run.shown[i], kPeriod + margin - 1.7, 1e-6);
    }
    EXPECT_FALSE(run.pacer.TrustsVerticalBlank());
    EXPECT_EQ(run.probes, 0);
}

TEST(FramePacer, ASlowFrameWidensTheMarginUntilItIsForgotten)
{
    Session run(FramePacer(false, 0));
    run.Frames(200, 1.0);
    const double usual = run.pacer.Margin(kPeriod);
    run.Frame(6.0);
    const double widened = run.pacer.Margin(kPeriod);
    EXPECT_NEAR(widened, 6.2 * 1.25 + 1.0, 1e-6);
    run.Frames(10, 1.0);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), widened, 1e-9);  // shows stay on time meanwhile
    for (size_t i = run.shown.size() - 9; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6);
    run.Frames(120, 1.0);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), usual, 1e-9);
    // However slow the frames, at least 2 ms of every period is slept.
    run.Frames(200, 15.0);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), kPeriod - 2.0, 1e-6);
}

TEST(FramePacer, ALateFrameKeepsTheScheduleAndOnlyAStallStartsANewOne)
{
    Session run(FramePacer(false, 0));
    run.Frames(100, 1.0);
    const double margin = run.pacer.Margin(kPeriod);
    // Late by a few milliseconds (a busy machine): the next frame is due where it was, and
    // the slow frame widens the margin. Late by five seconds (the game-over pause): a new
    // schedule, the wait after it whole, and nothing learned.
    run.Frame(margin + 4.0);
    size_t late = run.shown.size() - 1;
    const double widened = run.pacer.Margin(kPeriod);
    EXPECT_GT(widened, margin + 4);
    run.Frames(5, 1.0);
    // The next frame is shown by its time on the old schedule, however much earlier the
    // widened margin has it start.
    EXPECT_NEAR(run.shown[late + 1] - run.shown[late - 1], 2 * kPeriod - (widened - margin), 1e-6);
    for (size_t i = late + 2; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6);
    run.Frame(widened + 5000.0);
    late = run.shown.size() - 1;
    EXPECT_NEAR(run.gaps[late], kPeriod - widened, 1e-6);
    run.Frames(5, 1.0);
    for (size_t i = late + 2; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), widened, 1e-9);
    run.Frames(200, 1.0);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), margin, 1e-9);
}

// A machine too slow for the drawing: frames that need about a period or more (and a fifth of
// a millisecond to reach the screen) come as often as they can be drawn, up to 60 a second,
// never slowed further by waits of ours.
TEST(FramePacer, SlowFramesComeAsFastAsTheyCanBeDrawn)
{
    const struct
    {
        double work, framesPerSecond;
    } cases[] = {{16.0, 60.0}, {16.5, 1000.0 / 16.7}, {20.0, 1000.0 / 20.2}};
    for (const auto& c : cases) {
        Session run(FramePacer(false, 0));
        run.Frames(60, c.work);
        const size_t settled = run.shown.size();
        run.Frames(120, c.work);
        const double seconds = (run.shown.back() - run.shown[settled - 1]) / 1000.0;
        EXPECT_NEAR(120 / seconds, c.framesPerSecond, 0.2) << c.work << " ms a frame";
    }
}

TEST(FramePacer, ATrustedBlankIsTheScheduleWithNoCapOfOurs)
{
    // A 60.05 Hz monitor: our own 60 Hz cap would make it show a frame twice now and then.
    Session run(FramePacer(true, 60), Display{1000.0 / 60.05, true});
    run.Frames(600, 1.5);
    EXPECT_TRUE(run.pacer.TrustsVerticalBlank());
    int checks = 0;
    for (size_t i = 100; i < run.shown.size(); ++i) {
        EXPECT_NEAR(run.Interval(i), 1000.0 / 60.05, 1e-6) << "frame " << i << " missed a blank";
        // The wait ends the margin before the next blank; one frame in 30 is handed over at
        // once, to check that the blank still waits.
        if (run.gaps[i] == 0) {
            ++checks;
            continue;
        }
        EXPECT_NEAR(run.gaps[i], kPeriod - run.pacer.Margin(kPeriod), 1e-6);
    }
    EXPECT_NEAR(checks, 500 / 30.0, 1);
    EXPECT_EQ(run.probes, 0);
}

// A still picture is not shown; where the blank paced the frames, nothing waits for it then,
// and the game keeps to its own frame period instead of running frames back to back.
TEST(FramePacer, FramesNotShownKeepThePeriodWithoutTheBlank)
{
    for (const bool blank : {true, false}) {
        Session run(FramePacer(blank, 60), Display{kPeriod, blank});
        run.Frames(200, 1.5);
        const double stillFrom = run.now;
        for (int i = 0; i < 600; ++i) run.Skip(0.3);
        for (size_t i = 1; i < run.starts.size(); ++i)
            EXPECT_NEAR(run.starts[i] - run.starts[i - 1], kPeriod, 0.01) << "frame " << i;
        EXPECT_NEAR(run.now - stillFrom, 600 * kPeriod, kPeriod);
        run.Frames(200, 1.5);  // moving again
        EXPECT_EQ(run.pacer.TrustsVerticalBlank(), blank);
        for (size_t i = 250; i < run.shown.size(); ++i)
            EXPECT_NEAR(run.Interval(i), kPeriod, blank ? 1e-6 : 0.5) << "frame " << i;
    }
}

TEST(FramePacer, AMissedBlankWidensTheMargin)
{
    Session run(FramePacer(true, 60), Display{kPeriod, true});
    run.Frames(200, 1.0);
    const double margin = run.pacer.Margin(kPeriod);
    run.display.missNext = true;  // handed over in time, but presenting took longer than we saw
    run.Frames(3, 1.0);
    EXPECT_NEAR(run.Interval(200), 2 * kPeriod, 1e-6);
    EXPECT_NEAR(run.pacer.Margin(kPeriod), margin + 1.0, 0.01);
    EXPECT_TRUE(run.pacer.TrustsVerticalBlank());
}

TEST(FramePacer, TrustInTheBlankIsLostWhenItDoesNotWaitAndComesBack)
{
    Session run(FramePacer(true, 60), Display{kPeriod, true});
    run.Frames(100, 1.0);
    ASSERT_TRUE(run.pacer.TrustsVerticalBlank());

    // Minimised, the driver stops waiting: we pace, and the spell is not held against the blank.
    run.display.waits = false;
    run.hidden = true;
    run.Frames(300, 1.0);
    for (size_t i = run.shown.size() - 100; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6);
    run.display.waits = true;
    run.hidden = false;
    run.Frames(100, 1.0);
    EXPECT_TRUE(run.pacer.TrustsVerticalBlank());

    // Shown and not waiting: lost within two checks, and from then on we pace, never faster
    // than 60 frames a second.
    run.display.waits = false;
    run.Frames(60, 1.0);
    EXPECT_FALSE(run.pacer.TrustsVerticalBlank());
    run.Frames(100, 1.0);
    for (size_t i = run.shown.size() - 50; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.Interval(i), kPeriod, 1e-6);

    // Waiting again: three probes that wait a blank bring the trust back.
    run.display.waits = true;
    const int probes = run.probes;
    run.Frames(3 * 120, 1.0);
    EXPECT_TRUE(run.pacer.TrustsVerticalBlank());
    EXPECT_EQ(run.probes - probes, 3);
}

TEST(FramePacer, OnlyABlankNearSixtyHertzIsTrusted)
{
    EXPECT_TRUE(FramePacer(true, 60).TrustsVerticalBlank());
    EXPECT_TRUE(FramePacer(true, 50).TrustsVerticalBlank());
    EXPECT_FALSE(FramePacer(true, 144).TrustsVerticalBlank());  // we pace a faster display
    EXPECT_FALSE(FramePacer(true, 0).TrustsVerticalBlank());    // an unknown rate
    EXPECT_FALSE(FramePacer(false, 60).TrustsVerticalBlank());  // no vertical blank asked for
    // On a 144 Hz display that waits, our 60 Hz schedule holds.
    Session run(FramePacer(true, 144), Display{1000.0 / 144, true});
    run.Frames(300, 1.0);
    double total = run.shown.back() - run.shown[100];
    EXPECT_NEAR(total / 199, kPeriod, 0.5);
    EXPECT_EQ(run.probes, 0);
}
