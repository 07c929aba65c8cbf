// Tests: the board: checkerboard, danger bars, the loss test and the score.
#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"
#include "system.h"

using namespace platform;

// Draws the board over black and reads single pixels back to check colours, bar edges and the
// score's place. Drawing also decides the loss: DrawBoard turns kPlaying into kLost when a
// Scuttler stands in the zone, so tests set the state and the grid before they draw and may read
// gameState afterwards. The clock sets the strength of the danger bars, and the fixture fixes it
// so that their colour is known.
class BoardTest : public GameTest
{
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gameState = kPlaying;
        seam::SetClock(180);  // the danger pulse at its height, 250
    }
    static void Draw()
    {
        // The expected colours count on black beneath: half alpha halves a channel, and the seams
        // between cells stay black.
        Fill(0, 0, 0);
        DrawBoard();
    }
};

TEST_F(BoardTest, CheckerboardIsDimmedOutsideTheLanes)
{
    gameState = kTitle;
    Draw();
    EXPECT_TRUE(Near(CanvasAt(5, 5), Rgb{64, 64, 64}, 1)) << "grey at half alpha";
    EXPECT_TRUE(Near(CanvasAt(37, 5), Rgb{0, 0, 64}, 1)) << "dark blue at half alpha";
    // Cells are 32 pixels, so y 5 above is in row 0, outside the lanes, and 4 * 32 + 5 is in row
    // 4, drawn at full strength.
    EXPECT_EQ(CanvasAt(5, 4 * 32 + 5), (Rgb{128, 128, 128}));
    EXPECT_EQ(CanvasAt(37, 4 * 32 + 5), (Rgb{0, 0, 128}));
    EXPECT_EQ(CanvasAt(5, 5 * 32 + 5), (Rgb{0, 0, 128})) << "each row starts on the other colour";
    EXPECT_EQ(CanvasAt(32, 4 * 32 + 5), (Rgb{0, 0, 0})) << "the seam between cells";
    const Rgb dot = CanvasAt(16, 4 * 32 + 16);
    EXPECT_EQ(dot, (Rgb{0, 0, 64}));
    EXPECT_EQ(gameState, kTitle);
}

TEST_F(BoardTest, DangerBarsCoverTheFeedThatReachedTheZone)
{
    // Indexed by column, then lane. Column 6 in lane 5 gives a bar from the left edge to (6 + 1) *
    // 32 = 224, at y 5 * 32 = 160; column 13 in lane 10 gives one from 13 * 32 = 416 to the right
    // edge, at y 320.
    grid[6][5] = 1;
    grid[13][10] = 3;
    Draw();
    const Rgb red{125, 0, 0}, zone{0, 50, 0}, black{0, 0, 0};
    // Seam pixels show the bar alone: x 0 to 224, y 160 to 192 on the left ...
    EXPECT_TRUE(Near(CanvasAt(0, 160), red, 1)) << CanvasAt(0, 160);
    EXPECT_TRUE(Near(CanvasAt(223, 191), red, 1));
    EXPECT_EQ(CanvasAt(224, 170), zone);
    EXPECT_EQ(CanvasAt(0, 159), black);
    EXPECT_EQ(CanvasAt(0, 192), black);
    // ... and x 416 to 640, y 320 to 352 on the right.
    EXPECT_TRUE(Near(CanvasAt(416, 320), red, 1));
    EXPECT_TRUE(Near(CanvasAt(639, 351), red, 1));
    EXPECT_EQ(CanvasAt(415, 330), zone);
    EXPECT_EQ(CanvasAt(639, 352), black);
    EXPECT_EQ(CanvasAt(0, 320), black) << "no bar on the left of lane 10";
    EXPECT_EQ(gameState, kPlaying);
}

TEST_F(BoardTest, DangerBarsPulseWithTheClock)
{
    grid[6][5] = 2;
    const struct
    {
        int32_t clock;
        int pulse;
    } cases[] = {{0, 200}, {180, 250}, {181, 250}, {540, 150}, {720, 200}};
    for (const auto& c : cases) {
        seam::SetClock(c.clock);
        Draw();
        EXPECT_TRUE(Near(CanvasAt(0, 160), Rgb{c.pulse / 2, 0, 0}, 1))
            << c.clock << ": " << CanvasAt(0, 160);
    }
}

TEST_F(BoardTest, ThePulseIsExactAtEveryTurn)
{
    // Over many turns, and for clocks past the signed range too: 0 and 180 degrees give 200,
    // 90 gives 250 and 270 gives 150, never one below.
    for (int32_t turn = -50; turn <= 2000; ++turn) {
        for (const auto& [degrees, pulse] :
             {std::pair{0, 200}, {90, 250}, {180, 200}, {270, 150}}) {
            const int32_t clock = 2 * (360 * turn + degrees);
            seam::SetClock(clock);
            ASSERT_EQ(DangerPulse(), pulse) << "clock " << clock;
        }
    }
    const struct
    {
        int32_t clock;
        int pulse;
    } cases[] = {{1440, 200}, {2160, 200}, {2880, 200}, {181, 250}, {120, 243}, {480, 156}};
    // Two clock units make a degree. Clock 120 is 60 degrees: 200 + 50 * 0.866 = 243.3, expected
    // as 243. Clock 480 is 240 degrees: 156.7, expected as 156, so the fraction is cut, not
    // rounded.
    for (const auto& c : cases) {
        seam::SetClock(c.clock);
        EXPECT_EQ(DangerPulse(), c.pulse) << "clock " << c.clock;
    }
}

TEST_F(BoardTest, AScuttlerInTheZoneLosesTheGame)
{
    for (int column : {kZoneLeft, kZoneRight}) {
        for (int lane : {kFirstLane, kLastLane}) {
            // The last pass left a Scuttler in the zone and the state at kLost; either would let
            // this pass succeed without its own Scuttler.
            ClearGrid();
            gameState = kPlaying;
            grid[column][lane] = 4;
            Draw();
            EXPECT_EQ(gameState, kLost) << column << ", " << lane;
        }
    }
    ClearGrid();
    grid[6][4] = grid[13][4] = grid[0][10] = 1;
    gameState = kPlaying;
    Draw();
    EXPECT_EQ(gameState, kPlaying);
}

TEST_F(BoardTest, ScoreShowsDuringPlayOnlyAndCentresLongScores)
{
    const Rgb olive{128, 128, 0};
    // Ink of the first digit's top row: '1' at x + 9, '0' at x + 6 (scale 3), y 396 + 12.
    score = 1234567;  // seven digits start at x 236
    Draw();
    EXPECT_EQ(CanvasAt(245, 408), olive);
    score = 123456;  // six start at 248
    Draw();
    EXPECT_EQ(CanvasAt(257, 408), olive);
    EXPECT_NE(CanvasAt(245, 408), olive);
    // The ink of a '0' is 6 in, so the text starts at 248, as with six digits: a score of 0 takes
    // six places. A lone digit centred would start at 308.
    score = 0;
    Draw();
    EXPECT_EQ(CanvasAt(254, 408), olive);
    gameState = kTitle;
    Draw();
    EXPECT_NE(CanvasAt(254, 408), olive);
}

TEST_F(BoardTest, LeavesWhiteFullAlphaAndScaleOneOnBothPaths)
{
    for (int state : {kTitle, kPlaying}) {
        gameState = state;
        Draw();
        FillRect(0, 0, 2, 2);
        EXPECT_EQ(CanvasAt(1, 1), (Rgb{255, 255, 255})) << state;
        EXPECT_NE(CanvasAt(2, 2), (Rgb{255, 255, 255})) << state;
    }
}

TEST_F(BoardTest, DrawsThreeHundredAndFiftySevenRandomNumbers)
{
    SeedRnd(5);
    DrawBoard();
    // The next number shows how far the drawing moved the generator; the wide range makes a chance
    // match unlikely.
    const int next = Rand(1, 1000000);
    SeedRnd(5);
    for (int i = 0; i < 357; ++i) Rand(1, 60);
    EXPECT_EQ(Rand(1, 1000000), next);
}
