// Tests: pausing a game with P or by losing the focus, and what the pause lets through.
#include <algorithm>

#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

// What a pause must leave as it was.
struct Snapshot
{
    std::vector<int> cells;
    std::vector<float> numbers;
    bool operator==(const Snapshot& o) const { return cells == o.cells && numbers == o.numbers; }
};

Snapshot Take()
{
    Snapshot s;
    for (auto& column : grid) s.cells.insert(s.cells.end(), column, column + kGridRows);
    s.numbers = {static_cast<float>(score),
                 static_cast<float>(rowTimer),
                 static_cast<float>(nextLane),
                 static_cast<float>(nextSide),
                 static_cast<float>(moveSteps),
                 static_cast<float>(shellFlying),
                 static_cast<float>(shellX),
                 static_cast<float>(shellColour),
                 static_cast<float>(pimFacing),
                 pimX,
                 pimY,
                 static_cast<float>(effects.size()),
                 static_cast<float>(gameState)};
    return s;
}

class PauseTest : public InPlayTest
{
  protected:
    void SetUp() override
    {
        InPlayTest::SetUp();
        EveryFrame([] { seam::AdvanceClock(16); });
        // Play a while, with a shell in flight and Pim on his way somewhere.
        for (int i = 0; i < 150; ++i) RunFrame();
        grid[3][6] = 2;
        seam::ScriptPress(Millisecs(), kKeySpace);
        seam::ScriptKey(Millisecs(), kKeyUp, true);
        for (int i = 0; i < 3; ++i) RunFrame();
        seam::ScriptKey(Millisecs(), kKeyUp, false);
        RunFrame();
    }
};

}  // namespace

TEST_F(PauseTest, TenSecondsPausedChangeNothingAndTheNextFrameRunsOneTick)
{
    ASSERT_EQ(shellFlying, 1);
    const Snapshot before = Take();
    const int32_t start = Millisecs();
    const int presentsBefore = seam::PresentCount();
    seam::ScriptPress(ClockAdd(start, 10000), kKeyP);
    EXPECT_FALSE(RunPause());
    EXPECT_TRUE(Take() == before) << "a pause changed the game";
    EXPECT_GE(seam::PresentCount() - presentsBefore, 10000 / 16) << "presented at the usual pace";
    RunFrame();
    EXPECT_EQ(ticksDue, 1) << "no time is owed for the pause";
    RunFrame();
    EXPECT_LE(ticksDue, 1);
}

// A paused game stands still: its still is drawn and shown once, and then nothing until P,
// whose frame shows the game again at once.
TEST_F(PauseTest, ThePauseShowsItsStillOnceAndNothingMoreUntilP)
{
    seam::CheckDamage(true);
    const int shownBefore = seam::ShownCount(), presentsBefore = seam::PresentCount();
    seam::ScriptPress(ClockAdd(Millisecs(), 2000), kKeyP);
    EXPECT_FALSE(RunPause());
    EXPECT_GE(seam::PresentCount() - presentsBefore, 2000 / 16) << "the pause keeps its pace";
    EXPECT_EQ(seam::ShownCount() - shownBefore, 1) << "the still, once";
    const uint32_t paused = seam::LastPresented()[240 * kCanvasWidth + 320];
    RunFrame();
    EXPECT_EQ(seam::ShownCount() - shownBefore, 2) << "the game again, in the first frame";
    EXPECT_NE(seam::LastPresented()[240 * kCanvasWidth + 320], paused);
    EXPECT_EQ(seam::DamageMismatches(), 0);
}

TEST_F(PauseTest, LosingTheFocusPausesAndOnlyPResumes)
{
    int32_t lastTick = 0;
    int framesHeld = 0, frames = 0;
    EveryFrame([&] {
        seam::AdvanceClock(16);
        ++frames;
        framesHeld += lastTickTime == lastTick;
        lastTick = lastTickTime;
        const int32_t now = Millisecs();
        if (frames == 10) seam::ScriptFocusLost(now);
        if (frames == 100) seam::ScriptFocusGained(now);  // coming back does not resume
        if (frames == 200) seam::ScriptPress(now, kKeyP);
        if (frames == 260) seam::ScriptPress(now, kKeyEscape);
    });
    RunGameLoop();
    EXPECT_EQ(frames, 260);
    EXPECT_GE(framesHeld, 189) << "no tick ran from the focus loss until P";
    EXPECT_LE(framesHeld, 200) << "ticks ran again after P";
}

TEST_F(PauseTest, KeysPressedWhilePausedAreUsedUpAndEscapeEndsTheGameOnce)
{
    while (shellFlying) RunFrame();  // back in Pim's hands, so that a Space would throw it
    const float column = pimX;
    const auto kicks = [] { return StartsOf(kickSound.get()); };
    const auto kicksBefore = kicks();
    int frames = 0;
    EveryFrame([&] {
        seam::AdvanceClock(16);
        const int32_t now = Millisecs();
        ++frames;
        if (frames == 1 || frames == 10 || frames == 60) seam::ScriptPress(now, kKeyP);
        if (frames == 5) {  // paused: a throw, and Right held down through the resume
            seam::ScriptPress(now, kKeySpace);
            seam::ScriptKey(now, kKeyRight, true);
        }
        if (frames == 65) {  // paused again: Escape, twice
            seam::ScriptPress(now, kKeyEscape);
            seam::ScriptPress(now, kKeyEscape);
        }
    });
    RunGameLoop();
    EXPECT_EQ(kicks(), kicksBefore) << "the Space of the pause threw nothing";
    EXPECT_EQ(pimX, column) << "the Right held through the pause is not seen";
    EXPECT_EQ(frames, 66) << "Escape in the pause ends the game, showing it once more";
    EXPECT_EQ(KeyHit(kKeyEscape), 0) << "nothing left over for the title screen";
}

TEST_F(PauseTest, ThePausedFrameIsTheGameDimmedWithTheWordsInTheMiddle)
{
    Fill(0, 0, 0);
    DrawPlayFrame();
    const Rgb lane = CanvasAt(5, 133);
    ClearScreen();
    EveryFrame([] { seam::ScriptPress(Millisecs(), kKeyP); });
    EXPECT_FALSE(RunPause());
    EXPECT_TRUE(Near(PresentedAt(5, 133), Rgb{lane.r / 2, lane.g / 2, lane.b / 2}))
        << PresentedAt(5, 133) << " from " << lane;
    // "Paused" at three times the size, white, centred; its 'P' has ink from (251, 200).
    int white = 0;
    for (int y = 188; y < 236; ++y)
        for (int x = 248; x < 392; ++x) white += PresentedAt(x, y) == (Rgb{255, 255, 255});
    EXPECT_GT(white, 300);
    EXPECT_EQ(PresentedAt(252, 201), (Rgb{255, 255, 255}));
}

TEST(PauseOutsidePlay, OnTheTitleAndInTheGameOverPausePAndFocusLossDoNothing)
{
    // Frames of each game in which ticks ran (the loop's clock moved on).
    int frames = 0, games = 0, ticksInFirstGame = 0, ticksInSecondGame = 0;
    int32_t lastTick = 0;
    bool wasTitle = true;
    const int status = RunProgramWith(nullptr, [&] {
        seam::AdvanceClock(16);
        const int32_t now = Millisecs();
        ++frames;
        const bool title = gameState == kTitle;
        games += !title && wasTitle;
        wasTitle = title;
        const bool ticked = !title && lastTickTime != lastTick;
        lastTick = lastTickTime;
        if (games == 1) ticksInFirstGame += ticked;
        if (title && games == 0 && frames == 3) {  // the title screen: P and a lost focus
            seam::ScriptPress(now, kKeyP);
            seam::ScriptFocusLost(now);
        }
        if (title && frames == 5) seam::ScriptPress(now, kKeySpace);
        if (!title && games == 1 && frames == 20) {  // Escape, then P and a lost focus in the pause
            seam::ScriptPress(now, kKeyEscape);
            seam::ScriptPress(ClockAdd(now, 2000), kKeyP);
            seam::ScriptFocusLost(ClockAdd(now, 2500));
            seam::ScriptPress(ClockAdd(now, 4000), kKeySpace);
        }
        if (!title && games == 2) {
            ticksInSecondGame += ticked;
            if (ticksInSecondGame >= 30) seam::ScriptPress(now, kKeyEscape);
        }
        if (title && games == 2) seam::ScriptPress(now, kKeyEscape);
        if (frames > 400) seam::ScriptPress(now, kKeyEscape);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(games, 2);
    EXPECT_GE(ticksInFirstGame, 12) << "the first game ran, not paused";
    EXPECT_GE(ticksInSecondGame, 30) << "the second game ran, not paused";
    EXPECT_LT(frames, 400);
}
