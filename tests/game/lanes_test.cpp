// Tests: Scuttlers entering the lanes, the hold, the warning and the slide.
#include <algorithm>

#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"
#include "system.h"

using namespace platform;

using LanesTest = InPlayTest;

TEST_F(LanesTest, TheFirstScuttlerEntersOnTick102AtAnEdgeOfALane)
{
    int tick = 0;
    while (ScuttlersOnBoard() == 0 && tick < 200) {
        UpdateLanes();
        ++tick;
    }
    EXPECT_EQ(tick, 102);
    int found = 0;
    for (int r = kFirstLane; r <= kLastLane; ++r)
        found += (grid[kLeftEdge][r] != 0) + (grid[kRightEdge][r] != 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(rowTimer, 100);
}

TEST_F(LanesTest, ConsecutiveEntriesNeverShareALane)
{
    std::vector<int> lanes;
    for (int entry = 0; entry < 300; ++entry) {
        rowTimer = 0;
        UpdateLanes();
        lanes.push_back(nextLane);
        EXPECT_TRUE(nextSide == 1 || nextSide == -1);
        EXPECT_GE(nextLane, kFirstLane);
        EXPECT_LE(nextLane, kLastLane);
        ClearGrid();
    }
    for (size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i], lanes[i - 1]) << i;
}

TEST_F(LanesTest, AnEntryPushesItsSideOfTheLaneOneCellInward)
{
    nextLane = 6;
    nextSide = 1;
    grid[0][6] = 2;
    grid[3][6] = 3;
    grid[15][6] = 4;  // the other side stays put
    rowTimer = 0;
    UpdateLanes();
    EXPECT_EQ(grid[1][6], 2);
    EXPECT_EQ(grid[4][6], 3);
    EXPECT_EQ(grid[3][6], 0);
    EXPECT_GE(grid[0][6], 1);
    EXPECT_LE(grid[0][6], 4);
    EXPECT_EQ(grid[15][6], 4);

    nextLane = 9;
    nextSide = -1;
    grid[19][9] = 1;
    grid[13][9] = 2;
    rowTimer = 0;
    UpdateLanes();
    EXPECT_EQ(grid[18][9], 1);
    EXPECT_EQ(grid[12][9], 2) << "pushed into the zone";
    EXPECT_NE(grid[19][9], 0);
}

TEST_F(LanesTest, AnEntryTickDrawsColourThenLaneUntilNewThenSide)
{
    using Draw = seam::RandomDraw;
    // A game's start draws the shell's colour, and nothing else.
    seam::RecordRandomDraws(true);
    StartGame();
    ASSERT_EQ(seam::RandomDraws().size(), 1u);
    EXPECT_EQ(seam::RandomDraws()[0].a, 1);
    EXPECT_EQ(seam::RandomDraws()[0].b, 4);
    for (int side : {0, 1, -1}) {
        for (int run = 0; run < 20; ++run) {
            nextSide = side;
            nextLane = kFirstLane + run % 7;
            const int previousLane = nextLane;
            rowTimer = 0;
            seam::RecordRandomDraws(true);
            UpdateLanes();
            std::vector<Draw> draws = seam::RandomDraws();
            const int entering = side == 1    ? grid[kLeftEdge][previousLane]
                                 : side == -1 ? grid[kRightEdge][previousLane]
                                              : 0;
            // The new Scuttler's colour only when an entry was pending.
            if (side != 0) {
                ASSERT_FALSE(draws.empty());
                EXPECT_EQ(draws.front(), (Draw{1, 4, entering}));
                draws.erase(draws.begin());
            }
            // The lane again and again until it differs, then the side, and nothing more.
            ASSERT_GE(draws.size(), 2u);
            for (size_t i = 0; i + 1 < draws.size(); ++i) {
                EXPECT_EQ(draws[i].a, kFirstLane);
                EXPECT_EQ(draws[i].b, kLastLane);
                EXPECT_EQ(draws[i].value == previousLane, i + 2 < draws.size()) << i;
            }
            EXPECT_EQ(draws[draws.size() - 2].value, nextLane);
            EXPECT_EQ(draws.back(), (Draw{1, 2, nextSide == 1 ? 1 : 2}));
            ClearGrid();
        }
    }
}

TEST_F(LanesTest, APushIntoTheZoneLosesUnlessTheShellClearsItInTheSameFrame)
{
    for (bool shellComing : {false, true}) {
        StartGame();
        ClearGrid();
        effects.clear();
        grid[6][5] = 3;
        nextLane = 5;
        nextSide = 1;
        rowTimer = 0;
        if (shellComing) {
            // Thrown left from column 10 a tick ago: column 8 this tick, 7 the next.
            pimX = 10;
            pimY = 5;
            shellFlying = 1;
            shellX = 9;
            shellY = 5;
            shellDir = -1;
            shellColour = 3;
        }
        lastTickTime = ClockAdd(Millisecs(), -32);  // a frame of two ticks
        RunFrame();
        ASSERT_EQ(ticksDue, 2);
        EXPECT_EQ(gameState, shellComing ? kPlaying : kLost) << shellComing;
        EXPECT_EQ(grid[7][5], shellComing ? 0 : 3);
    }
}

TEST_F(LanesTest, AShellFlyingAtTheEntryEdgeHoldsTheTimerAtTwentyFive)
{
    nextLane = 8;
    nextSide = -1;  // the entry comes from the right
    shellFlying = 1;
    shellY = 8;
    const struct
    {
        int dir, lane, timerAfter;
    } cases[] = {{1, 8, 25}, {-1, 8, 20}, {1, 7, 20}};
    for (const auto& c : cases) {
        shellDir = c.dir;
        shellY = c.lane;
        rowTimer = 30;
        for (int i = 0; i < 10; ++i) UpdateLanes();
        EXPECT_EQ(rowTimer, c.timerAfter) << "dir " << c.dir << " lane " << c.lane;
    }
    // Held at 5: the warning sound starts again on every tick.
    shellDir = 1;
    shellY = 8;
    rowTimer = 5;
    seam::ClearSoundLog();
    for (int i = 0; i < 4; ++i) UpdateLanes();
    EXPECT_EQ(rowTimer, 5);
    EXPECT_EQ(StartsOf(breakSound.get()), 4);
    // Once the shell turns, the count goes on, and an entry tick comes whatever the shell does.
    shellFlying = 0;
    for (int i = 0; i < 5; ++i) UpdateLanes();
    EXPECT_EQ(rowTimer, 0);
    shellFlying = 1;
    UpdateLanes();
    EXPECT_EQ(rowTimer, 100);

    // Thrown at timer 3, in the middle of the glide: the timer and the 8-pixel slide freeze
    // until the shell turns.
    nextSide = -1;
    nextLane = 8;
    shellDir = 1;
    shellY = 8;
    grid[19][8] = 2;
    rowTimer = 4;
    shellFlying = 0;
    UpdateLanes();
    ASSERT_EQ(rowTimer, 3);
    shellFlying = 1;
    // The Scuttler's leftmost pixel, seen through the lit warning over its cell.
    const auto leftmost = [] {
        GameTest::Fill(0, 0, 0);
        DrawScuttlers();
        for (int x = 560; x < 640; ++x) {
            const Rgb c = CanvasAt(x, 8 * 32 + 16);
            if (c != (Rgb{0, 0, 0}) && c != (Rgb{128, 0, 0})) return x;
        }
        return -1;
    };
    const int frozenAt = leftmost();
    for (int i = 0; i < 6; ++i) {
        UpdateLanes();
        EXPECT_EQ(rowTimer, 3);
        EXPECT_EQ(leftmost(), frozenAt);
    }
    shellFlying = 0;
    UpdateLanes();
    EXPECT_EQ(leftmost(), frozenAt - 8) << "the glide goes on once the shell has turned";
    grid[19][8] = 0;
    // Held at 25, the warning stays lit (25 mod 20 is 5).
    shellFlying = 1;
    rowTimer = 26;
    for (int i = 0; i < 5; ++i) {
        UpdateLanes();
        EXPECT_EQ(rowTimer, 25);
        GameTest::Fill(0, 0, 0);
        DrawScuttlers();
        EXPECT_EQ(CanvasAt(620, 8 * 32 + 4), (Rgb{128, 0, 0})) << "tick " << i;
    }
}

TEST_F(LanesTest, TheWarningFlashesTenTicksOnAndTenOffAtTheEntryEdge)
{
    nextLane = 5;
    const struct
    {
        int timer;
        bool lit;
    } cases[] = {{100, true}, {99, false}, {90, false}, {89, true}, {80, true}, {79, false},
                 {30, false}, {29, true},  {10, false}, {9, true},  {0, true}};
    for (int side : {1, -1}) {
        nextSide = side;
        const int x = side == 1 ? 0 : 608, outside = side == 1 ? 32 : 607;
        for (const auto& c : cases) {
            rowTimer = c.timer;
            Fill(0, 0, 0);
            DrawScuttlers();
            EXPECT_EQ(CanvasAt(x, 160), c.lit ? (Rgb{128, 0, 0}) : (Rgb{0, 0, 0}))
                << c.timer << " side " << side;
            EXPECT_EQ(CanvasAt(x + 31, 191), CanvasAt(x, 160));
            EXPECT_EQ(CanvasAt(outside, 170), (Rgb{0, 0, 0}));
        }
    }
    SetColour(255, 255, 255);
    FillRect(0, 0, 1, 1);  // left in alpha blending and white
    EXPECT_EQ(CanvasAt(0, 0), (Rgb{255, 255, 255}));
}

// Leftmost lit pixel of a lane's row at the height of a Scuttler's body.
static int LeftmostInRow(int y, int fromX, int toX)
{
    for (int x = fromX; x < toX; ++x)
        if (CanvasAt(x, y) != (Rgb{0, 0, 0})) return x;
    return -1;
}

TEST_F(LanesTest, TheEntrySideGlidesInOverTheLastFourTicks)
{
    nextLane = 5;
    grid[2][5] = 1;   // left feed
    grid[16][5] = 1;  // right feed
    const int y = 5 * 32 + 16;
    auto draw = [&](int timer, int side) {
        nextSide = side;
        rowTimer = timer;
        Fill(0, 0, 0);
        DrawScuttlers();
        return std::make_pair(LeftmostInRow(y, 32, 200), LeftmostInRow(y, 450, 630));
    };
    const auto rest = draw(11, 1);  // timer 11: warning dark, no glide
    for (int timer : {3, 2, 1}) {
        const auto left = draw(timer, 1);
        EXPECT_EQ(left.first - rest.first, (4 - timer) * 8) << timer;
        EXPECT_EQ(left.second, rest.second) << "the far side does not move";
        const auto right = draw(timer, -1);
        EXPECT_EQ(right.second - rest.second, -(4 - timer) * 8) << timer;
        EXPECT_EQ(right.first, rest.first);
    }
}
