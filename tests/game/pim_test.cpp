// Tests: Pim's walk in quarter steps, the arrow keys and his facing.
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

// Steps Pim one UpdatePim at a time through the shared globals and checks where he stands
// afterwards. Hold scripts the arrow keys at the current clock time, and Ticks then runs the
// updates that read them. A tick that finds Pim standing reads the keys, turns him and starts a
// move, and the next four ticks each carry him a quarter cell. Tests therefore set positions and
// moveSteps first, then keys, then ticks.
class PimTest : public InPlayTest
{
  protected:
    // Holds exactly these keys from now on.
    static void Hold(std::initializer_list<int> keys)
    {
        // All four arrows go up first, so nothing from an earlier Hold lingers. The presses must
        // follow, since both carry the same time and a later release would undo them.
        for (int k : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown})
            seam::ScriptKey(Millisecs(), k, false);
        for (int k : keys) seam::ScriptKey(Millisecs(), k, true);
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) UpdatePim();
    }
};

TEST_F(PimTest, ArrowKeysDecideTheMoveAndTheFacing)
{
    // Rows 4 and 10 and columns 7 and 12 are the limits of the walk. A vertical move leaves the
    // facing alone: the first case goes from row 6 to 5 and still faces right.
    const struct
    {
        const char* what;
        float x, y;
        int facing;
        std::initializer_list<int> keys;
        float xAfter, yAfter;
        int facingAfter;
    } cases[] = {
        {"up wins over left", 9, 6, 1, {kKeyUp, kKeyLeft}, 9, 5, 1},
        {"up blocked in row 4: left", 9, 4, 1, {kKeyUp, kKeyLeft}, 8, 4, -1},
        {"down blocked in row 10: right", 9, 10, -1, {kKeyDown, kKeyRight}, 10, 10, 1},
        {"up and down cancel: right", 9, 7, -1, {kKeyUp, kKeyDown, kKeyRight}, 10, 7, 1},
        {"left at the wall only turns", 7, 7, 1, {kKeyLeft}, 7, 7, -1},
        {"right at the wall only turns", 12, 7, -1, {kKeyRight}, 12, 7, 1},
        {"left and right: nothing", 9, 7, 1, {kKeyLeft, kKeyRight}, 9, 7, 1},
        {"no keys: nothing", 9, 7, -1, {}, 9, 7, -1},
    };
    for (const auto& c : cases) {
        pimX = c.x;
        pimY = c.y;
        pimFacing = c.facing;
        moveSteps = 0;
        Hold(c.keys);
        Ticks(1);
        EXPECT_EQ(pimFacing, c.facingAfter) << c.what;
        EXPECT_EQ(pimX, c.x) << c.what << ": no step on the tick that reads the keys";
        // Letting go after the reading tick keeps the four quarter steps from being followed by a
        // second move.
        Hold({});
        Ticks(4);
        EXPECT_EQ(pimX, c.xAfter) << c.what;
        EXPECT_EQ(pimY, c.yAfter) << c.what;
        EXPECT_EQ(moveSteps, 0) << c.what;
    }
}

TEST_F(PimTest, AHeldKeyWalksACellEveryFiveTicksUntilTheWall)
{
    Hold({kKeyRight});
    // The repeated 10 is the tick that reads the still held key again: one reading and four steps
    // of 0.25 make five ticks a cell.
    const float expected[] = {9, 9.25f, 9.5f, 9.75f, 10, 10, 10.25f, 10.5f, 10.75f, 11};
    for (float x : expected) {
        UpdatePim();
        EXPECT_EQ(pimX, x);
    }
    Ticks(5);
    EXPECT_EQ(pimX, 12);  // fifteen ticks from column 9
    Ticks(20);
    EXPECT_EQ(pimX, 12);
    EXPECT_EQ(pimFacing, 1);
    EXPECT_EQ(moveSteps, 0);
}

TEST_F(PimTest, KeysAreNotSeenWhileSteppingNorWhileTheShellFlies)
{
    Hold({kKeyDown});
    Ticks(1);
    Hold({kKeyLeft});  // pressed and released during the four quarter steps
    Ticks(2);
    Hold({});
    Ticks(2);
    EXPECT_EQ(pimY, 8);
    EXPECT_EQ(pimX, 9);
    EXPECT_EQ(pimFacing, -1);

    // At a cell a tick the shell gets from column 15 to 18 in the three ticks below, so it stays
    // in flight throughout.
    shellFlying = 1;  // far off to the right, heading away
    shellX = 15;
    shellY = 8;
    shellDir = 1;
    Hold({kKeyRight, kKeyUp});
    Ticks(3);
    EXPECT_EQ(pimX, 9);
    EXPECT_EQ(pimY, 8);
    EXPECT_EQ(pimFacing, -1) << "not even a turn";
    EXPECT_EQ(moveSteps, 0);
}

TEST_F(PimTest, EveryGameStartsWithPimStandingInTheMiddleFacingLeft)
{
    // Leftovers of a game broken off in mid-step, each different from what a new game must set.
    pimX = 12.5f;
    pimY = 4;
    pimFacing = 1;
    moveSteps = 3;
    shellFlying = 1;
    StartGame();
    EXPECT_EQ(pimX, 9);
    EXPECT_EQ(pimY, 7);
    EXPECT_EQ(pimFacing, -1);
    EXPECT_EQ(moveSteps, 0);
    EXPECT_EQ(shellFlying, 0);
    EXPECT_GE(shellColour, 1);
    EXPECT_LE(shellColour, 4);
}
