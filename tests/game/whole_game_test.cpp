// Tests: a whole scripted game through the real program, compared with a saved summary, so
// that any change in the rules shows up here.
#include <algorithm>
#include <sstream>

#include "display/video.h"
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "player.h"
#include "system.h"

using namespace platform;

namespace {

struct Summary
{
    int frames = 0, ticks = 0, lastScore = 0, best = 0;
    long gridSum = 0;
    int kicks = 0, stomps = 0, bumps = 0, breaks = 0, gameOvers = 0;
    std::string Text() const
    {
        std::ostringstream s;
        s << "frames " << frames << " ticks " << ticks << " score " << lastScore << " best " << best
          << " grid " << gridSum << " kick " << kicks << " stomp " << stomps << " bump " << bumps
          << " break " << breaks << " gameover " << gameOvers;
        return s.str();
    }
};

// Plays the scripted game through the real program. With `switchDisplay`, F11 and Alt+Enter
// are pressed now and then in the middle of play as well.
Summary PlayScriptedGame(bool switchDisplay, int* switches)
{
    Summary s;
    ScriptedPlayer player{2024};
    bool started = false;
    bool fullScreen = FullScreen();
    const int status = RunProgramWith(nullptr, [&] {
        *switches += FullScreen() != fullScreen;
        fullScreen = FullScreen();
        ++s.frames;
        s.ticks += gameState != kTitle && ticksDue > 0 ? ticksDue : 0;
        // A 60 Hz display, with a stall now and then.
        seam::AdvanceClock(s.frames % 500 == 0 ? 600 : (s.frames % 3 == 0 ? 16 : 17));
        if (gameState == kTitle) {
            seam::ScriptPress(Millisecs(), started ? kKeyEscape : kKeySpace);
            started = true;
            return;
        }
        s.gridSum = 0;  // the board as the last frame of play left it
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) s.gridSum += grid[c][r] * (c * 31 + r * 7 + 1);
        if (s.ticks > 4000) seam::ScriptPress(Millisecs(), kKeyEscape);
        player.Act(Millisecs());
        if (switchDisplay && s.frames % 97 == 0) seam::ScriptPress(Millisecs(), kKeyF11);
        if (switchDisplay && s.frames % 151 == 0) {
            seam::ScriptKey(Millisecs(), kKeyAlt, true);
            seam::ScriptPress(Millisecs(), kKeyEnter);
            seam::ScriptKey(Millisecs(), kKeyAlt, false);
        }
    });
    EXPECT_EQ(status, 0);
    s.lastScore = score;
    s.best = bestScore;
    s.kicks = StartsOf(kickSound.get());
    s.stomps = StartsOf(stompSound.get());
    s.bumps = StartsOf(bumpSound.get());
    s.breaks = StartsOf(breakSound.get());
    s.gameOvers = StartsOf(gameOverSound.get());
    return s;
}

const char* const kSavedGame =
    "frames 3633 ticks 4001 score 1000 best 1000 grid 29346 kick 186 stomp 10 bump 99 break 39 "
    "gameover 1";

}  // namespace

TEST(Replay, AScriptedGamePlaysTheSameEveryTime)
{
    int switches = 0;
    EXPECT_EQ(PlayScriptedGame(false, &switches).Text(), kSavedGame);
    EXPECT_EQ(switches, 0);
}

// Switching between full screen and a window, keys held or not, is not seen by the game.
TEST(Replay, SwitchingTheDisplayInPlayChangesNothing)
{
    int switches = 0;
    EXPECT_EQ(PlayScriptedGame(true, &switches).Text(), kSavedGame);
    EXPECT_GT(switches, 40);
}
