// Tests: the title screen: score lines, the blinking prompt, and Escape leaving the program.
#include "fixture.h"
#include "game.h"
#include "input.h"
#include "system.h"
#include "video.h"

using namespace platform;

TEST(ScoreLines, PadToSixDigitsAndCentre)
{
    const struct
    {
        int score;
        const char* text;
        int x;  // where the centred "Last Score: ..." line starts at scale 2
    } cases[] = {{0, "000000", 176},
                 {700, "000700", 176},
                 {123456, "123456", 176},
                 {1234567, "1234567", 168}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZeroPadded(c.score), c.text);
        EXPECT_EQ(320 - TextWidth("Last Score: " + ZeroPadded(c.score)), c.x) << c.score;
    }
}

using TitleTest = GameTest;

TEST_F(TitleTest, PromptShowsInTheSecondHalfOfEachSecond)
{
    // The 'P' of the prompt has ink at (162, 438) when drawn at (160, 430) at scale 2.
    const struct
    {
        int32_t clock;
        bool lit;
    } cases[] = {{500, false},
                 {501, true},
                 {999, true},
                 {1000, false},
                 {3750, true},
                 // Past the signed range the count goes on as 2^31 + 2^31 - n ms, unsigned.
                 {-596, true},
                 {-1, false},
                 {INT32_MIN + 352, false},
                 {INT32_MIN, true}};
    for (const auto& c : cases) {
        EnterTitle();
        seam::SetClock(c.clock);
        DrawTitleFrame();
        EXPECT_EQ(CanvasAt(162, 438) == (Rgb{255, 255, 255}), c.lit) << c.clock;
        ClearScreen();
    }
}

TEST_F(TitleTest, LeavesCyanAtFullAlphaAndScaleOne)
{
    EnterTitle();
    DrawTitleFrame();
    FillRect(0, 0, 2, 2);  // drawn with whatever state the frame left
    EXPECT_EQ(CanvasAt(1, 1), (Rgb{0, 255, 255}));
    EXPECT_NE(CanvasAt(2, 2), (Rgb{0, 255, 255}));
}

TEST(Program, EscapeOnTheTitleEndsBeforeAnyFrameIsDrawn)
{
    int frames = 0;
    const int status =
        RunProgramWith([] { seam::ScriptPress(1000, kKeyEscape); }, [&] { ++frames; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frames, 0);
}

TEST(Program, ShowsTheTitleUntilEscape)
{
    int frames = 0;
    const int status = RunProgramWith(nullptr, [&] {
        ++frames;
        seam::AdvanceClock(16);
        if (frames == 30) seam::ScriptPress(Millisecs(), kKeyEscape);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(gameState, kTitle);
    // The panel's border over a grey lane cell: blue at 0.75, then darkened by half.
    EXPECT_TRUE(Near(PresentedAt(42, 250), Rgb{16, 16, 111}, 3)) << PresentedAt(42, 250);
}
