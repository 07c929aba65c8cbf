// Tests: the fixed-step loop, the game cycle, the pause and the best score.
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

using LoopTest = InPlayTest;

// A tick is 16 ms and a frame runs at most five: 95 ms gives 5 ticks, and so do 100 and 495.
// lastTickTime moves by the ticks run, not by the elapsed time, so 31 ms advances it by 16 and
// leaves 15 owed.
TEST_F(LoopTest, EachFrameRunsTheTicksItsElapsedTimeOwes)
{
    const struct
    {
        int32_t elapsed;
        int ticks;
        int32_t advance;  // of lastTickTime
        int32_t sleeps;   // milliseconds slept
    } cases[] = {
        {0, 0, 0, 2},   {15, 0, 0, 1},   {-1, 0, 0, 1},   {-15, 0, 0, 1},
        {-16, 0, 0, 1}, {16, 1, 16, 1},  {31, 1, 16, 1},  {32, 2, 32, 1},
        {95, 5, 80, 1}, {100, 5, 80, 1}, {495, 5, 80, 1},
    };
    // The last two start times sit beside the ends of the 32-bit range, so that adding or
    // subtracting the elapsed time wraps round. That is why times here go through ClockAdd and
    // ClockDiff and not plain arithmetic.
    for (int32_t now : {int32_t{50000}, INT32_MAX - 3, INT32_MIN + 7}) {
        for (const auto& c : cases) {
            seam::SetClock(now);
            lastTickTime = ClockAdd(now, -c.elapsed);
            const int32_t before = lastTickTime;
            // The ticks of one case may change the state, so each case is put back in play.
            gameState = kPlaying;
            RunFrame();
            // ticksDue may be zero or negative when nothing is owed; both count as no ticks run.
            const int ran = ticksDue > 0 ? ticksDue : 0;
            EXPECT_EQ(ran, c.ticks) << "elapsed " << c.elapsed << " at " << now;
            EXPECT_EQ(ClockDiff(lastTickTime, before), c.advance)
                << "elapsed " << c.elapsed << " at " << now;
            EXPECT_EQ(ClockDiff(Millisecs(), now), c.sleeps)
                << "elapsed " << c.elapsed << " at " << now;
        }
    }
}

// At 496 ms, one more than the longest case above, the backlog is dropped instead of being worked
// off five ticks at a time.
TEST_F(LoopTest, AStallRunsExactlyTwoTicksAndOwesNothing)
{
    for (int32_t now : {int32_t{50000}, INT32_MAX}) {
        seam::SetClock(now);
        lastTickTime = ClockAdd(now, -496);
        RunFrame();
        EXPECT_EQ(ticksDue, 2);
        // The fresh reading comes after the frame's 1 ms sleep: minus 16, then plus 16 twice.
        EXPECT_EQ(lastTickTime, ClockAdd(now, 1 + 16));
        // The clock was at now + 1 after the first frame, so this brings it to now + 16, one short
        // of lastTickTime at now + 17.
        seam::AdvanceClock(15);
        RunFrame();
        EXPECT_LE(ticksDue, 0) << "the clock has not yet passed lastTickTime";
    }
}

TEST_F(LoopTest, TheFirstFrameOfAGameRunsOneTickOrTwoIfLate)
{
    RunFrame();
    EXPECT_EQ(ticksDue, 1);
    EXPECT_EQ(rowTimer, 100) << "the first tick is the entry tick that adds nothing";
    StartGame();
    // A new game already owes one tick, so 20 ms more makes at least 36 ms, enough for two.
    seam::AdvanceClock(20);
    RunFrame();
    EXPECT_EQ(ticksDue, 2);
}

TEST_F(LoopTest, TheLosingFrameIsDrawnAndShownBeforeTheGameEnds)
{
    // A Scuttler standing in the zone loses the game, so the loop ends after a single frame.
    grid[kZoneLeft][6] = 2;
    score = 300;
    RunGameLoop();
    EXPECT_EQ(seam::PresentCount(), 1);
    EXPECT_EQ(gameState, kLost);
    EXPECT_EQ(PresentedAt(257, 408), (Rgb{128, 128, 0})) << "the score, drawn in the losing frame";
}

TEST_F(LoopTest, TwoEscapesEndTheGameOnceAndLeaveNothingOver)
{
    seam::ScriptPress(Millisecs(), kKeyEscape);
    seam::ScriptPress(Millisecs(), kKeyEscape);
    RunGameLoop();
    EXPECT_EQ(seam::PresentCount(), 1);
    // A second Escape left in the queue would reach the title screen and close the program there.
    EXPECT_EQ(KeyHit(kKeyEscape), 0);
}

TEST_F(LoopTest, EndingAGameSoundsPausesAndKeepsTheBestScore)
{
    const struct
    {
        int best, score, after;
    } cases[] = {{500, 500, 500}, {500, 600, 600}, {500, 0, 500}, {0, 100, 100}};
    for (const auto& c : cases) {
        bestScore = c.best;
        score = c.score;
        // Cleared for each case, so that the count of one below belongs to this call of EndGame
        // alone.
        seam::ClearSoundLog();
        const int32_t before = Millisecs();
        EndGame();
        EXPECT_EQ(bestScore, c.after);
        EXPECT_EQ(score, c.score) << "the last score stays for the title screen";
        // The pause is spent on the test clock, so the five seconds cost no real time.
        EXPECT_EQ(ClockDiff(Millisecs(), before), 5000);
        ASSERT_EQ(seam::SoundStarts().size(), 1u);
        EXPECT_EQ(seam::SoundStarts()[0].sound, gameOverSound.get());
    }
    EXPECT_EQ(seam::PresentCount(), 0) << "nothing is drawn in the pause";
}

// A whole program run: the title, a game, its pause, and what the title sees afterwards.
class CycleTest : public ::testing::Test
{
  protected:
    struct Frame
    {
        int state;
        int32_t clock;
    };
    std::vector<Frame> frames;

    // Plays: Space on the first title frame; Escape on the given game frame; then `atPause`
    // runs once as the game ends, to script keys for the pause.
    int Run(int escapeOnGameFrame, std::function<void()> atPause, int maxFrames = 400)
    {
        return RunProgramWith(nullptr, [&, escapeOnGameFrame, atPause] {
            // Recorded before the clock is moved, so a frame's time is the one at which it was
            // shown.
            frames.push_back({gameState, Millisecs()});
            const int n = static_cast<int>(frames.size());
            seam::AdvanceClock(16);
            if (n == 1) seam::ScriptPress(Millisecs(), kKeySpace);
            // The frame count stays the same on the title frames after the game, so without the
            // state test Escape would be pressed there too and end the program.
            if (GameFrames() == escapeOnGameFrame && gameState != kTitle) {
                seam::ScriptPress(Millisecs(), kKeyEscape);
                // Called at the time of the last game frame, so a key scripted 2500 ms ahead falls
                // in the middle of the 5000 ms pause.
                if (atPause) atPause();
            }
            // From this frame on Escape is pressed every time, first to leave any running game and
            // then the title, so that the run ends.
            if (n >= maxFrames) seam::ScriptPress(Millisecs(), kKeyEscape);
        });
    }
    // Counts over all games of the run, not just the current one.
    int GameFrames() const
    {
        int n = 0;
        for (const Frame& f : frames) n += f.state != kTitle;
        return n;
    }
    int TitleFramesAfterGame() const
    {
        int n = 0;
        bool played = false;
        for (const Frame& f : frames) {
            // Once set it stays set, so the title frames before the first game are left out.
            played = played || f.state != kTitle;
            n += played && f.state == kTitle;
        }
        return n;
    }
};

TEST_F(CycleTest, SpaceStartsAGameAndEscapeReturnsToTheTitleAfterThePause)
{
    EXPECT_EQ(Run(10, nullptr, 40), 0);
    EXPECT_EQ(frames[0].state, kTitle);
    EXPECT_EQ(GameFrames(), 10);
    ASSERT_GT(TitleFramesAfterGame(), 0);
    // The first title frame after the game comes five seconds after the last game frame.
    size_t last = 0;
    while (frames[last + 1].state != kTitle || last < 1) ++last;
    // The walk above skips the opening title frame and stops at the last game frame before a title
    // frame.
    EXPECT_GE(ClockDiff(frames[last + 1].clock, frames[last].clock), 5000);
}

TEST_F(CycleTest, EscapeDuringThePauseEndsTheProgramBeforeAnyTitleFrame)
{
    EXPECT_EQ(Run(5, [] { seam::ScriptPress(ClockAdd(Millisecs(), 2500), kKeyEscape); }), 0);
    EXPECT_EQ(GameFrames(), 5);
    // The Escape waits in the queue through the pause, and the title loop acts on it before
    // showing anything.
    EXPECT_EQ(TitleFramesAfterGame(), 0);
}

TEST_F(CycleTest, SpaceDuringThePauseStartsTheNextGameAfterOneTitleFrame)
{
    Run(
        5, [] { seam::ScriptPress(ClockAdd(Millisecs(), 2500), kKeySpace); }, 12);
    int gamesSeen = 0, titleBetween = -1, run = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].state != kTitle && frames[i - 1].state == kTitle) {
            ++gamesSeen;
            // run still holds the length of the title stretch that ends here, as it is updated
            // after this check.
            if (gamesSeen == 2) titleBetween = run;
        }
        run = frames[i].state == kTitle ? run + 1 : 0;
    }
    EXPECT_EQ(gamesSeen, 2);
    EXPECT_EQ(titleBetween, 1);
}

TEST_F(CycleTest, SpaceHeldFromTheTitleIntoTheGameThrowsNothing)
{
    int frames = 0, playFrames = 0;
    // The key goes down once and is not released: that one press starts the game and must not
    // count again as a throw.
    RunProgramWith([] { seam::ScriptKey(1000, kKeySpace, true); },
                   [&] {
                       ++frames;
                       seam::AdvanceClock(16);
                       playFrames += gameState == kPlaying;
                       EXPECT_EQ(shellFlying, 0) << "frame " << frames;
                       // playFrames stays at 60 once the game is over, so the condition holds on
                       // the title frame as well and a second Escape ends the program.
                       if (playFrames == 60) seam::ScriptPress(Millisecs(), kKeyEscape);
                       if (frames == 100) seam::ScriptPress(Millisecs(), kKeyEscape);
                   });
    EXPECT_GE(playFrames, 60);
    EXPECT_EQ(StartsOf(kickSound.get()), 0);
}

// A game lost with Scuttlers left all over the board, and keys hit in the losing frame, after
// the game's last tick.
class LosingFrameTest : public ::testing::Test
{
  protected:
    struct Seen
    {
        int titleFramesBetween = 0;
        int secondGameFrames = 0;
        // Stays at -1 if no second game starts, which tells that apart from an empty board.
        int scuttlersAtSecondStart = -1;
    };
    static Seen Run(int keyInLosingFrame)
    {
        Seen seen;
        int games = 0;
        bool wasTitle = true;
        const int status = RunProgramWith(nullptr, [&] {
            seam::AdvanceClock(16);
            const bool title = gameState == kTitle;
            // A game is counted on the step from title to play, so its later frames do not add to
            // the count.
            if (!title && wasTitle) {
                ++games;
                if (games == 2) seen.scuttlersAtSecondStart = ScuttlersOnBoard();
            }
            wasTitle = title;
            if (title && games == 0) seam::ScriptPress(Millisecs(), kKeySpace);
            // Counted before the check below, which presses Space from the fourth title frame on.
            // A result of 1 therefore means that the key from the losing frame started the game.
            if (title && games == 1) ++seen.titleFramesBetween;
            if (title && games == 1 && seen.titleFramesBetween > 3)
                seam::ScriptPress(Millisecs(), kKeySpace);
            if (!title && games == 1 && gameState == kPlaying) {
                // Fills both feeds of every lane, so that a board not cleared for the next game
                // would show up in its first frame.
                for (int r = kFirstLane; r <= kLastLane; ++r) grid[3][r] = grid[15][r] = 1;
                grid[kZoneLeft][6] = 2;  // lost when the next frame draws the board
            }
            // The losing frame has already run its ticks when this key arrives, so no tick of the
            // first game can use it.
            if (gameState == kLost && games == 1) seam::ScriptPress(Millisecs(), keyInLosingFrame);
            // Three frames of the second game, then Escape there and on the title.
            if (games == 2 && !title && ++seen.secondGameFrames == 3)
                seam::ScriptPress(Millisecs(), kKeyEscape);
            if (games == 2 && title) seam::ScriptPress(Millisecs(), kKeyEscape);
        });
        EXPECT_EQ(status, 0);
        return seen;
    }
};

TEST_F(LosingFrameTest, EscapeThereIsUsedUpAndTheNextGameStartsOnAnEmptyBoard)
{
    const Seen seen = Run(kKeyEscape);
    // An Escape left over would have closed the program at the title, before the fourth frame.
    EXPECT_GT(seen.titleFramesBetween, 3) << "the program went on to the title screen";
    EXPECT_EQ(seen.secondGameFrames, 3);
    EXPECT_EQ(seen.scuttlersAtSecondStart, 0);
}

TEST_F(LosingFrameTest, SpaceThereStartsTheNextGameAfterOneTitleFrame)
{
    const Seen seen = Run(kKeySpace);
    EXPECT_EQ(seen.titleFramesBetween, 1);
    EXPECT_EQ(seen.secondGameFrames, 3);
    EXPECT_EQ(seen.scuttlersAtSecondStart, 0);
}
