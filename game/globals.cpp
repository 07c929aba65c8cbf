// Lanepop: the one definition of every global of the game, with its value at program start.
#include "game.h"

// Holds the state that the rules, drawing and screens share through game.h. Starting values stand
// both here and in ResetGlobals, which RunProgram calls first, so a change to one belongs in the
// other too.
int gameState = 0;
int score = 0;
int bestScore = 0;
// StartGame divides 1000 by this: 60 gives a tickPeriod of 16. Keep it from 1 to 1000, or that
// division or RunFrame's would be by zero.
int tickRate = 60;
int tickPeriod = 0;
int lastTickTime = 0;
int elapsed = 0;
int ticksDue = 0;

int grid[kGridColumns][kGridRows] = {};
int rowTimer = 0;
int nextLane = 0;
int nextSide = 0;

float pimX = 0;
float pimY = 0;
int pimFacing = 0;
int moveSteps = 0;
int moveDX = 0;
int moveDY = 0;
int shellColour = 0;
int shellFlying = 0;
int shellX = 0;
int shellY = 0;
int shellDir = 0;
int chainValue = 100;

int32_t sessionDay = 0;
platform::Generator dayRules;

std::vector<std::unique_ptr<TParticle>> effects;

std::unique_ptr<platform::Image> logoImage, pimImage, scuttlerImage, shellImage, popImage;
std::unique_ptr<platform::Sound> kickSound, stompSound, bumpSound, breakSound, gameOverSound;

void ResetGlobals()
{
    gameState = score = bestScore = 0;
    tickRate = 60;
    tickPeriod = lastTickTime = elapsed = ticksDue = 0;
    ClearGrid();
    rowTimer = nextLane = nextSide = 0;
    pimX = pimY = 0;
    pimFacing = moveSteps = moveDX = moveDY = 0;
    shellColour = shellFlying = shellX = shellY = shellDir = 0;
    chainValue = 100;
    effects.clear();
    sessionDay = 0;
    dayRules = platform::Generator();
}

int RuleRand(int a, int b)
{
    // StartGame reseeds dayRules, so draws from the shared generator cannot shift a day's
    // sequence.
    return sessionDay ? dayRules.Rand(a, b) : platform::Rand(a, b);
}

void ClearGrid()
{
    for (auto& column : grid) {
        for (int& cell : column) cell = 0;
    }
}
