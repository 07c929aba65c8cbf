// Lanepop: starting and ending a game, and the fixed-step loop that runs it.
#include "canvas/canvas.h"
#include "display/video.h"
#include "game.h"
#include "input/input.h"
#include "recording/recording.h"
#include "system.h"

using namespace platform;

void StartGame()
{
    tickPeriod = 1000 / tickRate;
    lastTickTime = ClockAdd(Millisecs(), -tickPeriod);  // so the first frame owes one tick
    pimX = 9;
    pimY = 7;
    pimFacing = -1;
    moveSteps = 0;
    shellFlying = 0;
    // A day's game starts its rules afresh, whatever the game before it left: its first lane
    // is drawn with no lane to differ from.
    if (sessionDay) {
        dayRules = Generator(sessionDay);
        nextLane = 0;
    }
    shellColour = RuleRand(1, 4);
    rowTimer = 0;
    nextSide = 0;
    score = 0;
    gameState = kPlaying;
    GameStarted(&score);
}

void RunFrame()
{
    // Wait until the clock has moved; every frame sleeps at least once.
    do {
        elapsed = ClockDiff(Millisecs(), lastTickTime);
        Delay(1);
    } while (elapsed == 0);

    ticksDue = elapsed / tickPeriod;
    // After a long stall, run two ticks and drop the rest rather than racing to catch up.
    if (ticksDue > tickRate / 2) {
        ticksDue = 2;
        lastTickTime = ClockAdd(Millisecs(), -tickPeriod);
    }
    if (ticksDue > 5) ticksDue = 5;
    for (int tick = 0; tick < ticksDue; ++tick) {
        lastTickTime = ClockAdd(lastTickTime, tickPeriod);
        UpdatePim();
        UpdateLanes();
        UpdateEffects();
    }

    DrawPlayFrame();
    Present();
    ClearScreen();
}

void DrawPlayFrame()
{
    DrawBoard();
    DrawScuttlers();
    SetScale(static_cast<float>(pimFacing), 1);  // Pim and his shell face his way
    DrawShell();
    DrawPim();
    SetAlpha(1);
    SetScale(1, 1);
    DrawEffects();
}

void RunGameLoop()
{
    // P hit on the title screen or in the game-over pause, or the focus lost there, is not
    // this game's.
    PauseAsked();
    for (;;) {
        RunFrame();
        // Escape is asked at the end of every frame, also the frame that lost the game,
        // so that a press never waits over into the title screen.
        const bool escape = KeyHit(kKeyEscape) != 0;
        if (escape || gameState == kLost) return;
        if (PauseAsked() && RunPause()) return;
    }
}

void EndGame()
{
    GameEnded(gameState == kLost ? GameEnd::kLost : GameEnd::kAbandoned);
    PlaySound(gameOverSound.get());
    Delay(5000);  // the last frame stays on screen while the jingle plays
    if (score > bestScore) bestScore = score;
}
