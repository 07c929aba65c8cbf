// Tests: throwing the shell, its flight, pops, swaps, rebounds and the catch.
#include <algorithm>

#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

// Throws the shell along Pim's row and counts ticks until he catches it again. Throw scripts Space
// and runs the tick that launches the shell; from then on each UpdatePim moves it one cell, and
// FlyUntilCaught repeats that until shellFlying drops to 0. Tests place colours in the grid before
// throwing, then read the grid, score, effects and sound log that the flight leaves behind.
class ShellTest : public InPlayTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because starting a game picks a colour from 1 to 4, which
        // would replace the fixed 1 that the tests count on.
        InPlayTest::SetUp();
        shellColour = 1;
        seam::ClearSoundLog();
    }
    static void Throw()
    {
        seam::ScriptPress(Millisecs(), kKeySpace);
        UpdatePim();
        // ASSERT_EQ needs a function returning void, and on failure it leaves this helper, not the
        // calling test.
        ASSERT_EQ(shellFlying, 1);
    }
    // Runs flight ticks (UpdatePim alone, so no effect fades) until the catch; gives their number.
    static int FlyUntilCaught()
    {
        int ticks = 0;
        // The limit of 100 turns a shell that never comes back into a wrong count instead of an
        // endless loop.
        while (shellFlying && ticks < 100) {
            UpdatePim();
            ++ticks;
        }
        return ticks;
    }
    static std::vector<float> RatesOf(const platform::Sound* sound)
    {
        std::vector<float> rates;
        // Sounds are told apart by pointer, and the rates stay in the order in which the sounds
        // started.
        for (const auto& s : seam::SoundStarts())
            if (s.sound == sound) rates.push_back(s.rate);
        return rates;
    }
};

TEST_F(ShellTest, AThrowLeftIntoAnEmptyLaneRebounds)
{
    Throw();
    EXPECT_EQ(shellX, 9) << "the shell does not move on the tick of the throw";
    EXPECT_EQ(shellDir, -1);
    EXPECT_EQ(chainValue, 100);
    EXPECT_EQ(RatesOf(kickSound.get()).size(), 1u);
    // Nine ticks from column 9 to the edge at 0 and nine back. Each leaves two path markers, hence
    // 36 effects.
    EXPECT_EQ(FlyUntilCaught(), 18);
    EXPECT_EQ(effects.size(), 36u);
    const auto* first = dynamic_cast<const TShellPath*>(effects[0].get());
    const auto* second = dynamic_cast<const TShellPath*>(effects[1].get());
    ASSERT_TRUE(first && second);
    // 272 is the middle of column 8 with cells 32 pixels wide, where the first flight tick puts
    // the shell.
    EXPECT_EQ(first->x, 8 * 32 + 16);
    EXPECT_EQ(second->x, 8 * 32 + 16 + 16) << "half a cell back along the flight";
    EXPECT_FLOAT_EQ(first->alpha, 0.95f);
    EXPECT_FLOAT_EQ(second->alpha, 0.9f);
    EXPECT_GE(first->graphic, 4);
    EXPECT_LE(first->graphic, 7);
}

TEST_F(ShellTest, PopsOfOneThrowScoreMoreAndSoundHigher)
{
    // All three match the shell's colour 1. Popping one does not turn the shell away from the
    // edge, so a single flight reaches columns 8, 6 and 4 for 100 + 200 + 300.
    grid[8][7] = grid[6][7] = grid[4][7] = 1;
    grid[5][7] = 0;
    Throw();
    FlyUntilCaught();
    EXPECT_EQ(score, 600);
    EXPECT_EQ(grid[8][7] + grid[6][7] + grid[4][7], 0);
    std::vector<int> labels;
    for (const auto& e : effects)
        if (const auto* pop = dynamic_cast<const TPopping*>(e.get())) labels.push_back(pop->score);
    EXPECT_EQ(labels, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(RatesOf(stompSound.get()), (std::vector<float>{1.5f, 2.5f, 3.5f}));
}

TEST_F(ShellTest, ASwapTradesColoursAndTurnsTheShellBack)
{
    grid[6][7] = 3;
    Throw();
    // Three ticks to column 6, where the colours differ and are exchanged, and three back.
    EXPECT_EQ(FlyUntilCaught(), 6);
    EXPECT_EQ(grid[6][7], 1);
    EXPECT_EQ(shellColour, 3);
    EXPECT_EQ(RatesOf(bumpSound.get()).size(), 1u);
    EXPECT_EQ(score, 0);
}

TEST_F(ShellTest, AtTheEdgesASwapTurnsOnceAndAPopTurnsToo)
{
    grid[0][7] = 2;
    Throw();
    for (int i = 0; i < 9; ++i) UpdatePim();
    EXPECT_EQ(shellX, 0);
    EXPECT_EQ(shellDir, 1) << "swapped at the edge: turned once, not back again";
    UpdatePim();
    EXPECT_EQ(shellX, 1);

    // The first shell is still in flight, so a new game is needed before the next throw. The
    // colour is set after StartGame, which picks its own.
    StartGame();
    shellColour = 4;
    pimX = 12;
    pimFacing = 1;
    grid[19][7] = 4;
    Throw();
    // From column 12 to the right edge at 19 takes seven ticks. The matching cell pops there, and
    // the edge turns the shell.
    for (int i = 0; i < 7; ++i) UpdatePim();
    EXPECT_EQ(shellX, 19);
    EXPECT_EQ(grid[19][7], 0);
    EXPECT_EQ(shellDir, -1);
    EXPECT_EQ(score, 100);
}

TEST_F(ShellTest, SpaceDuringAFlightIsUsedUpUnlessItComesOnTheCatchingTick)
{
    Throw();
    for (int i = 0; i < 5; ++i) UpdatePim();
    seam::ScriptPress(Millisecs(), kKeySpace);  // read on the next, non-catching tick
    // 5 + 13 = 18, so the press did not change the flight.
    EXPECT_EQ(FlyUntilCaught(), 13);
    UpdatePim();
    EXPECT_EQ(shellFlying, 0) << "the press was lost";

    Throw();
    for (int i = 0; i < 17; ++i) UpdatePim();
    seam::ScriptPress(Millisecs(), kKeySpace);
    UpdatePim();  // the 18th flight tick: caught, then thrown again at once
    EXPECT_EQ(shellFlying, 1);
    EXPECT_EQ(shellX, 9);
    // The first throw, the second, and the one made on the catching tick.
    EXPECT_EQ(RatesOf(kickSound.get()).size(), 3u);
}

TEST_F(ShellTest, SpaceWhileSteppingThrowsOnTheTickAfterTheLastStep)
{
    seam::ScriptKey(Millisecs(), kKeyUp, true);
    UpdatePim();
    seam::ScriptKey(Millisecs(), kKeyUp, false);
    // Unlike in flight, a press during the steps is kept: those ticks do not ask for Space, so the
    // hit waits for the first standing tick.
    seam::ScriptPress(Millisecs(), kKeySpace);
    for (int i = 0; i < 4; ++i) {
        UpdatePim();
        EXPECT_EQ(shellFlying, 0) << "step " << i + 1;
    }
    EXPECT_EQ(pimY, 6);
    UpdatePim();
    EXPECT_EQ(shellFlying, 1);
    EXPECT_EQ(shellY, 6);
}

TEST_F(ShellTest, APopMarkerIsUpdatedInItsOwnTickBeforeItIsDrawn)
{
    grid[8][7] = 1;
    Throw();
    // Setting the last tick 16 ms back makes exactly one tick due. A second would fade the marker
    // further than the 0.975 expected below.
    lastTickTime = ClockAdd(Millisecs(), -16);
    RunFrame();
    ASSERT_EQ(ticksDue, 1);
    const auto it = std::find_if(effects.begin(), effects.end(), [](const auto& e) {
        return dynamic_cast<const TPopping*>(e.get());
    });
    ASSERT_NE(it, effects.end());
    EXPECT_FLOAT_EQ(static_cast<const TPopping*>(it->get())->alpha, 0.975f);
}

TEST_F(ShellTest, AShellInFlightWhenAGameIsLostIsGoneNextGame)
{
    Throw();
    UpdatePim();
    // A filled cell inside Pim's zone loses the game. It lies in row 4, out of reach of the shell
    // flying in row 7.
    grid[kZoneRight][4] = 2;
    RunGameLoop();
    ASSERT_EQ(gameState, kLost);
    EXPECT_EQ(shellFlying, 1);
    EnterTitle();
    StartGame();
    EXPECT_EQ(shellFlying, 0);
    EXPECT_TRUE(effects.empty());
}
