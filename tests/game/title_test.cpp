// Tests: the title screen: score lines, the blinking prompt, and Escape leaving the program.
#include <algorithm>
#include <vector>

#include "canvas/canvas.h"
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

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

// The title's picture changes little from frame to frame: a dozen of the board's dots twinkle,
// and twice a second the prompt comes or goes. Only that is drawn and shown again, each change
// in the frame where it falls, and every frame comes out as if drawn whole.
TEST(Program, TheTitleDrawsAndShowsOnlyWhatChanged)
{
    int frames = 0, bigChanges = 0, wrongPrompts = 0;
    std::vector<int> areas;
    const int status = RunProgramWith(
        [] { seam::CheckDamage(true); },
        [&] {
            ++frames;
            areas.push_back(seam::LastShownArea());
            const bool lit = static_cast<uint32_t>(seam::Clock()) % 1000 > 500;
            wrongPrompts += (PresentedAt(162, 438) == Rgb{255, 255, 255}) != lit;
            const bool blink =
                frames > 1 && lit != (static_cast<uint32_t>(seam::Clock() - 16) % 1000 > 500);
            bigChanges += frames > 1 && !blink && areas.back() > 2000;
            seam::AdvanceClock(16);
            if (frames == 125) seam::ScriptPress(Millisecs(), kKeyEscape);  // two seconds
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seam::DamageMismatches(), 0);
    EXPECT_EQ(wrongPrompts, 0) << "the prompt shows and hides in the frame where it falls";
    ASSERT_EQ(areas.size(), 125u);
    EXPECT_EQ(areas[0], kCanvasWidth * kCanvasHeight);
    EXPECT_EQ(bigChanges, 0) << "between blinks only a few dots change";
    EXPECT_LT(*std::max_element(areas.begin() + 1, areas.end()), kCanvasWidth * kCanvasHeight / 10);
}
